// What the plug-in reports about a model, as text: the plotter definition's description (model,
// family, driver path, locale, help file and topic) and the capabilities loaded from the model's
// description file (media sizes per source with printable areas, resolution/colour entries,
// ports, custom keys) with its default configuration.
#pragma once

#include <string>

#include "host/plothost/plotter.h"

namespace plothost {

std::string info_text(const Plugin& plugin, const Plotter& plotter);

}  // namespace plothost
