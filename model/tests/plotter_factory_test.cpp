// The class factory's own creators, and the capabilities and configuration objects with their
// default parts: what they make, what they raise when a part is not made, and that nothing made on
// the way is left behind (the host's pool is checked here, leaks by AddressSanitizer).
#include <gtest/gtest.h>

#include <plotcfg/vt_class_factory.h>
#include <plotcfg/vt_creator_slot.h>
#include <plotcfg/vt_fault.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/rastercapsloader.h"
#include "model/rasterplcaps.h"
#include "model/rasterplcfg.h"
#include "model/rasterplfactory.h"
#include "plotter_test_support.h"

namespace {

using plotter_test::Caught;
using plotter_test::catch_host_exception;
using plotter_test::describe;
using plotter_test::narrow;

constexpr wchar_t kCapsSite[] = L"VT_RASTER_Plotter_Capabilities::VT_RASTER_Plotter_Capabilities";
constexpr wchar_t kCfgSite[] = L"VT_RASTER_Plotter_Configuration::VT_RASTER_Plotter_Configuration";

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt_fault::reset();
    pool_objects_ = SPMP().object_count();
  }
  void TearDown() override {
    vt_fault::reset();
    EXPECT_EQ(SPMP().object_count(), pool_objects_) << "objects still held in the host's pool";
  }
  std::size_t pool_objects_ = 0;
};

// Every part of a capabilities object is there.
void expect_eight_parts(const VT_Plotter_Capabilities& caps, const std::string& what) {
  EXPECT_TRUE(caps.get_media_capabilities()) << what << ": media";
  EXPECT_TRUE(caps.get_io_capabilities()) << what << ": plotter I/O";
  EXPECT_TRUE(caps.get_phys_pen_capabilities()) << what << ": pens";
  EXPECT_TRUE(caps.get_raster_capabilities()) << what << ": raster";
  EXPECT_TRUE(caps.get_linetype_capabilities()) << what << ": line types";
  EXPECT_TRUE(caps.get_res_color_mem_capabilities()) << what << ": resolution/colour/memory";
  EXPECT_TRUE(caps.get_init_term_capabilities()) << what << ": initialisation/termination";
  EXPECT_TRUE(caps.get_custom_capabilities()) << what << ": custom";
}

void expect_six_parts(const VT_Plotter_Configuration& config, const std::string& what) {
  EXPECT_TRUE(config.get_media_configuration()) << what << ": media";
  EXPECT_TRUE(config.get_io_configuration()) << what << ": plotter I/O";
  EXPECT_TRUE(config.get_phys_pen_configuration()) << what << ": pens";
  EXPECT_TRUE(config.get_res_color_mem_configuration()) << what << ": resolution/colour/memory";
  EXPECT_TRUE(config.get_init_term_configuration()) << what << ": initialisation/termination";
  EXPECT_TRUE(config.get_custom_configuration()) << what << ": custom";
}

TEST_F(FactoryTest, CreatorsGiveThePluginsObjects) {
  VT_RASTER_Plotter_Class_Factory factory;
  const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);

  std::unique_ptr<VT_Caps_Loader> loader(factory.VD_Create_Caps_Loader(handler));
  ASSERT_NE(dynamic_cast<RASTER_DRC_Caps_Loader*>(loader.get()), nullptr);
  EXPECT_EQ(loader->get_error_handler(), handler) << "the loader reports to the handler it was given";
  EXPECT_EQ(handler.use_count(), 2) << "the creator keeps no reference of its own";

  std::unique_ptr<VT_Plotter_Capabilities> caps(factory.VD_Create_Plotter_Capabilities(L"a", L"b", L"c"));
  ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Capabilities*>(caps.get()), nullptr);
  expect_eight_parts(*caps, "created capabilities");

  std::unique_ptr<VT_Plotter_Configuration> config(factory.VD_Create_Plotter_Configuration(L"a", L"b", L"c"));
  ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Configuration*>(config.get()), nullptr);
  expect_six_parts(*config, "created configuration");

  // Every other creator is the host's own.
  std::unique_ptr<VT_Media_Capabilities> media(factory.VD_Create_Media_Capabilities());
  EXPECT_NE(media, nullptr);
}

