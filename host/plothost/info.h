// What the plug-in reports about a model, as text: the plotter definition's description (model,
// family, driver path, locale, help file and topic), which comes from the plug-in's own description
// file whatever the model, then the capabilities loaded from the chosen model's description file
// (media sizes per source with printable areas, resolution/colour entries, ports) with its default
// configuration (or the one given) and the plug-in's custom keys with the values they allow.
#pragma once

#include <string>

#include "host/plothost/plotter.h"

namespace plothost {

// The report; plug-in errors raised while it is gathered leave as Plugin_Error.
std::string info_text(const Plugin& plugin, const Plotter& plotter);

}  // namespace plothost
