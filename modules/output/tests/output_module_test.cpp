// The output module stand-in driven directly, as end_picture drives it: call order, the checks
// on every record and band, result codes, fault injection and the blocks written per call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include <zerna_test/temp_folder.h>

#include "modules/output/fault_setting.h"
#include <zerna_output/printer_stream_format.h>
#include "modules/output/tests/module_harness.h"

namespace {

using namespace module_harness;
namespace fmt = printer_stream_format;

// The tags of the blocks in a captured stream, in order ("?" where the framing breaks).
std::vector<std::string> block_tags(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> tags;
  std::size_t pos = 0;
  while (pos + fmt::kBlockHeaderSize <= bytes.size()) {
    uint32_t length;
    std::memcpy(&length, bytes.data() + pos + 4, 4);
    tags.emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), 4);
    pos += fmt::kBlockHeaderSize + length;
  }
  if (pos != bytes.size()) {
    tags.emplace_back("?");
  }
  return tags;
}

// Sets the fault variable for one test and clears it afterwards.
class Fault_Setting {
 public:
  explicit Fault_Setting(const char* value) { setenv(output_module::kFaultVariable, value, 1); }
  ~Fault_Setting() { unsetenv(output_module::kFaultVariable); }
};

class Output_Module_Test : public ::testing::Test {
 public:
  void SetUp() override {
    unsetenv(output_module::kFaultVariable);
    setenv(output_module::kRefusalLogVariable, log_file().c_str(), 1);
    g_capture = &capture;
  }
  void TearDown() override {
    if (job != nullptr) {
      module.DestroyJob(job);
    }
    g_capture = nullptr;
    unsetenv(output_module::kRefusalLogVariable);
  }

  std::string log_file() const { return (log_folder.path() / "refusals.log").string(); }
  // The refusals logged since the last call, one line each.
  std::vector<std::string> refusals() {
    std::vector<std::string> lines;
    if (FILE* log = std::fopen(log_file().c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, log) != nullptr) {
        lines.emplace_back(line, strcspn(line, "\n"));
      }
      std::fclose(log);
    }
    std::remove(log_file().c_str());
    return lines;
  }
  // The one refusal logged since the last look; fails the test when there is not exactly one.
  std::string refusal() {
    const std::vector<std::string> lines = refusals();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines.back();
  }

  int32_t init_job() { return module.InitJob(&job, &sample.info, &sample.paths); }
  void start_page() {
    ASSERT_EQ(init_job(), 0);
    ASSERT_EQ(module.InitPage(job, &sample.page), 0);
  }
  int32_t end_job() {
    const int32_t result = module.DestroyJob(job);
    job = nullptr;
    return result;
  }

  zerna_test::Temp_Folder log_folder;
  Output_Module module{ZERNA_OUTPUT_MODULE_PATH};
  Sample_Job sample;
  Capture capture;
  void* job = nullptr;
  std::vector<uint8_t> pixels = white_page(40, 5);
};

TEST_F(Output_Module_Test, ExportsTheSevenEntryPointsAndNothingElse) {
  std::FILE* nm = popen("nm -D --defined-only " ZERNA_OUTPUT_MODULE_PATH " 2>/dev/null", "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> functions;
  char line[512];
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    char type = 0;
    char name[400] = {};
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && (type == 'T' || type == 'W' || type == 'D')) {
      functions.insert(name);
    }
  }
  const int status = pclose(nm);
  if (functions.empty() && status != 0) {
    GTEST_SKIP() << "nm is not available";
  }
  const std::set<std::string> expected = {"BandOut",       "DestroyJob", "InitJob",        "InitPage",
                                          "ResetJob",      "TerminatePage", "TerminatePageEx"};
  EXPECT_EQ(functions, expected);
}