// The texts handed to the capabilities and configuration creators are not used: any texts, null
// pointers included, give objects with the same default parts.
TEST_F(FactoryTest, CreatorTextsChangeNothing) {
  const struct {
    const char* name;
    const wchar_t* family;
    const wchar_t* model;
    const wchar_t* driver;
  } cases[] = {
      {"null texts", nullptr, nullptr, nullptr},
      {"empty texts", L"", L"", L""},
      {"some texts", L"ZERNA QZ46X86X", L"ZERNA QZ46X86X-44", L"Z:\\plugins\\x.vdi"},
      {"mixed", L"family", nullptr, L""},
  };
  VT_RASTER_Plotter_Class_Factory factory;
  for (const auto& c : cases) {
    std::unique_ptr<VT_Plotter_Capabilities> caps(factory.VD_Create_Plotter_Capabilities(c.family, c.model, c.driver));
    ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Capabilities*>(caps.get()), nullptr) << c.name;
    expect_eight_parts(*caps, c.name);
    EXPECT_EQ(caps->get_media_capabilities()->get_media_descriptions().count(), 0) << c.name;
    EXPECT_EQ(caps->get_res_color_mem_capabilities()->get_entries().count(), 0) << c.name;
    EXPECT_TRUE(caps->get_io_capabilities()->get_supported_features().empty()) << c.name;

    std::unique_ptr<VT_Plotter_Configuration> config(
        factory.VD_Create_Plotter_Configuration(c.family, c.model, c.driver));
    ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Configuration*>(config.get()), nullptr) << c.name;
    expect_six_parts(*config, c.name);
    EXPECT_EQ(config->get_res_color_mem_configuration()->get_selected_index(), -1) << c.name;
    EXPECT_TRUE(config->get_default()) << c.name;
  }
}

// A creator whose allocation gives nothing answers null and raises nothing.
TEST_F(FactoryTest, CreatorsAnswerNullWhenNothingIsAllocated) {
  VT_RASTER_Plotter_Class_Factory factory;
  const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);

  vt_fault::fail_allocation(1);
  EXPECT_EQ(factory.VD_Create_Caps_Loader(handler), nullptr);
  EXPECT_EQ(handler.use_count(), 1) << "the handler argument is released";
  vt_fault::fail_allocation(1);
  EXPECT_EQ(factory.VD_Create_Plotter_Capabilities(nullptr, nullptr, nullptr), nullptr);
  vt_fault::fail_allocation(1);
  EXPECT_EQ(factory.VD_Create_Plotter_Configuration(nullptr, nullptr, nullptr), nullptr);
  vt_fault::fail_allocation(1);
  EXPECT_EQ(factory.VD_Create_Plotter_Definition(handler), nullptr);
  EXPECT_EQ(handler.use_count(), 1) << "the handler argument is released";

  vt_fault::fail_allocation(1);
  EXPECT_EQ(new VT_RASTER_Plotter_Class_Factory, nullptr) << "the factory's own allocation";
}

// An exception of the created object's constructor reaches the caller; the allocation is freed.
TEST_F(FactoryTest, ConstructorErrorsPassThroughTheCreators) {
  VT_RASTER_Plotter_Class_Factory factory;
  vt_fault::fail_creator_slot(VT_Creator_Slot::Raster_Capabilities);
  const auto caps_error = catch_host_exception([&] { delete factory.VD_Create_Plotter_Capabilities(L"", L"", L""); });
  ASSERT_TRUE(caps_error) << "no exception";
  EXPECT_EQ(caps_error->detail, L"pRasterCaps") << describe(caps_error);

  vt_fault::fail_creator_slot(VT_Creator_Slot::Custom_Configurations);
  const auto cfg_error = catch_host_exception([&] { delete factory.VD_Create_Plotter_Configuration(L"", L"", L""); });
  ASSERT_TRUE(cfg_error) << "no exception";
  EXPECT_EQ(cfg_error->detail, L"pCustomCfg") << describe(cfg_error);
}

