#include "host/plothost/info.h"

#include <cstdio>

#include <plotcfg/vt_meta.h>

#include "host/plothost/text.h"

namespace plothost {
namespace {

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

const char* system_name(LONG system) {
  switch (system) {
    case 0: return "indexed 8-bit";
    case 1: return "RGB 32-bit";
    case 2: return "bitonal";
    default: return "unknown";
  }
}

}  // namespace

std::string info_text(const Plugin& plugin, const Plotter& plotter) {
  std::string out;
  auto line = [&](const std::string& label, const std::string& value) {
    out += label;
    if (label.size() < 22) out.append(22 - label.size(), ' ');
    out += value + "\n";
  };
  VT_Plotter_Definition& definition = plotter.definition();
  line("Plug-in:", plugin.file().string());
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
  if (Plugin::guard([&] { return definition.get_driver_hints_helpfile(help_file, help_topic); })) {
    line("Help:", narrow(help_file.c_str()) + ", topic " + narrow(help_topic.c_str()));
  }
  line("Custom properties:", Plugin::guard([&] { return definition.Custom_Config_UI_Available(); }) ? "offered" : "not offered");
  line("Description file:", plugin.description_file(plotter.model()).string());

  const auto caps = definition.get_plotter_capabilities();
  if (const auto media = caps ? caps->get_media_capabilities() : VT_Smart_Pointer<VT_Media_Capabilities>()) {
    out += "\nMedia sizes per source (sheet and printable area in mm, from the sheet's top left corner):\n";
    for (const auto& entry : media->get_media_source_entries()) {
      if (!entry) continue;
      out += "  " + narrow(entry->get_name().c_str()) + ":\n";
      for (const auto& name : entry->get_size_names()) {
        if (!name) continue;
        const auto size = media->find_media_size(name->get_name().c_str());
        const auto description = media->get_media_descriptions().find_by_name(name->get_name().c_str());
        std::string text = "    " + narrow(name->get_name().c_str());
        if (text.size() < 48) text.append(48 - text.size(), ' ');
        if (size) text += " " + fixed(size->get_width(), 1) + " x " + fixed(size->get_height(), 1);
        if (description) {
          const VT_Media_Bounds b = description->get_printable_bounds();
          text += "   printable x " + fixed(b.x_min, 4) + " .. " + fixed(b.x_max, 4) + ", y " + fixed(b.y_min, 4) +
                  " .. " + fixed(b.y_max, 4);
        }
        out += text + "\n";
      }
    }
  }
  if (const auto rcm = caps ? caps->get_res_color_mem_capabilities() : VT_Smart_Pointer<VT_ResColorMem_Capabilities>()) {
    out += "\nResolution/colour/memory entries:\n";
    for (const auto& entry : rcm->get_entries()) {
      if (!entry) continue;
      float h = 0, v = 0;
      entry->get_resolution(h, v);
      std::string text = "  \"" + narrow(entry->get_name().c_str()) + "\"";
      if (text.size() < 40) text.append(40 - text.size(), ' ');
      const LONG count = entry->get_color_count();
      out += text + " " + fixed(h, 0) + " x " + fixed(v, 0) + " dpi, " + system_name(entry->get_color_system()) + ", " +
             (count < 0 ? "monochrome " + std::to_string(-count) : "colour " + std::to_string(count)) + "\n";
    }
  }
  if (const auto io = caps ? caps->get_io_capabilities() : VT_Smart_Pointer<VT_Plotter_IO_Capabilities>()) {
    std::string ports;
    for (const auto& port : io->get_ports()) {
      if (port) ports += (ports.empty() ? "" : ", ") + narrow(port->get_name().c_str());
    }
    out += "\nPorts: " + (ports.empty() ? std::string("none") : ports) + "\n";
  }

  const Plotter_Config defaults = plotter.current_config();
  out += "\nConfiguration (the description file's defaults, or the configuration given):\n";
  out += "  media_source = " + defaults.media_source + "\n";
  out += "  media_size = " + defaults.media_size + "\n";
  out += "  res_color_mem = " + defaults.res_color_mem + "\n";
  out += "  copies = " + std::to_string(defaults.copies) + "\n";
  out += "  port = " + defaults.port + "\n";
  out += "\nCustom keys (the Custom Properties dialog's items) and their values:\n";
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    std::string text = "  " + narrow(custom_keys()[i]);
    if (text.size() < 36) text.append(36 - text.size(), ' ');
    const bool boolean = custom_key_kind(i) == Custom_Key_Kind::Boolean;
    text += boolean ? " Boolean " : " Long    ";
    if (defaults.custom[i]) {
      text += boolean ? (*defaults.custom[i] ? "true" : "false") : std::to_string(*defaults.custom[i]);
    } else {
      text += "(no item)";
    }
    out += text + "\n";
  }
  return out;
}

}  // namespace plothost