TEST_F(Output_Module_Test, AFivePageRowJobWritesOneBlockPerCallThroughTheCallback) {
  ASSERT_EQ(init_job(), 0);
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(module.InitPage(job, &sample.page), 0);
  ASSERT_EQ(send_page_rows(module, job, pixels, 40, 5), 0);  // bands of 2, 2, 1 rows
  ASSERT_EQ(module.TerminatePage(job), 0);
  void* const handle = job;
  ASSERT_EQ(end_job(), 0);

  const std::vector<std::string> expected = {"ZJOB", "ZPAG", "ZBND", "ZBND", "ZBND", "ZEOP", "ZEOJ"};
  EXPECT_EQ(block_tags(capture.bytes), expected);
  EXPECT_EQ(capture.writes.size(), expected.size()) << "one callback call per entry point call";
  for (void* context : capture.contexts) {
    EXPECT_EQ(context, handle) << "the callback's first argument is the job handle";
  }
}

TEST_F(Output_Module_Test, AWhiteRowIsCodedAsOneRun) {
  const int32_t width = 25920;  // ARCH E at 720 dpi
  const std::vector<uint8_t> white = white_page(width, 2);
  start_page();
  capture.bytes.clear();
  ASSERT_EQ(Band_Call(white, width, 0, 2).send(module, job), 0);
  // Block header, top, rows, width, then per row its length and one long run (op, count, pixel).
  EXPECT_EQ(capture.bytes.size(), 8u + 12u + 2u * (4u + 8u));
}