struct PartCase {
  const char* name;
  VT_Creator_Slot slot;
  const wchar_t* detail;
};

void expect_part_error(const std::optional<Caught>& caught, const wchar_t* location, const wchar_t* detail,
                       const wchar_t* revision, const char* name) {
  ASSERT_TRUE(caught) << name << ": expected VT_Error 100 \"" << narrow(detail) << "\", got no exception";
  EXPECT_EQ(caught->kind, 2) << name << ": " << describe(caught);
  EXPECT_EQ(caught->message_id, 100) << name << ": " << describe(caught);
  EXPECT_EQ(caught->location, location) << name << ": " << describe(caught);
  EXPECT_EQ(caught->detail, detail) << name << ": " << describe(caught);
  EXPECT_EQ(caught->revision, revision) << name;
  EXPECT_TRUE(caught->trace.empty()) << name << ": " << describe(caught);
  EXPECT_FALSE(caught->thrown_as_pointer) << name;
}

TEST_F(FactoryTest, CapabilitiesPartNotMadeRaisesItsDetail) {
  const PartCase cases[] = {
      {"media", VT_Creator_Slot::Media_Capabilities, L"pMediaCaps"},
      {"plotter I/O", VT_Creator_Slot::Plotter_IO_Capabilities, L"pIOCaps"},
      {"pens", VT_Creator_Slot::Pen_Capabilities, L"pPhysPenCaps"},
      {"raster", VT_Creator_Slot::Raster_Capabilities, L"pRasterCaps"},
      {"line types", VT_Creator_Slot::Linetype_Capabilities, L"pLinetypeCaps"},
      {"resolution/colour/memory", VT_Creator_Slot::ResColorMem_Capabilities, L"pRCMCaps"},
      {"initialisation/termination", VT_Creator_Slot::InitTerm_Capabilities, L"pInitTermCaps"},
      {"custom", VT_Creator_Slot::Custom_Capabilities, L"pCustomCaps"},
  };
  for (const PartCase& c : cases) {
    vt_fault::reset();
    vt_fault::fail_creator_slot(c.slot);
    expect_part_error(catch_host_exception([] { VT_RASTER_Plotter_Capabilities caps; }), kCapsSite, c.detail,
                      kRevisionRasterPlCaps, c.name);
  }
  vt_fault::reset();
  vt_fault::fail_allocation(1);  // the local factory is the constructor's first allocation
  expect_part_error(catch_host_exception([] { VT_RASTER_Plotter_Capabilities caps; }), kCapsSite, L"pCF",
                    kRevisionRasterPlCaps, "local factory");
}

TEST_F(FactoryTest, ConfigurationPartNotMadeRaisesItsDetail) {
  const PartCase cases[] = {
      {"media", VT_Creator_Slot::Media_Configuration, L"pMediaCfg"},
      {"plotter I/O", VT_Creator_Slot::Plotter_IO_Configuration, L"pIOCfg"},
      {"pens", VT_Creator_Slot::Pen_Configuration, L"pPhysPenCfg"},
      {"resolution/colour/memory", VT_Creator_Slot::ResColorMem_Configuration, L"pRCMCfg"},
      {"initialisation/termination", VT_Creator_Slot::InitTerm_Configuration, L"pInitTermCfg"},
      {"custom", VT_Creator_Slot::Custom_Configurations, L"pCustomCfg"},
  };
  for (const PartCase& c : cases) {
    vt_fault::reset();
    vt_fault::fail_creator_slot(c.slot);
    expect_part_error(catch_host_exception([] { VT_RASTER_Plotter_Configuration config; }), kCfgSite, c.detail,
                      kRevisionRasterPlCfg, c.name);
  }
  // The missing local factory names the source unit, unlike the missing parts.
  vt_fault::reset();
  vt_fault::fail_allocation(1);
  expect_part_error(catch_host_exception([] { VT_RASTER_Plotter_Configuration config; }), L"rasterplcfg", L"pCF",
                    kRevisionRasterPlCfg, "local factory");
}

