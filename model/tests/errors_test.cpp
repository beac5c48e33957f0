// Raising the host's exceptions and adding catch sites to their location trace.
#include <gtest/gtest.h>

#include <cctype>
#include <cwchar>
#include <functional>
#include <string>

#include <win/zres.h>
#include <zerna_build_config.h>

#include "model/app.h"
#include "model/errors.h"

namespace {

// The application object holds a resource library with some of the message texts for each test.
class ErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zres::ResourceSet set;
    set.strings = {{100, L"INTERNAL ERROR - Memory allocation"},
                   {107, L"Image Engine main image creation failure"},
                   {116, L"Invalid color system or palette depth"},
                   {200, std::wstring(5000, L'd')}};
    library_ = zres::register_memory_module(set);
    ASSERT_NE(library_, nullptr);
    theApp.m_hResourceLibrary = library_;
  }
  void TearDown() override {
    theApp.m_hResourceLibrary = nullptr;
    zres::unregister_memory_module(library_);
  }
  HINSTANCE library_ = nullptr;
};

TEST_F(ErrorTest, RaisedErrorCarriesEveryField) {
  static const wchar_t kLocation[] = L"RASTER_Driver::begin_picture";
  const std::wstring detail = L"m_plotter_io";
  try {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_NULL_POINTER, kLocation, detail.c_str(), kRevisionRaster);
    FAIL() << "raise_error returned";
  } catch (const VT_Severe_Error&) {
    FAIL() << "an ordinary error came as a severe one";
  } catch (const VT_Error& e) {
    EXPECT_EQ(e.resource_module(), get_resource_library());
    EXPECT_EQ(e.resource_module(), library_);
    EXPECT_EQ(e.message_id(), 101);
    EXPECT_EQ(e.trace_count(), 0);
    EXPECT_EQ(e.location(), kLocation) << "the location text is kept, not copied";
    EXPECT_EQ(e.narrow_location() == nullptr, ZERNA_HOST_VERSION >= 14);
    ASSERT_NE(e.detail(), nullptr);
    EXPECT_STREQ(e.detail(), L"m_plotter_io");
    EXPECT_NE(e.detail(), detail.c_str()) << "the detail is the exception's own copy";
    EXPECT_EQ(e.revision(), kRevisionRaster);
    EXPECT_STREQ(e.revision(), L"$Workfile: raster $ $Revision: 37 $");
    EXPECT_EQ(e.kind(), 2);
    EXPECT_STREQ(e.what(), "");
  }
}

TEST_F(ErrorTest, SevereErrorsAndDetails) {
  struct Case {
    const char* name;
    Raster_Error_Kind kind;
    std::function<void()> raise;
    int expected_kind;
    const wchar_t* expected_detail;  // null: no detail
  } cases[] = {
      {"no detail", Raster_Error_Kind::error,
       [] {
         raise_error(Raster_Error_Kind::error, RASTER_MSG_DRIVER_INIT, L"rasterpldef", nullptr, kRevisionRasterPlDef);
       },
       2, nullptr},
      {"empty detail is a text", Raster_Error_Kind::error,
       [] { raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, L"raster", L"", kRevisionRaster); }, 2,
       L""},
      {"detail by message id", Raster_Error_Kind::severe,
       [] {
         raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, L"RASTER_Driver::begin_picture",
                     RASTER_MSG_MAIN_IMAGE, kRevisionRaster);
       },
       4, L"Image Engine main image creation failure"},
      {"detail id the library lacks", Raster_Error_Kind::severe,
       [] {
         raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, L"raster_plotter_draw_dci_dot",
                     RASTER_MSG_PALETTE_INSTALL, kRevisionRasterDraw);
       },
       4, L""},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const VT_Exception& e) {
      EXPECT_EQ(e.kind(), c.expected_kind) << c.name;
      EXPECT_EQ(dynamic_cast<const VT_Severe_Error*>(&e) != nullptr, c.kind == Raster_Error_Kind::severe) << c.name;
      if (c.expected_detail) {
        ASSERT_NE(e.detail(), nullptr) << c.name;
        EXPECT_STREQ(e.detail(), c.expected_detail) << c.name;
      } else {
        EXPECT_EQ(e.detail(), nullptr) << c.name;
      }
    }
  }
}

TEST_F(ErrorTest, DetailByIdIsReadIntoA4096CharacterBuffer) {
  try {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, L"raster", static_cast<Raster_Message_Id>(200),
                kRevisionRaster);
  } catch (const VT_Error& e) {
    ASSERT_NE(e.detail(), nullptr);
    const std::size_t expected = ZERNA_HOST_VERSION >= 14 ? 4095 : 259;
    EXPECT_EQ(std::wcslen(e.detail()), expected);
  }
}

TEST_F(ErrorTest, NoResourceLibraryGivesEmptyDetail) {
  theApp.m_hResourceLibrary = nullptr;
  try {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, L"raster", RASTER_MSG_MAIN_IMAGE,
                kRevisionRaster);
  } catch (const VT_Error& e) {
    EXPECT_EQ(e.resource_module(), nullptr);
    ASSERT_NE(e.detail(), nullptr);
    EXPECT_STREQ(e.detail(), L"");
  }
}

// An exception passing a catch site with `already` trace entries.
struct TraceCase {
  const char* name;
  int already;
  int expected_count;
  bool appended;
};

class TraceTest : public ErrorTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TraceTest, CatchSiteAppendsItsNameAndThrowsTheSameObjectOn) {
  const TraceCase& c = GetParam();
  static const wchar_t kSite[] = L"VT_RASTER_Plotter_Capabilities::VT_RASTER_Plotter_Capabilities";
  const VT_Exception* inner = nullptr;
  try {
    try {
      VT_Error error(library_, 100, L"host install", nullptr, L"host");
      for (int i = 0; i < c.already; ++i) error.add_trace(L"earlier");
      throw error;
    } catch (VT_Exception& e) {
      inner = &e;
      trace_and_rethrow(e, kSite);
    }
  } catch (const VT_Error& e) {
    EXPECT_EQ(&e, inner) << "the same exception object goes on";
    EXPECT_EQ(e.trace_count(), c.expected_count);
    if (c.appended) {
      EXPECT_EQ(e.trace(c.expected_count - 1), kSite) << "the site is the last entry";
    } else {
      EXPECT_STREQ(e.trace(31), L"earlier") << "a full trace stays unchanged";
    }
    if (c.already > 0) {
      EXPECT_STREQ(e.trace(0), L"earlier") << "earlier entries stay first";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sites, TraceTest,
                         ::testing::Values(TraceCase{"fresh", 0, 1, true}, TraceCase{"carrying two", 2, 3, true},
                                           TraceCase{"one place left", 31, 32, true},
                                           TraceCase{"full", 32, 32, false}),
                         [](const ::testing::TestParamInfo<TraceCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST_F(ErrorTest, PointerFormIsTracedToo) {
  static const wchar_t kSite[] = L"VT_RASTER_Plotter_Definition::initMetaCaps";
  VT_Exception* thrown = new VT_Error(library_, 103, L"PM_Object::load", nullptr, L"pm");
  ASSERT_NE(thrown, nullptr);
  try {
    try {
      throw thrown;
    } catch (VT_Exception* e) {
      trace_and_rethrow(e, kSite);
    }
  } catch (VT_Exception* e) {
    EXPECT_EQ(e, thrown);
    EXPECT_EQ(e->trace_count(), 1);
    EXPECT_EQ(e->trace(0), kSite);
  }
  delete thrown;
}

}  // namespace