TEST_F(Output_Module_Test, CallsOutOfOrderAnswerProcedureViolation) {
  struct Case {
    const char* name;
    std::function<int32_t(Output_Module_Test&)> call;
    const char* reason;
  };
  const Case cases[] = {
      {"InitPage while a page is open", [](Output_Module_Test& t) { return t.module.InitPage(t.job, &t.sample.page); },
       "InitPage -2: InitPage while page 1 is open"},
      {"TerminatePage twice",
       [](Output_Module_Test& t) {
         t.module.TerminatePage(t.job);
         return t.module.TerminatePage(t.job);
       },
       "TerminatePage -2: TerminatePage with no page open"},
      {"BandOut after TerminatePage",
       [](Output_Module_Test& t) {
         t.module.TerminatePage(t.job);
         return Band_Call(t.pixels, 40, 0, 2).send(t.module, t.job);
       },
       "BandOut -2: BandOut with no page open"},
      {"BandOut after the one-row band",
       [](Output_Module_Test& t) {
         Band_Call(t.pixels, 40, 0, 1).send(t.module, t.job);
         return Band_Call(t.pixels, 40, 1, 2).send(t.module, t.job);
       },
       "BandOut -2: BandOut after the page's one-row band"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_page();
    EXPECT_EQ(c.call(*this), kOutputProcedureViolation);
    EXPECT_EQ(refusal(), c.reason);
    end_job();
    refusals();
  }

  ASSERT_EQ(init_job(), 0);
  EXPECT_EQ(Band_Call(pixels, 40, 0, 2).send(module, job), kOutputProcedureViolation) << "BandOut before InitPage";
  EXPECT_EQ(module.TerminatePage(job), kOutputProcedureViolation) << "TerminatePage before InitPage";
  const std::vector<std::string> expected = {"BandOut -2: BandOut with no page open",
                                             "TerminatePage -2: TerminatePage with no page open"};
  EXPECT_EQ(refusals(), expected);
}

TEST_F(Output_Module_Test, DestroyJobWithAnOpenPageEndsItAnswersViolationAndReleasesTheJob) {
  start_page();
  void* const handle = job;
  EXPECT_EQ(end_job(), kOutputProcedureViolation);
  EXPECT_EQ(refusal(), "DestroyJob -2: DestroyJob with page 1 open (the page was ended)");
  const std::vector<std::string> expected = {"ZJOB", "ZPAG", "ZEOP", "ZEOJ"};
  EXPECT_EQ(block_tags(capture.bytes), expected);
  EXPECT_EQ(module.DestroyJob(handle), kOutputBadHandle);
  EXPECT_NE(refusal().find("DestroyJob -5: the handle "), std::string::npos);
}

// DestroyJob releases its job whatever happens to the job's last block: a callback that refuses
// it must not leave a job behind that takes further calls.
TEST_F(Output_Module_Test, DestroyJobReleasesTheJobWhenTheCallbackRefusesItsBlock) {
  for (const bool pageOpen : {false, true}) {
    SCOPED_TRACE(pageOpen ? "page open" : "page ended");
    start_page();
    if (!pageOpen) {
      ASSERT_EQ(module.TerminatePage(job), 0);
    }
    void* const handle = job;
    capture.answer = 0;
    EXPECT_EQ(end_job(), kOutputSpoolerError);
    capture.answer = 1;
    EXPECT_EQ(refusal(), "DestroyJob -15: the data-write callback answered 0, not 1");
    EXPECT_EQ(module.InitPage(handle, &sample.page), kOutputBadHandle) << "the job is gone";
    EXPECT_EQ(module.DestroyJob(handle), kOutputBadHandle);
    refusals();
  }
}

TEST_F(Output_Module_Test, HandlesThatAreNoLiveJobAnswerIncorrectHandle) {
  ASSERT_EQ(init_job(), 0);
  void* const destroyed = job;
  end_job();
  int unrelated = 0;
  const Band_Call band(pixels, 40, 0, 2);
  for (void* handle : {static_cast<void*>(nullptr), destroyed, static_cast<void*>(&unrelated)}) {
    SCOPED_TRACE(handle == nullptr ? "null" : handle == destroyed ? "destroyed job" : "unrelated address");
    EXPECT_EQ(module.InitPage(handle, &sample.page), kOutputBadHandle);
    EXPECT_EQ(band.send(module, handle), kOutputBadHandle);
    EXPECT_EQ(module.TerminatePage(handle), kOutputBadHandle);
    EXPECT_EQ(module.TerminatePageEx(handle), kOutputBadHandle);
    EXPECT_EQ(module.ResetJob(handle), kOutputBadHandle);
    EXPECT_EQ(module.DestroyJob(handle), kOutputBadHandle);
  }
}

TEST_F(Output_Module_Test, JobRecordsThatFailTheirChecksAreRefusedWithoutAJob) {
  struct Case {
    const char* name;
    std::function<void(Sample_Job&)> spoil;
    const char* reason;
  };
  static const char kLong63[] = "123456789012345678901234567890123456789012345678901234567890123";
  static std::string path1024(1024, 'p');
  const Case cases[] = {
      {"job lead code 7", [](Sample_Job& s) { s.info.leadCode = 7; }, "the job info leads with 7, not 8"},
      {"no adjustment", [](Sample_Job& s) { s.info.adjustment = nullptr; }, "no adjustment record"},
      {"adjustment lead code 8", [](Sample_Job& s) { s.adjustment.leadCode = 8; },
       "the adjustment record leads with 8, not 3"},
      {"no header", [](Sample_Job& s) { s.info.header = nullptr; }, "no job header"},
      {"header lead code 0", [](Sample_Job& s) { s.header.leadCode = 0; }, "the job header leads with 0, not 3"},
      {"no module path", [](Sample_Job& s) { s.info.modulePath = nullptr; }, "no module path"},
      {"module path of 1024 bytes", [](Sample_Job& s) { s.info.modulePath = path1024.c_str(); },
       "the module path does not end within 1023 bytes"},
      {"user name length wrong", [](Sample_Job& s) { s.header.userNameLength = 3; },
       "the user name is 7 bytes long, its stated length is 3"},
      {"user name of 63 bytes",
       [](Sample_Job& s) { Sample_Job::set_text(s.header.userName, s.header.userNameLength, kLong63); },
       "the user name does not end within 62 bytes"},
      {"no document name", [](Sample_Job& s) { s.header.documentName = nullptr; }, "no document name"},
      {"computer name of 33 bytes",
       [](Sample_Job& s) { Sample_Job::set_text(s.header.computerName, s.header.computerNameLength, kLong63 + 30); },
       "the computer name does not end within 32 bytes"},
      {"negative driver name length", [](Sample_Job& s) { s.header.driverNameLength = -1; },
       "the driver name is 14 bytes long, its stated length is -1"},
      {"system version of 32 bytes",
       [](Sample_Job& s) { Sample_Job::set_text(s.header.systemVersion, s.header.systemVersionLength, kLong63 + 31); },
       "the system version does not end within 31 bytes"},
      {"no auxiliary module path", [](Sample_Job& s) { s.paths.lpnModule = nullptr; },
       "no second auxiliary module path"},
      {"no colour module list", [](Sample_Job& s) { s.paths.colorModules = nullptr; }, "no colour module list"},
      {"colour module list not ended by null", [](Sample_Job& s) { s.colorModules[1] = "x"; },
       "the colour module list does not end with a null second pointer"},
      {"no data-write callback", [](Sample_Job& s) { s.paths.writeData = nullptr; }, "no data-write callback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sample_Job spoiled;
    c.spoil(spoiled);
    job = reinterpret_cast<void*>(1);
    EXPECT_EQ(module.InitJob(&job, &spoiled.info, &spoiled.paths), kOutputUnidentified);
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(refusal(), std::string("InitJob -10: ") + c.reason);
  }
  EXPECT_EQ(module.InitJob(nullptr, &sample.info, &sample.paths), kOutputUnidentified) << "no handle address";
  EXPECT_EQ(module.InitJob(&job, nullptr, &sample.paths), kOutputUnidentified) << "no job info";
  EXPECT_EQ(module.InitJob(&job, &sample.info, nullptr), kOutputUnidentified) << "no module paths";
  const std::vector<std::string> expected = {"InitJob -10: no address for the job handle", "InitJob -10: no job info",
                                             "InitJob -10: no module paths"};
  EXPECT_EQ(refusals(), expected);
  EXPECT_TRUE(capture.bytes.empty());
}

TEST_F(Output_Module_Test, APageRecordThatFailsItsChecksLeavesTheJobWithoutAPage) {
  ASSERT_EQ(init_job(), 0);
  EXPECT_EQ(module.InitPage(job, nullptr), kOutputUnidentified);
  Raster_Page_Info page = sample.page;
  page.leadCode = 8;
  EXPECT_EQ(module.InitPage(job, &page), kOutputUnidentified);
  const std::vector<std::string> expected = {"InitPage -10: no page record",
                                             "InitPage -10: the page record leads with 8, not 3"};
  EXPECT_EQ(refusals(), expected);
  EXPECT_EQ(module.InitPage(job, &sample.page), 0) << "the job is still ready for its page";
}

TEST_F(Output_Module_Test, BandsThatFailTheirChecksAreRefusedAndTheNextGoodBandIsTaken) {
  struct Case {
    const char* name;
    std::function<void(Band_Call&)> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"three rows", [](Band_Call& b) { b.info.rows = 3; b.rect.bottom = 3; }, "a band of 3 rows (1 or 2)"},
      {"no rows", [](Band_Call& b) { b.info.rows = 0; b.rect.bottom = 0; }, "a band of 0 rows (1 or 2)"},
      {"width 0", [](Band_Call& b) { b.info.width = 0; b.rect.right = 0; b.data.bytesPerRow = 0; },
       "a band 0 pixels wide (1 to 65536)"},
      {"width above the limit",
       [](Band_Call& b) { b.info.width = 65537; b.rect.right = 65537; b.data.bytesPerRow = 65537 * 4; },
       "a band 65537 pixels wide (1 to 65536)"},
      {"bytes per row not width x 4", [](Band_Call& b) { b.data.bytesPerRow = 40 * 3; },
       "120 bytes per row, not 4 x 40 pixels"},
      {"no row address", [](Band_Call& b) { b.data.rows = nullptr; }, "no row address"},
      {"band info leading bytes not zero", [](Band_Call& b) { b.info.reserved0[5] = 1; },
       "the band info's first 8 bytes are not zero"},
      {"rectangle left not 0", [](Band_Call& b) { b.rect.left = 1; },
       "the band rectangle (1, 0, 40, 2) is not (0, 0, 40, 2)"},
      {"rectangle right not the width", [](Band_Call& b) { b.rect.right = 39; },
       "the band rectangle (0, 0, 39, 2) is not (0, 0, 40, 2)"},
      {"rectangle top skips a row", [](Band_Call& b) { b.rect.top = 1; b.rect.bottom = 3; },
       "the band rectangle (0, 1, 40, 3) is not (0, 0, 40, 2)"},
      {"rectangle bottom not top + rows", [](Band_Call& b) { b.rect.bottom = 1; },
       "the band rectangle (0, 0, 40, 1) is not (0, 0, 40, 2)"},
      {"trailer not zero", [](Band_Call& b) { b.trailer[11] = 1; }, "the trailer's bytes are not zero"},
  };
  start_page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Band_Call band(pixels, 40, 0, 2);
    c.spoil(band);
    EXPECT_EQ(band.send(module, job), kOutputUnidentified);
    EXPECT_EQ(refusal(), std::string("BandOut -10: ") + c.reason);
  }
  const Band_Call good(pixels, 40, 0, 2);
  int marker = 0;
  EXPECT_EQ(module.BandOut(job, &good.info, &good.data, &marker, &good.rect, good.trailer), kOutputUnidentified)
      << "fourth argument not null";
  EXPECT_EQ(module.BandOut(job, &good.info, &good.data, nullptr, &good.rect, nullptr), kOutputUnidentified)
      << "no trailer";

  std::vector<uint8_t> padded = pixels;
  padded[4 * 7 + 3] = 1;
  EXPECT_EQ(Band_Call(padded, 40, 0, 2).send(module, job), kOutputUnidentified) << "a pixel's fourth byte not 0";
  const std::vector<std::string> expected = {"BandOut -10: the fourth argument is not null", "BandOut -10: no trailer",
                                             "BandOut -10: a pixel's fourth byte in row 0 of the band is not 0"};
  EXPECT_EQ(refusals(), expected);

  EXPECT_EQ(good.send(module, job), 0);
  const std::vector<uint8_t> wider = white_page(41, 5);
  EXPECT_EQ(Band_Call(wider, 41, 2, 2).send(module, job), kOutputUnidentified) << "width changes within the page";
  EXPECT_EQ(refusal(), "BandOut -10: a band 41 pixels wide on a page of 40");
  EXPECT_EQ(Band_Call(pixels, 40, 2, 2).send(module, job), 0);
  EXPECT_TRUE(refusals().empty()) << "calls that pass their checks log nothing";
}