// The parts are made one after the other in a fixed order, each tested at once: when the n-th
// creator call gives nothing, the error names the n-th part and no later creator is asked.
TEST_F(FactoryTest, PartsAreMadeInTheirOrder) {
  const struct {
    const char* object;
    std::function<void()> construct;
    std::vector<std::wstring> details;
  } objects[] = {
      {"capabilities", [] { VT_RASTER_Plotter_Capabilities caps; },
       {L"pMediaCaps", L"pIOCaps", L"pPhysPenCaps", L"pRasterCaps", L"pLinetypeCaps", L"pRCMCaps", L"pInitTermCaps",
        L"pCustomCaps"}},
      {"configuration", [] { VT_RASTER_Plotter_Configuration config; },
       {L"pMediaCfg", L"pIOCfg", L"pPhysPenCfg", L"pRCMCfg", L"pInitTermCfg", L"pCustomCfg"}},
  };
  for (const auto& o : objects) {
    for (std::size_t n = 1; n <= o.details.size(); ++n) {
      vt_fault::reset();
      vt_fault::fail_creator(static_cast<int>(n));
      const auto caught = catch_host_exception(o.construct);
      ASSERT_TRUE(caught) << o.object << ", creator call " << n << ": no exception";
      EXPECT_EQ(caught->detail, o.details[n - 1])
          << o.object << ", creator call " << n << ": expected \"" << narrow(o.details[n - 1]) << "\", got "
          << describe(caught);
      EXPECT_EQ(vt_fault::creator_calls(), static_cast<long>(n)) << o.object << ": creators asked after the failure";
    }
  }
}

// Every allocation of a construction is made to fail in turn. Each failure is either a part that
// was not made (the constructor's own error) or a copy an install could not make (the host's
// error, with the constructor's name as its last trace entry); every install is reached.
template <class Object>
void sweep_allocations(const wchar_t* site, const std::set<std::wstring>& own_details,
                       const std::vector<std::wstring>& installs) {
  std::vector<std::wstring> installs_seen;  // in the order the sweep reaches them
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 10000) << "the construction never completed";
    vt_fault::reset();
    vt_fault::fail_allocation(n);
    const auto caught = catch_host_exception([] { Object object; });
    if (!caught) break;  // the n-th allocation is past the construction's last
    const std::string row = "allocation " + std::to_string(n) + ": " + describe(caught);
    if (caught->message_id == 100) {
      EXPECT_TRUE(own_details.count(caught->detail)) << row;
      EXPECT_TRUE(caught->trace.empty()) << row;
    } else {
      EXPECT_EQ(caught->message_id, VT_Host_Message_No_Memory) << row;
      ASSERT_FALSE(caught->trace.empty()) << row;
      EXPECT_EQ(caught->trace.back(), site) << row;
      if (installs_seen.empty() || installs_seen.back() != caught->location) installs_seen.push_back(caught->location);
    }
  }
  EXPECT_EQ(installs_seen, installs) << "a failing copy of every install, in the order of installing";
}

TEST_F(FactoryTest, CapabilitiesLeaveNothingOnAnyAllocationFailure) {
  sweep_allocations<VT_RASTER_Plotter_Capabilities>(
      kCapsSite,
      {L"pCF", L"pMediaCaps", L"pIOCaps", L"pPhysPenCaps", L"pRasterCaps", L"pLinetypeCaps", L"pRCMCaps",
       L"pInitTermCaps", L"pCustomCaps"},
      {L"VT_Std_Plotter_Capabilities::set_media_capabilities", L"VT_Std_Plotter_Capabilities::set_io_capabilities",
       L"VT_Std_Plotter_Capabilities::set_phys_pen_capabilities",
       L"VT_Std_Plotter_Capabilities::set_raster_capabilities",
       L"VT_Std_Plotter_Capabilities::set_linetype_capabilities",
       L"VT_Std_Plotter_Capabilities::set_res_color_mem_capabilities",
       L"VT_Std_Plotter_Capabilities::set_init_term_capabilities",
       L"VT_Std_Plotter_Capabilities::set_custom_capabilities"});
}

