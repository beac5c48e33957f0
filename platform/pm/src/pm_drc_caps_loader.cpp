// PM_DRC_Caps_Loader: a checked description file turned into the definition's capabilities.
#include "pm/pm_drc_caps_loader.h"

#include <new>
#include <string>
#include <utility>

#include <hcreg/hcreg.h>
#include <plotcfg/vt_custom.h>
#include <plotcfg/vt_exception.h>
#include <plotcfg/vt_media.h>
#include <plotcfg/vt_meta.h>
#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_plotter_io.h>
#include <plotcfg/vt_rescolormem.h>
#include <zerna_build_config.h>

#include "drc_description.h"
#include "pm/pm_object.h"
#include "pm_internal.h"

using pm_detail::Drc_Description;

namespace {

constexpr const wchar_t* kLoadLocation = L"PM_DRC_Caps_Loader::Load";

// A part could not be made: the whole load gives up as out of memory.
struct No_Memory {};

template <class T>
void must(T ok) {
  if (!ok) throw No_Memory{};
}

// The parts a description gives, built before anything is installed.
struct Parts {
  VT_Media_Capabilities media;
  VT_Plotter_IO_Capabilities io;
  VT_Raster_Capabilities raster;
  VT_ResColorMem_Capabilities rcm;
  VT_Custom_Capabilities custom;
  VT_Media_Configuration media_config;
  VT_Plotter_IO_Configuration io_config;
  VT_ResColorMem_Configuration rcm_config;
  VT_Custom_Configurations custom_config;
};

// The value of a key as the host's custom data of the key's kind, in `holder`.
const VT_Custom_Data* key_value(const pm_detail::Drc_Key& key, VT_Std_Long_Custom_Data& as_long,
                                VT_Std_Boolean_Custom_Data& as_boolean) {
  if (key.is_boolean) {
    as_boolean.set_value(key.default_value != 0);
    return &as_boolean;
  }
  as_long.set_value(key.default_value);
  return &as_long;
}

void build_capabilities(const Drc_Description& d, Parts& p) {
  for (const pm_detail::Drc_Size& s : d.sizes) {
    must(p.media.get_media_sizes().append(
        new VT_Media_Size(s.name.c_str(), s.width, s.height, VT_Media_Units_Millimeters)));
    auto* description = new VT_Media_Description(s.name.c_str(), VT_Media_Units_Millimeters);
    must(p.media.get_media_descriptions().append(description));
    description->set_printable_bounds(s.bounds);
  }
  for (const pm_detail::Drc_Source& source : d.sources) {
    must(p.media.get_media_sources().append(new VT_Media_Source(source.name.c_str(), source.value)));
    auto* entry = new VT_Media_Source_Entry(source.name.c_str());
    must(p.media.get_media_source_entries().append(entry));
    LONG position = 0;
    for (std::size_t i : source.sizes) {
      must(entry->get_size_names().append(new VT_Caps_Name_List_Object(d.sizes[i].name.c_str(), position++)));
    }
  }

  for (const pm_detail::Drc_Port& port : d.ports) {
    must(p.io.get_ports().append(new VT_IO_Port(port.name.c_str(), port.value)));
  }

  for (const pm_detail::Drc_Entry& e : d.entries) {
    must(p.rcm.get_entries().append(new VT_ResColorMem(e.name.c_str(), e.color_system, e.colors, e.dpi_x, e.dpi_y)));
    bool known = false;
    for (const auto& r : p.raster.get_resolutions()) {
      known = known || (r->get_horizontal() == e.dpi_x && r->get_vertical() == e.dpi_y);
    }
    if (!known) must(p.raster.get_resolutions().append(new VT_Resolution(e.dpi_x, e.dpi_y)));
  }

  for (const pm_detail::Drc_Key& key : d.keys) {
    if (!key.capability) continue;
    VT_Custom_Capability capability(key.name.c_str());
    capability.set_kind(key.is_boolean ? VT_Custom_Data::Boolean_Data : VT_Custom_Data::Long_Data);
    VT_Std_Long_Custom_Data as_long;
    VT_Std_Boolean_Custom_Data as_boolean;
    must(capability.set_default_data(key_value(key, as_long, as_boolean)));
    must(p.custom.add_capability(capability));
  }
}

void build_configuration(const Drc_Description& d, Parts& p) {
  const pm_detail::Drc_Size& size = d.sizes[d.default_size];
  p.media_config.set_media_size_name(size.name.c_str());
  p.media_config.set_media_source_name(d.sources[d.default_source].name.c_str());
  p.media_config.set_copies(d.copies);
  p.media_config.set_printable_bounds(size.bounds);

  p.io_config.set_port_name(d.port.c_str());

  must(p.rcm_config.select(&p.rcm, static_cast<int>(d.default_entry)));

  for (const pm_detail::Drc_Key& key : d.keys) {
    VT_Custom_Config_Item item(key.name.c_str());
    VT_Std_Long_Custom_Data as_long;
    VT_Std_Boolean_Custom_Data as_boolean;
    must(item.set_custom_data(key_value(key, as_long, as_boolean)));
    must(p.custom_config.add_item(item));
  }
}

void report(const VT_Smart_Pointer<VT_Error_Handler>& handler, int message_id, const std::wstring& detail) {
  if (!handler) return;
  VT_Error error(nullptr, message_id, kLoadLocation, detail.c_str(), pm_detail::kRevision);
  handler->report(error);
}

}  // namespace