TEST_F(Output_Module_Test, ACallbackThatDoesNotAnswerOneGivesSpoolerError) {
  ASSERT_EQ(init_job(), 0);
  capture.answer = 0;
  EXPECT_EQ(module.InitPage(job, &sample.page), kOutputSpoolerError);
  capture.answer = 1;
  EXPECT_EQ(end_job(), kOutputProcedureViolation) << "the page had begun";

  capture.answer = 0;
  EXPECT_EQ(init_job(), kOutputSpoolerError);
  EXPECT_EQ(job, nullptr) << "no job when its block could not be written";
}

// A callback that calls back into the module for the job whose output it is receiving.
Output_Module* g_reentrant_module = nullptr;
int32_t g_reentrant_result = 0;
extern "C" int32_t reentrant_write(void* context, const void*, uint32_t) {
  g_reentrant_result = g_reentrant_module->DestroyJob(context);
  return 1;
}

TEST_F(Output_Module_Test, ACallbackCallingBackForItsJobIsOutOfOrder) {
  sample.paths.writeData = reentrant_write;
  g_reentrant_module = &module;
  ASSERT_EQ(init_job(), 0);
  EXPECT_EQ(g_reentrant_result, kOutputProcedureViolation);
  EXPECT_EQ(module.InitPage(job, &sample.page), 0) << "the job survived";
  EXPECT_EQ(g_reentrant_result, kOutputProcedureViolation);
  EXPECT_EQ(end_job(), kOutputProcedureViolation) << "its page was open";
  g_reentrant_module = nullptr;
}

