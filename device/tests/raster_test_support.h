// What the raster device tests share: a host plotter definition built from plotcfg's classes (a
// small fixture per case), the environment a binding needs (the plug-in's module with its printer
// description file, the resource library, the host's language), a fresh folder per test, and a
// check that nothing stays held in the host's pool.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <afxwin.h>
#include <hcreg/hcreg.h>
#include <plotcfg/plotcfg.h>
#include <vorla/vorla.h>
#include <win/msgbox.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "device/raster.h"
#include "model/app.h"
#include <zerna_test/plugin_copy.h>
#include <zerna_test/temp_folder.h>
#include <zerna_build_config.h>

namespace raster_test {

namespace fs = std::filesystem;

inline std::string narrow(const std::wstring& text) { return fs::path(text).string(); }

// What an exception carried, copied so the test can look at it after the object is gone.
struct Caught {
  int kind = 0;  // 2 VT_Error, 4 VT_Severe_Error
  int message_id = 0;
  std::wstring location;
  std::wstring detail;  // "(null)" when none
  std::wstring revision;
};

inline std::optional<Caught> catch_host_exception(const std::function<void()>& action) {
  try {
    action();
  } catch (const VT_Exception& e) {
    return Caught{e.kind(), e.message_id(), e.location() ? e.location() : L"(null)",
                  e.detail() ? e.detail() : L"(null)", e.revision() ? e.revision() : L"(null)"};
  }
  return std::nullopt;
}

inline std::string describe(const std::optional<Caught>& c) {
  if (!c) return "no exception";
  return "kind " + std::to_string(c->kind) + ", id " + std::to_string(c->message_id) + ", location \"" +
         narrow(c->location) + "\", detail \"" + narrow(c->detail) + "\"";
}

using TempDir = zerna_test::Temp_Folder;

// One resolution/colour/memory entry of the host capabilities.
struct Entry {
  LONG color_system = VT_Color_System_RGB32;
  LONG color_count = 256;
  float h_dpi = 360.0f;
  float v_dpi = 360.0f;
};

// A custom configuration item: a Long or a Boolean value.
struct Item {
  std::wstring key;
  std::variant<LONG, bool> value;
};

// Everything the host definition of a case is made of. The defaults are a 44-inch roll of A1
// portrait in millimetres, printable 3 to 597 by 3 to 838, RGB colour at 360 dpi, no custom items.
struct Host {
  std::wstring size_name = L"A1_Roll_Paper_Portrait";
  BYTE units = VT_Media_Units_Millimeters;
  VT_Media_Bounds bounds{3.0f, 597.0f, 3.0f, 838.0f};
  std::wstring source = L"P0";
  LONG copies = 1;
  std::vector<Entry> entries{Entry{}};
  int selected = 0;
  std::vector<Item> items;
  bool with_meta = true;
  bool with_capabilities = true;
  bool with_configuration = true;
  bool with_media_size = true;          // the capabilities offer the configured size
  bool with_media_description = true;  // ... and describe it
  bool with_rcm_capabilities = true;
  bool with_rcm_configuration = true;
};

// The host's standard definition for `host`; plot status and sink shared with the caller.
inline std::unique_ptr<VT_Std_Plotter_Definition> make_definition(const Host& host,
                                                                  const VT_Smart_Pointer<VT_Plot_Status>& status,
                                                                  const VT_Smart_Pointer<VT_Plotter_IO_Sink>& sink) {
  auto definition = std::make_unique<VT_Std_Plotter_Definition>();
  if (host.with_meta) definition->set_meta_capabilities(new VT_Meta_Capabilities);

  VT_ResColorMem_Capabilities rcm_caps;
  for (const Entry& e : host.entries) {
    rcm_caps.get_entries().append(
        new VT_ResColorMem(L"entry", e.color_system, e.color_count, e.h_dpi, e.v_dpi));
  }
  if (host.with_capabilities) {
    auto* caps = new VT_Std_Plotter_Capabilities;
    VT_Media_Capabilities media;
    if (host.with_media_size) {
      media.get_media_sizes().append(new VT_Media_Size(host.size_name.c_str(), 594.0f, 841.0f, host.units));
    }
    if (host.with_media_description) {
      media.get_media_descriptions().append(new VT_Media_Description(host.size_name.c_str(), host.units));
    }
    caps->set_media_capabilities(&media);
    if (host.with_rcm_capabilities) caps->set_res_color_mem_capabilities(&rcm_caps);
    definition->set_plotter_capabilities(caps);
  }
  if (host.with_configuration) {
    auto* config = new VT_Std_Plotter_Configuration;
    VT_Media_Configuration media;
    media.set_media_size_name(host.size_name.c_str());
    media.set_media_source_name(host.source.c_str());
    media.set_copies(host.copies);
    media.set_printable_bounds(host.bounds);
    config->set_media_configuration(&media);
    if (host.with_rcm_configuration) {
      VT_ResColorMem_Configuration rcm;
      rcm.select(&rcm_caps, host.selected);
      config->set_res_color_mem_configuration(&rcm);
    }
    VT_Custom_Configurations custom;
    for (const Item& item : host.items) {
      VT_Custom_Config_Item config_item(item.key.c_str());
      if (const LONG* v = std::get_if<LONG>(&item.value)) {
        VT_Std_Long_Custom_Data data(*v);
        config_item.set_custom_data(&data);
      } else {
        VT_Std_Boolean_Custom_Data data(std::get<bool>(item.value));
        config_item.set_custom_data(&data);
      }
      custom.add_item(config_item);
    }
    config->set_custom_configuration(&custom);
    definition->set_plotter_configuration(config);
  }
  VT_Shoebox shoebox;
  VT_Tessarc_Shoebox tessarc;
  tessarc.set_plot_status(status);
  shoebox.set_tessarc_shoebox(&tessarc);
  shoebox.set_output_sink(sink);
  definition->set_shoebox(&shoebox);
  return definition;
}

struct Driver_Delete {
  void operator()(RASTER_Driver* driver) const { delete driver; }
};
using Driver_Ptr = std::unique_ptr<RASTER_Driver, Driver_Delete>;

// The environment of a device: resource library, the plug-in's own module (a copy, with its
// printer description file where the build looks for it), language "en", no faults, an empty message
// box log, and a check at the end that the host's pool holds no more objects than before.
class RasterEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty()) << "no temporary folder";
    zwin::reset_platform_settings();
    zwin::set_windows_version({VER_PLATFORM_WIN32_NT, 6, 1, 7601, L""});
    zwin::clear_message_box_log();
    zwin::set_message_box_echo(false);
    hcreg::set_language(L"en");
    vt_fault::reset();
    saved_resources_ = theApp.m_hResourceLibrary;
    resources_ = LoadLibraryW(zwin::windows_path(ZERNA_TEST_RESOURCE_LIBRARY).c_str());
    ASSERT_NE(resources_, nullptr) << "resource library " << ZERNA_TEST_RESOURCE_LIBRARY;
    theApp.m_hResourceLibrary = resources_;
    saved_instance_ = AfxGetStaticModuleState()->m_hCurrentInstanceHandle;
    // A copy of the plug-in in the test's folder, with its resource library and its printer
    // description files where the build of this host interface version keeps them.
    const fs::path plugin = zerna_test::copy_plugin(ZERNA_TEST_PLUGIN, temp_.path());
    plugin_ = LoadLibraryW(zwin::windows_path(plugin.string()).c_str());
    ASSERT_NE(plugin_, nullptr) << zwin::last_load_error();
    AfxGetStaticModuleState()->m_hCurrentInstanceHandle = plugin_;
    status_ = VT_Smart_Pointer<VT_Plot_Status>(new VT_Plot_Status);
    sink_ = VT_Smart_Pointer<VT_Plotter_IO_Sink>(new VT_Memory_Sink);
    handler_ = VT_Smart_Pointer<VT_Error_Handler>(new VT_Error_Handler);
    pool_objects_ = SPMP().object_count();
  }

  void TearDown() override {
    vt_fault::reset();
    EXPECT_EQ(SPMP().object_count(), pool_objects_) << "objects still held in the host's pool";
    handler_.reset();
    sink_.reset();
    status_.reset();
    AfxGetStaticModuleState()->m_hCurrentInstanceHandle = saved_instance_;
    if (plugin_) FreeLibrary(plugin_);
    theApp.m_hResourceLibrary = saved_resources_;
    if (resources_) FreeLibrary(resources_);
    zwin::clear_message_box_log();
    zwin::reset_platform_settings();
  }

  // A new device with an error handler (and so a plotter io).
  Driver_Ptr new_driver() {
    Driver_Ptr driver(static_cast<RASTER_Driver*>(VD_Create_Plotter_Device()));
    if (driver) driver->set_error_handler(handler_);
    return driver;
  }

  std::unique_ptr<VT_Std_Plotter_Definition> definition(const Host& host) {
    return make_definition(host, status_, sink_);
  }

  // Binds `driver` to a definition made for `host`; the host's definition is gone afterwards, as
  // the device must not depend on it.
  void bind(RASTER_Driver& driver, const Host& host) {
    auto host_definition = definition(host);
    driver.set_plotter_definition(*host_definition);
  }

  // Points g_module_folder at a folder of the test's own, with (or without) a copy of the output
  // module stand-in in it.
  void use_module_folder(bool with_module) {
    const fs::path folder = temp_.path() / "drv";
    fs::create_directories(folder);
    if (with_module) {
      fs::copy_file(ZERNA_TEST_OUTPUT_MODULE, folder / "Z_KQRT31.DLL", fs::copy_options::overwrite_existing);
    } else {
      fs::remove(folder / "Z_KQRT31.DLL");
    }
    const std::wstring path = zwin::windows_path(folder.string()) + L"\\";
    std::wcsncpy(g_module_folder, path.c_str(), kModuleFolderLength - 1);
  }

  VT_Memory_Sink& sink() { return static_cast<VT_Memory_Sink&>(*sink_); }

  TempDir temp_;
  VT_Smart_Pointer<VT_Plot_Status> status_;
  VT_Smart_Pointer<VT_Plotter_IO_Sink> sink_;
  VT_Smart_Pointer<VT_Error_Handler> handler_;

 private:
  HINSTANCE resources_ = nullptr;
  HINSTANCE saved_resources_ = nullptr;
  HINSTANCE saved_instance_ = nullptr;
  HMODULE plugin_ = nullptr;
  std::size_t pool_objects_ = 0;
};

}  // namespace raster_test
