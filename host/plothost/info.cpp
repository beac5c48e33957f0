// The info command's text: the plotter definition's description, the model's capabilities with
// its configuration, and the custom keys with the values they allow.
#include "host/plothost/info.h"

#include <cstdio>

#include <plotcfg/vt_meta.h>

#include "host/plothost/text.h"

namespace plothost {
namespace {

// Formats v with exactly `decimals` digits after the point through printf's %.*f, so fixed(210.0,
// 1) gives "210.0" and fixed(719.6, 0) gives "720"; a result longer than the 64-byte buffer is cut
// short by snprintf.
std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Names the colour system that a resolution/colour/memory entry reports; any code other than the
// three listed comes out as "unknown" rather than failing.
const char* system_name(LONG system) {
  switch (system) {
    case 0: return "indexed 8-bit";
    case 1: return "RGB 32-bit";
    case 2: return "bitonal";
    default: return "unknown";
  }
}

// The text padded with blanks to `width` columns (at least one blank follows).
std::string column(std::string text, std::size_t width) {
  // For example, column("Model:", 20) adds 14 blanks to the 6 characters; a text of 20 characters
  // or more still gets one blank, so a label never runs into its value.
  text.append(text.size() < width ? width - text.size() : 1, ' ');
  return text;
}

}  // namespace

// Builds the report in a fixed order: the plug-in file, the definition's description, the chosen
// model's media, resolution and port capabilities, the current configuration, then the custom
// keys. A section whose capability object is absent is left out without a word.
std::string info_text(const Plugin& plugin, const Plotter& plotter) {
  std::string out;
  // Each labelled line is indented by two blanks, with the label padded to 20 columns so the
  // values line up.
  auto line = [&](const std::string& label, const std::string& value) {
    out += "  " + column(label, 20) + value + "\n";
  };
  VT_Plotter_Definition& definition = plotter.definition();
  out += "Plug-in: " + plugin.file().string() + "\n";
  out += "\nFrom the plug-in's own description file (the same whatever model is chosen):\n";
  // Meta capabilities, model and family are each optional; a missing one drops only its own lines.
  if (const auto meta = definition.get_meta_capabilities()) {
    if (const auto model = meta->get_model()) {
      line("Model:", narrow(model->get_descriptor().c_str()));
      line("Model info:", narrow(model->get_info().c_str()));
      line("Locale:", narrow(model->get_locale().c_str()));
      line("Operating system:", narrow(model->get_os_version().c_str()));
    }
    if (const auto family = meta->get_family()) {
      line("Family:", narrow(family->get_descriptor().c_str()));
      line("Family info:", narrow(family->get_info().c_str()));
    }
    line("Driver path:", narrow(meta->get_driver_path().c_str()));
    line("Driver version:", narrow(meta->get_version().c_str()));
    line("Description:", narrow(meta->get_description().c_str()));
  }
  VT_String help_file, help_topic;
  // The help line appears only when the guarded call returns true, and the two strings are read
  // only after that call has filled them.
  if (Plugin::guard([&] { return definition.get_driver_hints_helpfile(help_file, help_topic); })) {
    line("Help:", narrow(help_file.c_str()) + ", topic " + narrow(help_topic.c_str()));
  }
  const bool custom_ui = Plugin::guard([&] { return definition.Custom_Config_UI_Available(); });
  line("Custom properties:", custom_ui ? "offered" : "not offered");

  out += "\nChosen model: " + plotter.model() + " (description file " +
         plugin.description_file(plotter.model()).string() + "); everything below is this model's.\n";
  // caps may be null; each of the three sections below then tests an empty smart pointer, so the
  // section is skipped instead of dereferencing null.
  const auto caps = definition.get_plotter_capabilities();
  if (const auto media = caps ? caps->get_media_capabilities() : VT_Smart_Pointer<VT_Media_Capabilities>()) {
    out += "\nMedia sizes per source: the sheet in mm, then the printable area in the drawing file's frame (mm from\n"
           "the sheet's bottom left corner, y up) and its y as the description file gives it (from the top left,\n"
           "y down):\n";
    for (const auto& entry : media->get_media_source_entries()) {
      if (!entry) continue;
      out += "  " + narrow(entry->get_name().c_str()) + ":\n";
      for (const auto& name : entry->get_size_names()) {
        if (!name) continue;
        // Size and description are looked up separately by the same name; either may be missing,
        // and a name with neither prints only its padded name.
        const auto size = media->find_media_size(name->get_name().c_str());
        const auto description = media->get_media_descriptions().find_by_name(name->get_name().c_str());
        std::string text = column("    " + narrow(name->get_name().c_str()), 48);
        if (size) text += column(fixed(size->get_width(), 1) + " x " + fixed(size->get_height(), 1), 16);
        if (description) {
          const VT_Media_Bounds b = description->get_printable_bounds();
          // The description file measures y from the top, so y is turned round by subtracting it
          // from the sheet height: a height of 297 with y_min 5 and y_max 290 prints y 7.0000 ..
          // 292.0000. Without a size the height is 0, and the turned values come out negative.
          const double height = size ? size->get_height() : 0.0;
          text += "printable x " + fixed(b.x_min, 4) + " .. " + fixed(b.x_max, 4) + ", y " +
                  fixed(height - b.y_max, 4) + " .. " + fixed(height - b.y_min, 4) + " (from the top: " +
                  fixed(b.y_min, 4) + " .. " + fixed(b.y_max, 4) + ")";
        }
        out += text + "\n";
      }
    }
  }
  if (const auto rcm =
          caps ? caps->get_res_color_mem_capabilities() : VT_Smart_Pointer<VT_ResColorMem_Capabilities>()) {
    out += "\nResolution/colour/memory entries:\n";
    for (const auto& entry : rcm->get_entries()) {
      if (!entry) continue;
      float h = 0, v = 0;
      entry->get_resolution(h, v);
      const LONG count = entry->get_color_count();
      // A negative colour count is printed as monochrome with its magnitude (-2 gives "monochrome
      // 2"). The resolution is rounded to whole dots.
      out += column("  \"" + narrow(entry->get_name().c_str()) + "\"", 40) + fixed(h, 0) + " x " + fixed(v, 0) +
          " dpi, " + system_name(entry->get_color_system()) + ", " +
          (count < 0 ? "monochrome " + std::to_string(-count) : "colour " + std::to_string(count)) + "\n";
    }
  }
  if (const auto io = caps ? caps->get_io_capabilities() : VT_Smart_Pointer<VT_Plotter_IO_Capabilities>()) {
    std::string ports;
    for (const auto& port : io->get_ports()) {
      // Null ports are skipped; names are joined with ", ", and an empty list prints "none".
      if (port) ports += (ports.empty() ? "" : ", ") + narrow(port->get_name().c_str());
    }
    out += "\nPorts: " + (ports.empty() ? std::string("none") : ports) + "\n";
  }

  const Plotter_Config current = plotter.current_config();
  out += "\nConfiguration (the description file's defaults, or the configuration given):\n";
  out += "  media_source = " + current.media_source + "\n";
  out += "  media_size = " + current.media_size + "\n";
  out += "  res_color_mem = " + current.res_color_mem + "\n";
  out += "  copies = " + std::to_string(current.copies) + "\n";
  out += "  port = " + current.port + "\n";
  char background[16];
  // The hex text is always formatted, with 0 when no background is set, but it is shown only when
  // one is; 0x0000FF is printed as "0x0000FF".
  std::snprintf(background, sizeof background, "0x%06X", current.background.value_or(0));
  out += "  background = " + (current.background ? std::string(background) : "(none: the device takes black)") + "\n";

  const std::vector<Custom_Key>& keys = plotter.custom_keys();
  out += "\nCustom keys, as the plug-in's default configuration names them, with their values and what the device\n"
         "can use (docs/custom-keys.md explains each):\n";
  out += "  " + column("key", 34) + column("kind", 9) + column("value", 12) + "allowed\n";
  for (const Custom_Key& key : keys) {
    // A key without an item in the configuration shows "(no item)" in the value column.
    const Custom_Setting* setting = find_custom_item(current, key.name);
    const auto allowed = allowed_values(key, keys);
    std::string allowed_line = allowed_text(key, keys);
    // The explanation is appended only when allowed_values gives one with a non-empty text.
    if (allowed && !allowed->what.empty()) allowed_line += ": " + allowed->what;
    out += "  " + column(key.name, 34) + column(key.kind == Custom_Kind::boolean ? "Boolean" : "Long", 9) +
           column(setting ? setting->value : "(no item)", 12) + allowed_line + "\n";
  }
  return out;
}

}  // namespace plothost