TEST_F(Output_Module_Test, ResetJobAndTerminatePageExEndTheOpenPage) {
  start_page();
  EXPECT_EQ(module.TerminatePageEx(job), 0);
  EXPECT_EQ(module.InitPage(job, &sample.page), 0);
  EXPECT_EQ(module.ResetJob(job), 0);
  EXPECT_EQ(module.ResetJob(job), 0) << "nothing to end";
  EXPECT_EQ(end_job(), 0);
  const std::vector<std::string> expected = {"ZJOB", "ZPAG", "ZEOP", "ZPAG", "ZEOP", "ZEOJ"};
  EXPECT_EQ(block_tags(capture.bytes), expected);
}

// ---- Fault injection ---------------------------------------------------------------------------

TEST_F(Output_Module_Test, AnInjectedResultCodeIsAnsweredByTheChosenCallWithoutOutput) {
  struct Case {
    const char* setting;
    int32_t initJob, initPage, band1, band2, band3, terminatePage, destroyJob;
  };
  const Case cases[] = {
      {"InitJob=-15", -15, 0, 0, 0, 0, 0, 0},
      {"InitPage=-4", 0, -4, 0, 0, 0, 0, 0},
      {"BandOut#2=-10", 0, 0, 0, -10, 0, 0, 0},
      {"BandOut#3=-3", 0, 0, 0, 0, -3, 0, 0},
      {"TerminatePage=-2", 0, 0, 0, 0, 0, -2, 0},
      {"DestroyJob#1=-5", 0, 0, 0, 0, 0, 0, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Fault_Setting fault(c.setting);
    capture.bytes.clear();
    ASSERT_EQ(init_job(), c.initJob);
    if (c.initJob != 0) {
      EXPECT_EQ(job, nullptr);
      EXPECT_TRUE(capture.bytes.empty());
      continue;
    }
    const std::size_t before = capture.bytes.size();
    EXPECT_EQ(module.InitPage(job, &sample.page), c.initPage);
    if (c.initPage != 0) {
      EXPECT_EQ(capture.bytes.size(), before);
      end_job();
      continue;
    }
    const int32_t expected[] = {c.band1, c.band2, c.band3};
    for (int32_t i = 0; i < 3; ++i) {
      const std::size_t written = capture.bytes.size();
      EXPECT_EQ(Band_Call(pixels, 40, 2 * i, i < 2 ? 2 : 1).send(module, job),
                expected[i])
          << "band " << i + 1;
      if (expected[i] != 0) {
        EXPECT_EQ(capture.bytes.size(), written);
        break;
      }
    }
    if (c.band2 != 0 || c.band3 != 0) {
      end_job();
      continue;
    }
    EXPECT_EQ(module.TerminatePage(job), c.terminatePage);
    if (c.terminatePage != 0) {
      EXPECT_EQ(module.TerminatePage(job), 0) << "the page stayed open";
    }
    void* const handle = job;
    EXPECT_EQ(end_job(), c.destroyJob);
    EXPECT_EQ(module.DestroyJob(handle), kOutputBadHandle) << "the job is gone either way";
  }
}

TEST_F(Output_Module_Test, ABandRefusedForItsPixelsIsNotCountedByTheFaultSetting) {
  Fault_Setting fault("BandOut#2=-15");
  start_page();
  ASSERT_EQ(Band_Call(pixels, 40, 0, 2).send(module, job), 0);
  std::vector<uint8_t> padded = pixels;
  padded[4 * (3 * 40 + 5) + 3] = 1;  // second row of the band
  const std::size_t before = capture.bytes.size();
  EXPECT_EQ(Band_Call(padded, 40, 2, 2).send(module, job), kOutputUnidentified) << "a pixel's fourth byte not 0";
  EXPECT_EQ(Band_Call(pixels, 40, 2, 2).send(module, job), -15) << "the second band that passed its checks";
  EXPECT_EQ(capture.bytes.size(), before) << "neither wrote anything";
  EXPECT_EQ(Band_Call(pixels, 40, 2, 2).send(module, job), 0);
  EXPECT_EQ(module.TerminatePage(job), 0);
  EXPECT_EQ(end_job(), 0);
  const std::vector<std::string> expected = {"ZJOB", "ZPAG", "ZBND", "ZBND", "ZEOP", "ZEOJ"};
  EXPECT_EQ(block_tags(capture.bytes), expected);
}

TEST_F(Output_Module_Test, AShortWriteHandsTheCallbackPartOfTheBlockAndAnswersSuccess) {
  Fault_Setting fault("BandOut#2=short");
  start_page();
  ASSERT_EQ(Band_Call(pixels, 40, 0, 2).send(module, job), 0);
  const std::size_t before = capture.bytes.size();
  ASSERT_EQ(Band_Call(pixels, 40, 2, 2).send(module, job), 0);
  uint32_t length;
  std::memcpy(&length, capture.bytes.data() + before + 4, 4);
  EXPECT_LT(capture.bytes.size() - before, fmt::kBlockHeaderSize + length);
  EXPECT_EQ(block_tags(capture.bytes).back(), "?") << "the stream no longer frames";
}

TEST_F(Output_Module_Test, AMalformedSettingIsIgnored) {
  Fault_Setting fault("BandOut#0=-4");
  start_page();
  EXPECT_EQ(Band_Call(pixels, 40, 0, 2).send(module, job), 0);
}

TEST(Fault_Setting_Parse, ReadsCallOccurrenceAndResult) {
  using output_module::Entry_Point;
  struct Case {
    const char* text;
    bool valid;
    Entry_Point entry;
    uint32_t occurrence;
    bool shortWrite;
    int32_t result;
  };
  const Case cases[] = {
      {"InitJob=-15", true, Entry_Point::InitJob, 1, false, -15},
      {"BandOut#17=-4", true, Entry_Point::BandOut, 17, false, -4},
      {"TerminatePage=short", true, Entry_Point::TerminatePage, 1, true, 0},
      {"DestroyJob#2=3", true, Entry_Point::DestroyJob, 2, false, 3},
      {"", false, {}, 0, false, 0},
      {"BandOut", false, {}, 0, false, 0},
      {"BandOut=0", false, {}, 0, false, 0},
      {"BandOut=-4x", false, {}, 0, false, 0},
      {"BandOut#=-4", false, {}, 0, false, 0},
      {"BandOut#0=-4", false, {}, 0, false, 0},
      {"InitJob#2=-4", false, {}, 0, false, 0},
      {"bandout=-4", false, {}, 0, false, 0},
      {"ResetJob=-4", false, {}, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto fault = output_module::parse_fault(c.text);
    ASSERT_EQ(fault.has_value(), c.valid);
    if (fault) {
      EXPECT_EQ(fault->entry, c.entry);
      EXPECT_EQ(fault->occurrence, c.occurrence);
      EXPECT_EQ(fault->shortWrite, c.shortWrite);
      EXPECT_EQ(fault->result, c.result);
    }
  }
}

}  // namespace
