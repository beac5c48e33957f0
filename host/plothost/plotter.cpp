// A configured plotter: the definition and its capabilities loaded through the plug-in's exports,
// the configuration applied as the host's configuration editor applies it, the page read back.
#include "host/plothost/plotter.h"

#include <pm/pm_drc_caps_loader.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "host/plothost/host_error.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

// Returns the part a definition pointer holds, or throws Host_Error naming it, so the chained
// lookups in apply and read_page stay one expression; an empty capabilities pointer gives "the
// plotter definition has no capabilities".
template <class T>
T& need(const VT_Smart_Pointer<T>& part, const char* what) {
  if (!part) throw Host_Error(std::string("the plotter definition has no ") + what);
  return *part;
}

// "a, b, c" of the names in a list; with `quoted`, "\"a\", \"b\"" for names that hold commas.
template <class List>
std::string names_of(const List& list, bool quoted = false) {
  // Null items are skipped, and a list with no named item gives the word "none" rather than an
  // empty string.
  std::string names;
  for (const auto& item : list) {
    if (!item) continue;
    if (!names.empty()) names += ", ";
    const std::string name = narrow(item->get_name().c_str());
    // Quoting serves lists such as the resolution/colour/memory entries, whose names can hold
    // commas that would blur the plain ", " separator.
    names += quoted ? "\"" + name + "\"" : name;
  }
  return names.empty() ? "none" : names;
}

// rfind from position 0 can only match at the start, so this is true exactly when text begins with
// prefix.
bool starts_with(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The margins of a source: those of its first "User-" size (else of its first size), as distances
// from the sheet's edges (left, right, top, bottom), so that a custom size gets the same margins.
struct Margins {
  float left = 0, right = 0, top = 0, bottom = 0;
};
// The first non-null size name is kept until a "User-" name replaces it: sizes "A4", "User-1" give
// User-1's margins. With no name, or no size or description for it, all four margins stay 0.
Margins margins_of_source(const VT_Media_Capabilities& media, const VT_Media_Source_Entry& entry) {
  VT_Smart_Pointer<VT_Caps_Name_List_Object> chosen;
  for (const auto& name : entry.get_size_names()) {
    if (!name) continue;
    if (!chosen) chosen = name;
    if (starts_with(name->get_name().c_str(), L"User-")) {
      chosen = name;
      break;
    }
  }
  Margins margins;
  if (!chosen) return margins;
  const auto size = media.find_media_size(chosen->get_name().c_str());
  const auto description = media.get_media_descriptions().find_by_name(chosen->get_name().c_str());
  if (!size || !description) return margins;
  const VT_Media_Bounds b = description->get_printable_bounds();
  margins.left = b.x_min;
  // Right and bottom margins are measured back from the far edges: a 210 mm wide size printable to
  // x 205 has a right margin of 5.
  margins.right = size->get_width() - b.x_max;
  margins.top = b.y_min;
  margins.bottom = size->get_height() - b.y_max;
  return margins;
}

}  // namespace

// Only the definition's own defaults are loaded here; the page read back is the one the
// description file sets.
Plotter::Plotter(const Plugin& plugin, const std::string& model) : model_(model) {
  load(plugin);
  read_page();
}

// apply runs before read_page so that the page reflects the configured source, size and entry
// rather than the defaults.
Plotter::Plotter(const Plugin& plugin, const Plotter_Config& config) : model_(config.model) {
  load(plugin);
  apply(config);
  read_page();
}

Plotter::~Plotter() = default;

// One error handler is shared by the definition and the loader, so failures during Load are
// recorded where the reason can be read back below.
void Plotter::load(const Plugin& plugin) {
  const std::filesystem::path drc = plugin.description_file(model_);
  handler_ = VT_Smart_Pointer<VT_Error_Handler>(new VT_Error_Handler);
  definition_ = plugin.create_definition(handler_);
  const std::unique_ptr<VT_Caps_Loader> loader = plugin.create_caps_loader(handler_);
  auto* drc_loader = dynamic_cast<PM_DRC_Caps_Loader*>(loader.get());
  // Only the DRC loader can be given a description file; any other loader type cannot load this
  // model's file.
  if (!drc_loader) throw Host_Error("the plug-in's capabilities loader cannot be told a description file");
  drc_loader->set_description_file(windows_path(drc).c_str());
  // Counting the records first means only a record added by this load is taken as its reason, not
  // one left from earlier.
  const std::size_t reports_before = handler_->record_count();
  // The Load call runs through Plugin::guard, and its result decides between going on and the
  // Host_Error below.
  const bool loaded = Plugin::guard([&] {
    // The host's holder of its own definition: dropped without deleting when the load is done.
    VT_Smart_Pointer<VT_Plotter_Definition> held(definition_.get());
    const bool ok = loader->Load(held, VT_Caps_Loader::Load_Capabilities_And_Defaults);
    held.detach();
    return ok;
  });
  if (!loaded) {
    std::string why = "the loader gave no reason";
    if (handler_->record_count() > reports_before) {
      // The newest record is used, as the last thing the loader reported before giving up.
      const auto record = handler_->record(handler_->record_count() - 1);
      why = narrow(record.detail.c_str());
    }
    throw Host_Error("the description file " + quoted_path(drc) + " does not load: " + why);
  }
  // Custom keys come from the loaded definition and are kept for apply, current_config and the
  // resolution warnings.
  custom_keys_ = read_custom_keys(*definition_);
}

