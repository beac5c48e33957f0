// The plotter model as the host reaches it: the built plug-in loaded through LoadLibraryW, its
// class factory's members found by their decorated names through GetProcAddress, and a definition
// built from the shipped printer description file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <hcreg/hcreg.h>
#include <plotcfg/vt_class_factory.h>
#include <plotcfg/vt_meta.h>
#include <vorla/vt_palette.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <zerna_test/plugin_copy.h>
#include <zerna_test/temp_folder.h>

namespace {

namespace fs = std::filesystem;

// The decorated names the host looks up.
constexpr const char* kFactoryConstructor = "_ZN31VT_RASTER_Plotter_Class_FactoryC1Ev";
constexpr const char* kFactoryDestructor = "_ZN31VT_RASTER_Plotter_Class_FactoryD1Ev";
constexpr const char* kCreateCapsLoader =
    "_ZNK31VT_RASTER_Plotter_Class_Factory21VD_Create_Caps_LoaderE16VT_Smart_PointerI16VT_Error_HandlerE";
constexpr const char* kCreateCapabilities =
    "_ZNK31VT_RASTER_Plotter_Class_Factory30VD_Create_Plotter_CapabilitiesEPKwS1_S1_";
constexpr const char* kCreateConfiguration =
    "_ZNK31VT_RASTER_Plotter_Class_Factory31VD_Create_Plotter_ConfigurationEPKwS1_S1_";
constexpr const char* kCreateDefinition =
    "_ZNK31VT_RASTER_Plotter_Class_Factory28VD_Create_Plotter_DefinitionE16VT_Smart_PointerI16VT_Error_HandlerE";
constexpr const char* kOtherExports[] = {
    "_ZN22RASTER_DRC_Caps_LoaderC1Ev",
    "_ZN22RASTER_DRC_Caps_LoaderC1E16VT_Smart_PointerI16VT_Error_HandlerE",
    "_ZN22RASTER_DRC_Caps_Loader4LoadE16VT_Smart_PointerI21VT_Plotter_DefinitionEN14VT_Caps_Loader11Load_PolicyE",
    "_ZN28VT_RASTER_Plotter_Definition15CustomConfigureEP6HWND__",
    "_ZN28VT_RASTER_Plotter_Definition26Custom_Config_UI_AvailableEv",
    "_ZN28VT_RASTER_Plotter_Definition25get_driver_hints_helpfileER9VT_StringS1_",
    "_ZNK28VT_RASTER_Plotter_Definition22get_true_device_colorsE16VT_Smart_PointerI10VT_PaletteE",
};

// The members as the host calls them: the object first, then the arguments.
using Constructor = void (*)(void* self);
using Destructor = void (*)(void* self);
using Create_Caps_Loader = VT_Caps_Loader* (*)(const void* self, VT_Smart_Pointer<VT_Error_Handler>);
using Create_Capabilities = VT_Plotter_Capabilities* (*)(const void* self, const wchar_t*, const wchar_t*,
                                                         const wchar_t*);
using Create_Configuration = VT_Plotter_Configuration* (*)(const void* self, const wchar_t*, const wchar_t*,
                                                           const wchar_t*);
using Create_Definition = VT_Plotter_Definition* (*)(const void* self, VT_Smart_Pointer<VT_Error_Handler>);

template <class F>
F lookup(HMODULE module, const char* name) {
  // Through void (*)(), the generic function pointer, as a host does with an exported address.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

using TempDir = zerna_test::Temp_Folder;

// The plug-in with its resource library and description files, in the layout of this build, in a
// fresh folder (builds for version 10 keep them side by side), loaded as the host loads it.
class PluginModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    zwin::reset_platform_settings();
    hcreg::set_language(L"en");
    plugin_ = zerna_test::copy_plugin(ZERNA_TEST_PLUGIN, folder_.path());
    module_ = LoadLibraryW(plugin_path().c_str());
    ASSERT_NE(module_, nullptr) << zwin::last_load_error();
  }
  void TearDown() override {
    if (module_) {
      EXPECT_TRUE(FreeLibrary(module_));
    }
    zwin::reset_platform_settings();
  }
  std::wstring plugin_path() const { return zwin::windows_path(plugin_.string()); }

