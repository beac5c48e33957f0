// Errors end to end: a result code of the output module injected at each entry point, a short
// write inside the module's data, an output folder that cannot be written, and an error the
// plug-in raises while it builds its definition, each as plothost shows it.
#include "plothost_test_support.h"

#include "host/plothost/host_error.h"
#include "host/plothost/plugin.h"

namespace plothost_test {
namespace {

constexpr const char* kSheet =
    "zerna-drawing 1\npage\ncolor 0xC81E1E\npolytriangle 10 10 60 10 10 60 60 60\n"
    "image 80 60 pattern rings 40 40 transparent\n";

class ErrorTest : public Plot_Test {
 protected:
  plothost::Plotter_Config config(const std::string& port = "FILE:") {
    Plot_Setup s;
    s.port = port;
    return make_config(s, output());
  }
  // The plug-in's error that plotting raises; fails the test when none is raised.
  std::optional<plothost::Plugin_Error> plot_error(const plothost::Plotter_Config& c) {
    try {
      plothost::plot(*plugin_, c, drawing(kSheet));
    } catch (const plothost::Plugin_Error& e) {
      return e;
    }
    ADD_FAILURE() << "the plot raised no error";
    return std::nullopt;
  }
};

TEST_F(ErrorTest, ModuleFailureAtAnEntryPointEndsThePlotWithItsText) {
  struct Case {
    const char* fault;
    const char* detail;
  };
  const Case cases[] = {
      {"InitJob=-10", "An error has occurred. The cause cannot be identified."},
      {"InitPage=-4", "Failed to write to memory."},
      {"BandOut=-2", "API Call Procedure Violation"},
      {"BandOut#3=-15", "Spooler Error"},
      {"BandOut#2=-5", "Incorrect handle used."},
      {"InitPage=-3", "Other Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ::setenv("ZERNA_OUTPUT_FAULT", c.fault, 1);
    const auto error = plot_error(config());
    ASSERT_TRUE(error);
    const auto& d = error->details();
    EXPECT_EQ(d.message_id, 104);
    EXPECT_FALSE(d.severe);
    EXPECT_EQ(d.message, "Image Engine File Writer DLL load failure") << "message 104 of the resource library";
    EXPECT_EQ(d.location, "RASTER_Driver::end_picture");
    EXPECT_EQ(d.detail, c.detail);
    const std::string report = error->report();
    EXPECT_NE(report.find("Error 104: Image Engine File Writer DLL load failure\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  location: RASTER_Driver::end_picture\n"), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("  detail:   ") + c.detail + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  revision: "), std::string::npos) << report;
  }
  // The device and the module recover: the next plot in the same process goes through.
  ::unsetenv("ZERNA_OUTPUT_FAULT");
  const auto summary = plothost::plot(*plugin_, config(), drawing(kSheet));
  EXPECT_EQ(summary.jobs, 1);
  EXPECT_GT(summary.bands, 0);
}

TEST_F(ErrorTest, ResultsOfTheEndOfPageAndJobAreNotLookedAt) {
  for (const char* fault : {"TerminatePage=-4", "DestroyJob=-15"}) {
    SCOPED_TRACE(fault);
    ::setenv("ZERNA_OUTPUT_FAULT", fault, 1);
    const auto summary = plothost::plot(*plugin_, config(), drawing(kSheet));
    EXPECT_EQ(summary.pages, 1);
    EXPECT_GT(summary.bytes, 0);
  }
}

TEST_F(ErrorTest, ShortWriteInsideTheModuleLeavesDataTheDecoderRefuses) {
  ::setenv("ZERNA_OUTPUT_FAULT", "BandOut#2=short", 1);
  const auto summary = plothost::plot(*plugin_, config(), drawing(kSheet));
  EXPECT_EQ(summary.bands, -1) << "the summary says the data does not decode";
  try {
    decode_file(output());
    ADD_FAILURE() << "the broken data decoded";
  } catch (const printer_stream::Stream_Error& e) {
    EXPECT_GT(e.offset(), 0u);
  }
}

TEST_F(ErrorTest, OutputThatCannotBeWrittenStopsThePage) {
  struct Case {
    const char* name;
    std::string port;
    fs::path output;
    bool arm_fault;
  };
  const Case cases[] = {
      {"file in a missing folder", "FILE:", folder_.path() / "missing" / "out.prn", false},
      {"printer data in a missing folder", "USB001:", folder_.path() / "missing" / "out.prn", false},
      {"file refused by the system", "FILE:", output(), true},
      {"printer data refused by the system", "USB001:", output(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zwin::fault::reset();
    if (c.arm_fault) zwin::fault::arm({zwin::fault::Op::open, 1, L"plot.prn", ERROR_ACCESS_DENIED, -1});
    plothost::Plotter_Config cfg = config(c.port);
    cfg.output = c.output;
    const auto error = plot_error(cfg);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->details().message_id, 104);
    EXPECT_EQ(error->details().location, "RASTER_Driver::end_picture");
    EXPECT_EQ(error->details().detail, "m_plotter_io");
    // The reason the plotter io (or plothost's printer port) gave its error handler comes along.
    ASSERT_EQ(error->details().notes.size(), c.port == "FILE:" ? 1u : 2u);
    EXPECT_NE(error->details().notes[0].find("cannot create "), std::string::npos) << error->details().notes[0];
    EXPECT_NE(error->report().find("  note:     "), std::string::npos);
  }
}

TEST_F(ErrorTest, WriteThatComesUpShortIsReportedOnceAndThePlotEnds) {
  zwin::fault::arm({zwin::fault::Op::write, 2, L"plot.prn", 0, 3});
  const auto summary = plothost::plot(*plugin_, config(), drawing(kSheet));
  EXPECT_EQ(summary.pages, 1);
  EXPECT_EQ(summary.write_failures, 1) << "the plot-status object hears of it once";
}

// A plug-in whose own description file is broken: the property library's error passes out of the
// definition's construction with its trace, and plothost shows it whole.
TEST_F(ErrorTest, ErrorOfTheDefinitionIsShownWithItsTrace) {
  const fs::path language = copy_plugin();
  write_text(language / (fs::path(ZERNA_TEST_PLUGIN).stem().string() + ".DRC"), "DPIA_directory {\n  broken = \n}\n");
  load_plugin_copy();
  try {
    plothost::Plotter plotter(*plugin_, "QZ46X86X-44");
    ADD_FAILURE() << "the definition was built";
  } catch (const plothost::Plugin_Error& e) {
    const auto& d = e.details();
    EXPECT_EQ(d.message_id, 22);
    EXPECT_EQ(d.message, "Property file is malformed");
    EXPECT_EQ(d.location, "PM_Object::load");
    EXPECT_NE(d.detail.find("line 2"), std::string::npos) << d.detail;
    ASSERT_FALSE(d.trace.empty());
    EXPECT_EQ(d.trace.front(), "VT_RASTER_Plotter_Definition::initMetaCaps");
    EXPECT_NE(e.report().find("  trace:    VT_RASTER_Plotter_Definition::initMetaCaps"), std::string::npos) << e.report();
  }
}

}  // namespace
}  // namespace plothost_test