// Source, size, resolution entry, port and custom items are set in that order; each name the model
// does not offer throws Host_Error listing what it does offer.
void Plotter::apply(const Plotter_Config& config) {
  const auto caps = definition_->get_plotter_capabilities();
  const auto settings = definition_->get_plotter_configuration();
  VT_Media_Capabilities& media = need(need(caps, "capabilities").get_media_capabilities(), "media capabilities");
  VT_Media_Configuration& media_config =
      need(need(settings, "configuration").get_media_configuration(), "media configuration");

  // Source and size.
  const std::wstring source_name = widen(config.media_source);
  const auto source = media.get_media_source_entries().find_by_name(source_name.c_str());
  if (!source) {
    throw Host_Error("media source '" + excerpt(config.media_source) + "' is not offered by " + model_ + " (" +
                     names_of(media.get_media_source_entries()) + ")");
  }
  const std::wstring size_name = widen(config.media_size);
  // Three cases follow: a size the source lists keeps its own bounds and takes no width; an
  // unlisted "User-" size is built from the given millimetres; any other name is refused.
  const bool listed = static_cast<bool>(source->get_size_names().find_by_name(size_name.c_str()));
  VT_Media_Bounds bounds;
  if (listed) {
    if (config.media_width_mm) {
      throw Host_Error("media size " + excerpt(config.media_size) + " is listed by " + model_ +
                       " with its own dimensions; media_width and media_height are for other \"User-\" sizes");
    }
    const auto description = media.get_media_descriptions().find_by_name(size_name.c_str());
    if (!description) throw Host_Error("media size " + excerpt(config.media_size) + " has no description in " + model_);
    bounds = description->get_printable_bounds();
  } else if (starts_with(size_name, L"User-")) {
    if (!config.media_width_mm || !config.media_height_mm) {
      throw Host_Error("the custom media size " + excerpt(config.media_size) +
                       " needs its width and height in millimetres");
    }
    // A "User-" size the media knows but this source does not list belongs to another source, and
    // is refused rather than added a second time.
    if (media.find_media_size(size_name.c_str())) {
      throw Host_Error("media size " + excerpt(config.media_size) + " belongs to another media source of " + model_);
    }
    const auto width = static_cast<float>(*config.media_width_mm);
    const auto height = static_cast<float>(*config.media_height_mm);
    const Margins m = margins_of_source(media, *source);
    // The custom bounds keep the source's margins: width 500 with left and right margins of 5
    // gives x from 5 to 495.
    bounds = VT_Media_Bounds{m.left, width - m.right, m.top, height - m.bottom};
    // Written as !(a > b) so a NaN bound fails as well as a sheet no larger than its margins.
    if (!(bounds.x_max > bounds.x_min) || !(bounds.y_max > bounds.y_min)) {
      throw Host_Error("the custom media size " + excerpt(config.media_size) +
                       " is smaller than the margins of source " + config.media_source);
    }
    VT_Media_Description description(size_name.c_str(), VT_Media_Units_Millimeters);
    description.set_printable_bounds(bounds);
    const VT_Media_Size size(size_name.c_str(), width, height, VT_Media_Units_Millimeters);
    const VT_Caps_Name_List_Object listed_name(size_name.c_str(), 0);
    // The size goes into the sizes, the descriptions and this source's list, so that later lookups
    // by name and read_page find it like a listed size.
    if (!media.get_media_sizes().append_copy(size) || !media.get_media_descriptions().append_copy(description) ||
        !source->get_size_names().append_copy(listed_name)) {
      throw Host_Error("not enough memory for the custom media size");
    }
  } else {
    throw Host_Error("media size '" + excerpt(config.media_size) + "' is not offered by source " +
                     excerpt(config.media_source) + " of " + model_ +
                     " (plothost info lists the sizes; custom sizes begin with \"User-\"); it offers " +
                     names_of(source->get_size_names()));
  }
  // The media configuration is changed only after the size is resolved, so a refused size leaves
  // it untouched.
  media_config.set_media_source_name(source_name.c_str());
  media_config.set_media_size_name(size_name.c_str());
  media_config.set_printable_bounds(bounds);
  media_config.set_copies(config.copies);

  // Resolution, colour and memory entry.
  VT_ResColorMem_Capabilities& rcm =
      need(caps->get_res_color_mem_capabilities(), "resolution/colour/memory capabilities");
  VT_ResColorMem_Configuration& rcm_config =
      need(settings->get_res_color_mem_configuration(), "resolution/colour/memory configuration");
  const std::wstring entry_name = widen(config.res_color_mem);
  // A negative index means the entry name is not offered.
  const int index = rcm.get_entries().index_of(entry_name.c_str());
  if (index < 0) {
    throw Host_Error("res_color_mem '" + excerpt(config.res_color_mem) + "' is not offered by " + model_ +
                     "; it offers " + names_of(rcm.get_entries(), true));
  }
  // The entry is chosen by its index in the capabilities' list, and a refused selection throws.
  if (!rcm_config.select(&rcm, index)) throw Host_Error("the resolution/colour/memory entry cannot be selected");

  // Port.
  const auto io_caps = caps->get_io_capabilities();
  const std::wstring port = widen(config.port);
  // A definition without I/O capabilities counts as offering no port, so any port is refused.
  if (!io_caps || !io_caps->get_ports().find_by_name(port.c_str())) {
    throw Host_Error("port '" + excerpt(config.port) + "' is not offered by " + model_ + " (" +
                     (io_caps ? names_of(io_caps->get_ports()) : std::string("none")) + ")");
  }
  need(settings->get_io_configuration(), "I/O configuration").set_port_name(port.c_str());

  // Custom data items, as the Custom Properties dialog keeps them.
  VT_Custom_Configurations& items = need(settings->get_custom_configuration(), "custom configuration");
  apply_custom_settings(items, config, custom_keys_);
  // The background is written only when configured; otherwise the item keeps whatever the
  // definition or the custom settings gave it.
  if (config.background) {
    set_item_data(items, L"RASTER_RGB_Back_Color", VT_Std_Long_Custom_Data(static_cast<LONG>(*config.background)));
  }
}