  TempDir folder_;
  fs::path plugin_;
  HMODULE module_ = nullptr;
};

TEST_F(PluginModelTest, HostBuildsADefinitionThroughTheExportedFactory) {
  const auto construct = lookup<Constructor>(module_, kFactoryConstructor);
  const auto destroy = lookup<Destructor>(module_, kFactoryDestructor);
  const auto create_loader = lookup<Create_Caps_Loader>(module_, kCreateCapsLoader);
  const auto create_caps = lookup<Create_Capabilities>(module_, kCreateCapabilities);
  const auto create_config = lookup<Create_Configuration>(module_, kCreateConfiguration);
  const auto create_definition = lookup<Create_Definition>(module_, kCreateDefinition);
  ASSERT_NE(construct, nullptr);
  ASSERT_NE(destroy, nullptr);
  ASSERT_NE(create_loader, nullptr);
  ASSERT_NE(create_caps, nullptr);
  ASSERT_NE(create_config, nullptr);
  ASSERT_NE(create_definition, nullptr);
  for (const char* name : kOtherExports) EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;

  // The factory has no members of its own: it takes the room of the host's standard factory.
  alignas(VT_Std_Plotter_Class_Factory) unsigned char room[sizeof(VT_Std_Plotter_Class_Factory)];
  construct(room);
  const auto* factory = std::launder(reinterpret_cast<VT_Plotter_Class_Factory*>(room));

  const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
  std::unique_ptr<VT_Plotter_Definition> definition(create_definition(factory, handler));
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(handler.use_count(), 2) << "the definition keeps the handler; the argument was released";
  const auto meta = definition->get_meta_capabilities();
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->get_version(), L"1.00");
  EXPECT_EQ(std::wstring(meta->get_driver_path().c_str()), plugin_path());
  EXPECT_EQ(meta->get_description(), L" - by ZERNA") << "string 2 of the plug-in's resource library";
  ASSERT_TRUE(meta->get_model());
  EXPECT_EQ(meta->get_model()->get_descriptor(), L"ZERNA QZ46X86X-44");
  EXPECT_EQ(meta->get_model()->get_locale(), L"4B00409") << "the plug-in's own version block";
  ASSERT_TRUE(meta->get_family());
  EXPECT_EQ(meta->get_family()->get_descriptor(), L"ZERNA QZ46X86X");
  EXPECT_TRUE(definition->Custom_Config_UI_Available());
  VT_String file, topic;
  EXPECT_TRUE(definition->get_driver_hints_helpfile(file, topic));
  EXPECT_EQ(topic, L"html/menu01");

  // The host fills the capabilities and default configuration through the plug-in's loader.
  std::unique_ptr<VT_Caps_Loader> loader(create_loader(factory, handler));
  ASSERT_NE(loader, nullptr);
  VT_Smart_Pointer<VT_Plotter_Definition> held(definition.get());
  EXPECT_TRUE(loader->Load(held, VT_Caps_Loader::Load_Capabilities_And_Defaults));
  held.detach();
  const auto io = definition->get_plotter_capabilities()->get_io_capabilities();
  ASSERT_TRUE(io);
  EXPECT_EQ(io->get_supported_features(), (std::vector<VT_Feature_Pair>{{5, 4}}));
  EXPECT_EQ(handler->record_count(), 0u) << "nothing reported";

  std::unique_ptr<VT_Plotter_Capabilities> caps(create_caps(factory, nullptr, nullptr, nullptr));
  ASSERT_NE(caps, nullptr);
  EXPECT_TRUE(caps->get_media_capabilities() && caps->get_custom_capabilities());
  std::unique_ptr<VT_Plotter_Configuration> config(create_config(factory, L"a", L"b", L"c"));
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->get_media_configuration() && config->get_custom_configuration());

  // Everything the plug-in made is deleted through its virtual destructor before the plug-in goes.
  caps.reset();
  config.reset();
  loader.reset();
  definition.reset();
  destroy(room);
}

}  // namespace
