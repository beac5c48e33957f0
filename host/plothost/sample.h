// The sample drawing: a CAD-like sheet sized to the selected media (border and title block, grid,
// thin and thick lines in several colours, hatched and solid fills, raster images with transparent
// parts, a clip region), written as a drawing file in millimetres.
#pragma once

#include <string>

#include "host/plothost/plotter.h"

namespace plothost {

// The text of the sample drawing for the page of a configured plotter.
std::string sample_drawing(const Page_Setup& page);

}  // namespace plothost
