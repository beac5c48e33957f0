// The exception family: fields as raised, kind codes, copies, the trace and its cap, and the
// detail and location forms of the builds for host interface versions 10 to 13.
#include <plotcfg/vt_exception.h>

#include <cwchar>
#include <string>
#include <zerna_build_config.h>

#include "test_support.h"

namespace {

const wchar_t kLocation[] = L"RASTER_Driver::begin_picture";
const wchar_t kRevision[] = L"$Workfile: raster $ $Revision: 37 $";
HINSTANCE module_handle() { return reinterpret_cast<HINSTANCE>(0x1234); }

TEST(VTExceptionTest, RaisedExceptionCarriesEveryField) {
  const wchar_t detail[] = L"m_plotter_io";
  const VT_Error e(module_handle(), 104, kLocation, detail, kRevision);
  EXPECT_EQ(e.resource_module(), module_handle());
  EXPECT_EQ(e.message_id(), 104);
  EXPECT_EQ(e.trace_count(), 0);
  EXPECT_EQ(e.location(), kLocation) << "the location is kept, not copied";
  EXPECT_EQ(e.revision(), kRevision) << "the revision is kept, not copied";
  ASSERT_NE(e.detail(), nullptr);
  EXPECT_NE(e.detail(), detail) << "the detail is the exception's own copy";
  EXPECT_STREQ(e.detail(), L"m_plotter_io");
  EXPECT_STREQ(e.what(), "");
  EXPECT_EQ(e.trace(0), nullptr);
#if ZERNA_HOST_VERSION >= 14
  EXPECT_EQ(e.narrow_location(), nullptr);
#else
  ASSERT_NE(e.narrow_location(), nullptr);
  EXPECT_STREQ(e.narrow_location(), "RASTER_Driver::begin_picture");
#endif
}

TEST(VTExceptionTest, KindCodesAnswerThroughTheBase) {
  struct Row {
    const char* name;
    int expected;
    const VT_Exception& e;
  };
  const VT_Exception base(nullptr, 100, kLocation, nullptr, kRevision);
  const VT_Error error(nullptr, 100, kLocation, nullptr, kRevision);
  const VT_Severe_Error severe(nullptr, 102, kLocation, nullptr, kRevision);
  for (const Row& row : {Row{"VT_Exception", 2, base}, Row{"VT_Error", 2, error}, Row{"VT_Severe_Error", 4, severe}}) {
    EXPECT_EQ(row.e.kind(), row.expected) << row.name;
  }
}

TEST(VTExceptionTest, KindIsTheThirdVirtualOperation) {
  EXPECT_EQ(slot_of(&VT_Exception::what), 1);
  EXPECT_EQ(slot_of(&VT_Exception::kind), 2);
}

TEST(VTExceptionTest, EmptyDetailIsAnEmptyTextAndNullStaysNull) {
  const VT_Error empty(nullptr, 102, kLocation, L"", kRevision);
  ASSERT_NE(empty.detail(), nullptr);
  EXPECT_STREQ(empty.detail(), L"");
  const VT_Error none(nullptr, 100, kLocation, nullptr, kRevision);
  EXPECT_EQ(none.detail(), nullptr);
  const VT_Error none_copy(none);
  EXPECT_EQ(none_copy.detail(), nullptr);
  const VT_Error empty_copy(empty);
  ASSERT_NE(empty_copy.detail(), nullptr);
  EXPECT_STREQ(empty_copy.detail(), L"");
}

TEST(VTExceptionTest, CopyTakesANewDetailAndTheUsedTraceEntries) {
  VT_Severe_Error original(module_handle(), 102, kLocation, L"Vorla palette install failure", kRevision);
  original.add_trace(L"first");
  original.add_trace(L"second");
  const VT_Severe_Error copy(original);
  EXPECT_EQ(copy.resource_module(), module_handle());
  EXPECT_EQ(copy.message_id(), 102);
  EXPECT_EQ(copy.location(), kLocation);
  EXPECT_EQ(copy.revision(), kRevision);
  EXPECT_EQ(copy.kind(), 4);
  ASSERT_NE(copy.detail(), nullptr);
  EXPECT_NE(copy.detail(), original.detail());
  EXPECT_STREQ(copy.detail(), L"Vorla palette install failure");
  ASSERT_EQ(copy.trace_count(), 2);
  EXPECT_STREQ(copy.trace(0), L"first");
  EXPECT_STREQ(copy.trace(1), L"second");
  EXPECT_EQ(copy.trace(2), nullptr);
#if ZERNA_HOST_VERSION < 14
  ASSERT_NE(copy.narrow_location(), nullptr);
  EXPECT_NE(copy.narrow_location(), original.narrow_location());
  EXPECT_STREQ(copy.narrow_location(), "RASTER_Driver::begin_picture");
#endif

  // Assignment replaces everything, and the assigned-from object stays intact.
  VT_Error source(module_handle(), 103, kLocation, L"descriptor", kRevision);
  source.add_trace(L"VT_RASTER_Plotter_Definition::initMetaCaps");
  VT_Error other(nullptr, 100, L"raster", L"pCF", L"rev");
  other = source;
  EXPECT_EQ(other.message_id(), 103);
  EXPECT_EQ(other.location(), kLocation);
  ASSERT_NE(other.detail(), nullptr);
  EXPECT_NE(other.detail(), source.detail());
  EXPECT_STREQ(other.detail(), L"descriptor");
  EXPECT_EQ(other.trace_count(), 1);
  EXPECT_STREQ(source.detail(), L"descriptor");
}

TEST(VTExceptionTest, TraceStopsAt32Entries) {
  VT_Error e(nullptr, 100, kLocation, nullptr, kRevision);
  std::wstring names[VT_Exception::kTraceCapacity + 1];
  for (int i = 0; i <= VT_Exception::kTraceCapacity; ++i) {
    names[i] = L"site" + std::to_wstring(i);
    e.add_trace(names[i].c_str());
  }
  EXPECT_EQ(e.trace_count(), 32);
  EXPECT_EQ(e.trace(31), names[31].c_str());
  EXPECT_EQ(e.trace(32), nullptr);
}

TEST(VTExceptionTest, CatchSiteAppendsAndRethrowsTheSameObject) {
  try {
    try {
      throw VT_Error(module_handle(), 100, kLocation, L"pMediaCaps", kRevision);
    } catch (VT_Exception& e) {
      e.add_trace(L"VT_RASTER_Plotter_Capabilities::VT_RASTER_Plotter_Capabilities");
      throw;
    }
  } catch (const VT_Error& e) {
    ASSERT_EQ(e.trace_count(), 1);
    EXPECT_STREQ(e.trace(0), L"VT_RASTER_Plotter_Capabilities::VT_RASTER_Plotter_Capabilities");
    EXPECT_STREQ(e.detail(), L"pMediaCaps");
    return;
  }
  FAIL() << "the exception was not caught as VT_Error";
}

#if ZERNA_HOST_VERSION < 14
TEST(VTExceptionTest, NarrowLocationIsInTheAnsiCodePage) {
  const VT_Error e(nullptr, 100, L"Caf\u00E9 \u20AC \u4E00", nullptr, kRevision);
  ASSERT_NE(e.narrow_location(), nullptr);
  EXPECT_STREQ(e.narrow_location(), "Caf\xE9 \x80 ?");
  const VT_Error no_location(nullptr, 100, nullptr, nullptr, kRevision);
  EXPECT_EQ(no_location.narrow_location(), nullptr);
}
#endif

TEST(VTExceptionTest, LongDetailIsKeptWholeOnlyFromVersion14) {
  const std::wstring long_detail(300, L'd');
  const VT_Error e(nullptr, 104, kLocation, long_detail.c_str(), kRevision);
  const VT_Error copy(e);
#if ZERNA_HOST_VERSION >= 14
  const std::size_t expected = 300;
#else
  const std::size_t expected = 259;
#endif
  EXPECT_EQ(std::wcslen(e.detail()), expected);
  EXPECT_EQ(std::wcslen(copy.detail()), expected);
  const std::wstring exactly_259(259, L'x');
  EXPECT_EQ(std::wcslen(VT_Error(nullptr, 104, kLocation, exactly_259.c_str(), kRevision).detail()), 259u);
}

}  // namespace
