// The sample drawing: a CAD-like sheet sized to the selected media (border and title block, grid,
// thin and thick lines in several colours, hatched and solid fills, raster images with transparent
// parts, a clip region), written as a drawing file in millimetres.
#pragma once

#include <string>

#include "host/plothost/plotter.h"

namespace plothost {

// The printable area the sample sheet needs, in millimetres each way.
inline constexpr double kSampleMinimumMm = 12.0;

// The text of the sample drawing for the page of a configured plotter. Raises Host_Error when the
// printable area on the sheet is smaller than kSampleMinimumMm either way.
std::string sample_drawing(const Page_Setup& page);

}  // namespace plothost