// Sheet dimensions are filled only when the configured size is found, and the entry fields only
// when an entry is selected; otherwise page_ keeps its earlier values.
void Plotter::read_page() {
  const auto caps = definition_->get_plotter_capabilities();
  const auto settings = definition_->get_plotter_configuration();
  const VT_Media_Capabilities& media = need(need(caps, "capabilities").get_media_capabilities(), "media capabilities");
  const VT_Media_Configuration& media_config =
      need(need(settings, "configuration").get_media_configuration(), "media configuration");
  page_.size_name = media_config.get_media_size_name().c_str();
  if (const auto size = media.find_media_size(&media_config)) {
    page_.sheet_width_mm = size->get_width();
    page_.sheet_height_mm = size->get_height();
  }
  page_.bounds = media_config.get_printable_bounds();
  const auto rcm = caps->get_res_color_mem_capabilities();
  const auto rcm_config = settings->get_res_color_mem_configuration();
  if (const auto entry = rcm ? rcm->get_selected_entry(rcm_config.get()) : VT_Smart_Pointer<VT_ResColorMem>()) {
    entry->get_resolution(page_.dpi_x, page_.dpi_y);
    page_.entry_name = entry->get_name().c_str();
    page_.color_system = entry->get_color_system();
    page_.color_count = entry->get_color_count();
  }
}

// Reads the configuration back from the definition; parts the definition lacks are left as a
// default Plotter_Config has them.
Plotter_Config Plotter::current_config() const {
  Plotter_Config config;
  config.model = model_;
  const auto settings = definition_->get_plotter_configuration();
  if (!settings) return config;
  if (const auto media = settings->get_media_configuration()) {
    config.media_source = narrow(media->get_media_source_name().c_str());
    config.media_size = narrow(media->get_media_size_name().c_str());
    config.copies = media->get_copies();
  }
  // The entry name comes from page_, so it is the entry as of the last read_page.
  config.res_color_mem = narrow(page_.entry_name);
  if (const auto io = settings->get_io_configuration()) config.port = narrow(io->get_port_name().c_str());
  if (const auto items = settings->get_custom_configuration()) {
    config.custom = read_custom_settings(*items, custom_keys_);
    if (const auto back = items->find_by_name(L"RASTER_RGB_Back_Color")) {
      if (const auto data = back->get_custom_data())
        config.background = static_cast<uint32_t>(data->get_long_value()) & 0xFFFFFFu;
    }
  }
  return config;
}

