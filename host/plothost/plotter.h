// A configured plotter: the plug-in's plotter definition, its capabilities loaded from the model's
// description file through the plug-in's exported capabilities loader, and the user's configuration
// applied to it, as the CAD host's plotter configuration editor leaves a definition for a plot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <plotcfg/vt_class_factory.h>
#include <plotcfg/vt_media.h>

#include "host/plothost/custom_keys.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/plugin.h"

namespace plothost {

// What the configured plotter gives a page: the sheet, its printable area and the resolution.
struct Page_Setup {
  std::wstring size_name;
  double sheet_width_mm = 0;
  double sheet_height_mm = 0;
  VT_Media_Bounds bounds;  // printable area in millimetres from the sheet's top left corner
  float dpi_x = 0;
  float dpi_y = 0;
  std::wstring entry_name;
  int32_t color_system = 0;  // 0 indexed 8-bit, 1 RGB 32-bit, 2 bitonal
  int32_t color_count = 0;   // 4 or 256 colour, negative monochrome
};

class Plotter {
 public:
  // The model's definition with the description file's default configuration. Raises Host_Error
  // when the model has no description file or it does not load; Plugin_Error for plug-in errors.
  Plotter(const Plugin& plugin, const std::string& model);
  // The definition with `config` applied. Raises Host_Error for a source, size, entry or port the
  // model does not offer (the message names what is offered), or a custom size without dimensions.
  Plotter(const Plugin& plugin, const Plotter_Config& config);
  ~Plotter();
  Plotter(const Plotter&) = delete;
  Plotter& operator=(const Plotter&) = delete;

  VT_Plotter_Definition& definition() const { return *definition_; }
  const VT_Smart_Pointer<VT_Error_Handler>& handler() const { return handler_; }
  const Page_Setup& page() const { return page_; }
  const std::string& model() const { return model_; }
  // The configuration the definition holds now (output empty), every custom item included.
  Plotter_Config current_config() const;
  // The plug-in's custom keys, as its description file's defaults gave them.
  const std::vector<Custom_Key>& custom_keys() const { return custom_keys_; }

 private:
  void load(const Plugin& plugin);
  void apply(const Plotter_Config& config);
  void read_page();

  std::string model_;
  VT_Smart_Pointer<VT_Error_Handler> handler_;
  std::unique_ptr<VT_Plotter_Definition> definition_;
  std::vector<Custom_Key> custom_keys_;
  Page_Setup page_;
};

// What a configuration that the device plots as it stands will not show as the user means it, one
// line each: a custom sheet wider than the model's widest listed size (the printer takes no wider
// media); copies on the FILE: port, which plots one; a custom key of the resolution family the
// entry does not read whose value differs from the key read in its place; an entry of the indexed
// colour system without a background (palette entry 0, the untouched paper, is then black).
std::vector<std::string> config_warnings(const Plotter_Config& config, const Plotter& plotter);

}  // namespace plothost