TEST_F(FactoryTest, ConfigurationLeavesNothingOnAnyAllocationFailure) {
  sweep_allocations<VT_RASTER_Plotter_Configuration>(
      kCfgSite, {L"pCF", L"pMediaCfg", L"pIOCfg", L"pPhysPenCfg", L"pRCMCfg", L"pInitTermCfg", L"pCustomCfg"},
      {L"VT_Std_Plotter_Configuration::set_media_configuration",
       L"VT_Std_Plotter_Configuration::set_io_configuration",
       L"VT_Std_Plotter_Configuration::set_phys_pen_configuration",
       L"VT_Std_Plotter_Configuration::set_res_color_mem_configuration",
       L"VT_Std_Plotter_Configuration::set_init_term_configuration",
       L"VT_Std_Plotter_Configuration::set_custom_configuration"});
}

// ---- Capabilities loader ---------------------------------------------------------------------------

class CapsLoaderTest : public FactoryTest {};

VT_Smart_Pointer<VT_Plotter_IO_Capabilities> io_capabilities(const VT_Plotter_Definition& definition) {
  const auto caps = definition.get_plotter_capabilities();
  return caps ? caps->get_io_capabilities() : VT_Smart_Pointer<VT_Plotter_IO_Capabilities>();
}

TEST_F(CapsLoaderTest, ConstructorsKeepTheHandler) {
  const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
  RASTER_DRC_Caps_Loader with_handler(handler);
  EXPECT_EQ(with_handler.get_error_handler(), handler);
  RASTER_DRC_Caps_Loader without;
  EXPECT_FALSE(without.get_error_handler());
}

TEST_F(CapsLoaderTest, SuccessfulLoadAddsTheIOFeature) {
  const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
  RASTER_DRC_Caps_Loader loader(handler);
  loader.set_description_file(zwin::windows_path(ZERNA_TEST_DATA_DIR "/QZ46X86X-44.DRC").c_str());
  const VT_Smart_Pointer<VT_Plotter_Definition> definition(new VT_Std_Plotter_Definition(handler));

  ASSERT_TRUE(loader.Load(definition, VT_Caps_Loader::Load_Capabilities_And_Defaults))
      << "records: " << handler->record_count() << " " << narrow(handler->record(0).detail.c_str());
  EXPECT_EQ(definition.use_count(), 1) << "Load releases the definition argument";
  const auto io = io_capabilities(*definition);
  ASSERT_TRUE(io);
  const std::vector<VT_Feature_Pair> expected = {{5, 4}};
  EXPECT_EQ(io->get_supported_features(), expected);
  EXPECT_GT(definition->get_plotter_capabilities()->get_res_color_mem_capabilities()->get_entries().count(), 0)
      << "the host loader filled the capabilities";

  ASSERT_TRUE(loader.Load(definition, VT_Caps_Loader::Load_Capabilities));
  EXPECT_EQ(io_capabilities(*definition)->get_supported_features(), expected) << "after a second load";
}

TEST_F(CapsLoaderTest, FailedLoadAddsNothing) {
  const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
  RASTER_DRC_Caps_Loader loader(handler);
  loader.set_description_file(zwin::windows_path(ZERNA_TEST_DATA_DIR "/no-such-file.DRC").c_str());
  VT_RASTER_Plotter_Class_Factory factory;
  const VT_Smart_Pointer<VT_Plotter_Definition> definition(new VT_Std_Plotter_Definition(handler));
  std::unique_ptr<VT_Plotter_Capabilities> caps(factory.VD_Create_Plotter_Capabilities(L"", L"", L""));
  definition->set_plotter_capabilities(caps.release());

  EXPECT_FALSE(loader.Load(definition, VT_Caps_Loader::Load_Capabilities_And_Defaults));
  EXPECT_GE(handler->record_count(), 1u) << "the host loader reported why";
  const auto io = io_capabilities(*definition);
  ASSERT_TRUE(io);
  EXPECT_TRUE(io->get_supported_features().empty()) << "no I/O feature after a failed load";

  EXPECT_FALSE(loader.Load(VT_Smart_Pointer<VT_Plotter_Definition>(), VT_Caps_Loader::Load_Capabilities))
      << "an empty definition";
}

}  // namespace