namespace {

// The value a configuration gives a key: its setting, else the key's default; nothing when the
// setting is not of the key's kind (applying the configuration says so).
std::optional<int32_t> value_of(const Plotter_Config& config, const Custom_Key& key) {
  // With no setting the key's default is used; a setting that does not parse gives nothing, so no
  // warning is built on it.
  const Custom_Setting* setting = find_custom_item(config, key.name);
  if (!setting) return key.default_value;
  try {
    return parse_custom_value(key, setting->value);
  } catch (const Host_Error&) {
    return std::nullopt;
  }
}

// Settings of the key family that the configuration's resolution does not read (the _720 keys at
// exactly 360 dpi, the _360 keys at every other resolution) that differ from their default while the
// key read in their place keeps its own: the user set a value where the plot does not read it.
std::vector<std::string> other_resolution_warnings(const Plotter_Config& config, const Plotter& plotter) {
  std::vector<std::string> warnings;
  // An exact float compare: only precisely 360 dpi reads the _360 keys, and 359.9 reads the _720
  // ones.
  const bool reads_360 = plotter.page().dpi_x == 360.0f;
  const std::string unread = reads_360 ? "_720" : "_360";
  const std::string read = reads_360 ? "_360" : "_720";
  const std::vector<Custom_Key>& keys = plotter.custom_keys();
  for (const Custom_Key& key : keys) {
    // The key must be longer than the suffix and end with it, so a key named just "_360" is
    // skipped.
    if (key.name.size() <= unread.size() ||
        key.name.compare(key.name.size() - unread.size(), unread.size(), unread) != 0)
      continue;
    const std::string stem = key.name.substr(0, key.name.size() - unread.size());
    const Custom_Key* counterpart = find_key(keys, stem + read);
    if (!counterpart) continue;
    const auto value = value_of(config, key);
    const auto used = value_of(config, *counterpart);
    // A warning needs both values, the unread key moved off its default and its read counterpart
    // still at its default. At 720 dpi, X_360 = 5 (default 3) with X_720 at its default suggests
    // --set X_720=5.
    if (!value || !used || *value == key.default_value || *used != counterpart->default_value) continue;
    warnings.push_back(one_line(key.name + " = " + value_text(key, keys, *value) + " is not read: \"" +
                                excerpt(config.res_color_mem) + "\" plots with the " + read + " keys, where " +
                                counterpart->name + " keeps its default " + value_text(*counterpart, keys, *used) +
                                " (--set " + counterpart->name + "=" + value_text(*counterpart, keys, *value) +
                                " gives the plot the value)"));
  }
  return warnings;
}

}  // namespace

// Warnings come in this order: sheet wider than the model takes, copies into FILE:, keys of the
// other resolution, an entry with no background.
std::vector<std::string> config_warnings(const Plotter_Config& config, const Plotter& plotter) {
  std::vector<std::string> warnings;
  const auto caps = plotter.definition().get_plotter_capabilities();
  const auto media = caps ? caps->get_media_capabilities() : VT_Smart_Pointer<VT_Media_Capabilities>();
  if (media && config.media_width_mm) {
    // The model's own sizes: the custom size the configuration added is left out.
    const std::wstring custom = widen(config.media_size);
    const VT_Media_Size* widest = nullptr;
    for (const auto& size : media->get_media_sizes()) {
      // The configuration's own custom size was appended to the same list, so it is left out of
      // the search for the widest size.
      if (!size || custom == size->get_name().c_str()) continue;
      if (!widest || size->get_width() > widest->get_width()) widest = size.get();
    }
    // Compared as the definition holds sheets, in single precision.
    if (widest && static_cast<float>(*config.media_width_mm) > widest->get_width()) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "the sheet of %s is %g mm wide; %s takes media up to %g mm wide (its widest "
                    "size, %s): the printer cannot print it as configured",
                    excerpt(config.media_size).c_str(), *config.media_width_mm, plotter.model().c_str(),
                    static_cast<double>(widest->get_width()), narrow(widest->get_name().c_str()).c_str());
      warnings.push_back(text);
    }
  }
  // Only the exact port name "FILE:" counts; the copies themselves are still applied.
  if (config.copies > 1 && config.port == "FILE:") {
    warnings.push_back("copies = " + std::to_string(config.copies) +
                       ", but port FILE: plots one copy: the device does not repeat copies into a file; with "
                       "--port USB001: it sends every copy to the printer (its data kept in the output file)");
  }
  for (const std::string& warning : other_resolution_warnings(config, plotter)) warnings.push_back(warning);
  // Colour system 0 with no configured background is the case the message describes; any
  // configured background, including 0, silences it.
  if (plotter.page().color_system == 0 && !config.background) {
    warnings.push_back("the entry \"" + excerpt(config.res_color_mem) +
                       "\" has no background: the device prints the untouched paper in palette entry 0, black, so "
                       "the whole sheet comes out black (--background 0xFFFFFF gives white paper)");
  }
  return warnings;
}

}  // namespace plothost