PM_DRC_Caps_Loader::PM_DRC_Caps_Loader() = default;

PM_DRC_Caps_Loader::PM_DRC_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler)
    : VT_Caps_Loader(std::move(error_handler)) {}

PM_DRC_Caps_Loader::~PM_DRC_Caps_Loader() = default;

void PM_DRC_Caps_Loader::set_description_file(const wchar_t* path) { m_description_file = path; }

VT_String PM_DRC_Caps_Loader::default_description_file(const wchar_t* driver_path) {
  if (!driver_path || !driver_path[0]) return VT_String();
  const std::wstring path(driver_path);
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring file = path;
  std::wstring folder;
  if (slash != std::wstring::npos) {
    folder = path.substr(0, slash + 1);
    file = path.substr(slash + 1);
  }
  const std::size_t dot = file.rfind(L'.');
  if (dot != std::wstring::npos) file.resize(dot);
#if ZERNA_HOST_VERSION != 10
  const wchar_t* language = GetLanguage();
  if (language && language[0]) {
    folder += language;
    folder += L'\\';
  }
#endif
  folder += file;
  folder += L".DRC";
  return VT_String(folder.c_str(), folder.size());
}

bool PM_DRC_Caps_Loader::Load(VT_Smart_Pointer<VT_Plotter_Definition> definition, Load_Policy policy) {
  VT_Smart_Pointer<VT_Error_Handler> handler = get_error_handler();
  if (!handler && definition) handler = definition->get_error_handler();
  try {
    if (!definition) {
      report(handler, PM_Message_Bad_Argument, L"no plotter definition to fill");
      return false;
    }

    VT_String path = m_description_file;
    if (path.empty()) {
      if (VT_Smart_Pointer<VT_Meta_Capabilities> meta = definition->get_meta_capabilities()) {
        path = default_description_file(meta->get_driver_path().c_str());
      }
      if (path.empty()) {
        report(handler, PM_Message_Bad_Argument,
               L"no description file: none was named and the definition names no driver");
        return false;
      }
    }

    PM_Object file(handler);
    try {
      file.load(path.c_str(), kPM_File_Type_Description, kPM_Path_Separator);
    } catch (VT_Exception* error) {
      if (handler) handler->report(*error);
      delete error;
      return false;
    }

    Drc_Description description;
    int line = 0;
    std::wstring reason;
    if (!pm_detail::read_description(*file.root(), description, line, reason)) {
      std::wstring detail = line > 0 ? L"line " + std::to_wstring(line) + L": " + reason : reason;
      report(handler, PM_Message_Bad_Description, pm_detail::with_path(std::move(detail), path.c_str()));
      return false;
    }

    Parts parts;
    build_capabilities(description, parts);
    const bool with_defaults = policy == Load_Capabilities_And_Defaults;
    if (with_defaults) build_configuration(description, parts);

    // Everything is built: now the definition's parts (made when it has none).
    VT_Smart_Pointer<VT_Plotter_Class_Factory> factory = definition->get_class_factory();
    VT_Smart_Pointer<VT_Plotter_Capabilities> caps = definition->get_plotter_capabilities();
    if (!caps) {
      VT_Plotter_Capabilities* made = factory ? factory->VD_Create_Plotter_Capabilities(L"", L"", L"")
                                              : new VT_Std_Plotter_Capabilities;
      must(made);
      definition->set_plotter_capabilities(made);
      caps = definition->get_plotter_capabilities();
    }
    VT_Smart_Pointer<VT_Plotter_Configuration> config;
    if (with_defaults) {
      config = definition->get_plotter_configuration();
      if (!config) {
        VT_Plotter_Configuration* made = factory ? factory->VD_Create_Plotter_Configuration(L"", L"", L"")
                                                 : new VT_Std_Plotter_Configuration;
        must(made);
        definition->set_plotter_configuration(made);
        config = definition->get_plotter_configuration();
      }
    }
    must(caps && (!with_defaults || config));

    try {
      caps->set_media_capabilities(&parts.media);
      caps->set_io_capabilities(&parts.io);
      caps->set_raster_capabilities(&parts.raster);
      caps->set_res_color_mem_capabilities(&parts.rcm);
      caps->set_custom_capabilities(&parts.custom);
      if (with_defaults) {
        config->set_media_configuration(&parts.media_config);
        config->set_io_configuration(&parts.io_config);
        config->set_res_color_mem_configuration(&parts.rcm_config);
        config->set_custom_configuration(&parts.custom_config);
      }
    } catch (const VT_Exception& error) {
      if (handler) handler->report(error);
      return false;
    }
    return true;
  } catch (const No_Memory&) {
  } catch (const std::bad_alloc&) {
  }
  report(handler, VT_Host_Message_No_Memory, L"no memory to fill the plotter definition");
  return false;
}
