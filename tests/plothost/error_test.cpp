// Errors end to end: a result code of the output module injected at each entry point, a short
// write inside the module's data, a full disk, a cancel, an output folder that cannot be written,
// and an error the plug-in raises while it builds its definition, each as plothost shows it; a plot
// that does not complete leaves the previous output as it was.
#include "plothost_test_support.h"

#include <functional>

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
  // The text of the host's error that plotting raises; fails the test when none is raised.
  std::string host_failure(const plothost::Plotter_Config& c, const std::string& text = kSheet,
                           const plothost::Plot_Options& options = {}) {
    try {
      plothost::plot(*plugin_, c, drawing(text), options);
    } catch (const plothost::Host_Error& e) {
      return e.what();
    }
    ADD_FAILURE() << "the plot raised no host error";
    return "";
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

// Whatever keeps the printer data from being whole, the output keeps its previous bytes, no partial
// file stays beside it, and the plot ends with a one-line reason. The device does not look at the
// results of TerminatePage and DestroyJob; the host finds what they left missing.
TEST_F(ErrorTest, APlotThatDidNotCompleteLeavesThePreviousOutputAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> arm;
    std::string port;
    int copies;
    const char* message;  // the start of the Host_Error's text; null: the plug-in raises its error
  };
  const auto module_fault = [](const char* setting) {
    return [setting] { ::setenv("ZERNA_OUTPUT_FAULT", setting, 1); };
  };
  const char* const kBroken = "the printer data does not decode (at byte ";
  const Case cases[] = {
      {"InitJob hands on half its block", module_fault("InitJob=short"), "FILE:", 1, kBroken},
      {"InitPage hands on half its block", module_fault("InitPage=short"), "FILE:", 1, kBroken},
      {"BandOut hands on half its block", module_fault("BandOut#5=short"), "FILE:", 1, kBroken},
      {"TerminatePage hands on half its block", module_fault("TerminatePage=short"), "FILE:", 1, kBroken},
      {"DestroyJob hands on half its block", module_fault("DestroyJob=short"), "USB001:", 1, kBroken},
      {"DestroyJob fails", module_fault("DestroyJob=-15"), "FILE:", 1, kBroken},
      {"DestroyJob fails on the printer port", module_fault("DestroyJob=-15"), "USB001:", 2, kBroken},
      {"InitJob fails", module_fault("InitJob=-10"), "FILE:", 1, nullptr},
      {"InitPage fails", module_fault("InitPage=-4"), "USB001:", 1, nullptr},
      {"BandOut fails", module_fault("BandOut#3=-15"), "FILE:", 1, nullptr},
      {"the disk is full",
       [] { zwin::fault::arm({zwin::fault::Op::write, 3, L"plot.prn", ERROR_DISK_FULL, -1}); }, "FILE:", 1,
       "the printer data did not reach "},
      {"the disk is full on the printer port",
       [] { zwin::fault::arm({zwin::fault::Op::write, 3, L"plot.prn", ERROR_DISK_FULL, -1}); }, "USB001:", 3,
       "the printer data did not reach "},
      {"a write comes up short", [] { zwin::fault::arm({zwin::fault::Op::write, 2, L"plot.prn", 0, 3}); }, "FILE:", 1,
       "the printer data did not reach "},
      {"the output cannot be replaced",
       [] { zwin::fault::arm({zwin::fault::Op::replace, 1, L"plot.prn", ERROR_ACCESS_DENIED, -1}); }, "FILE:", 1,
       "cannot put the plot in place of "},
      {"the printer port's file cannot be flushed",
       [] { zwin::fault::arm({zwin::fault::Op::flush, 1, L"plot.prn", ERROR_DISK_FULL, -1}); }, "USB001:", 1,
       "cannot put the plot in place of "},
      {"the copies spool cannot be had",
       [] { zwin::fault::arm({zwin::fault::Op::open, 1, L"zerna.cpy", ERROR_SHARING_VIOLATION, -1}); }, "USB001:", 2,
       "the printer data did not reach "},
  };
  const std::vector<uint8_t> previous = {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(output(), std::string(previous.begin(), previous.end()));
    zwin::fault::reset();
    c.arm();
    plothost::Plotter_Config cfg = config(c.port);
    cfg.copies = c.copies;
    try {
      plothost::plot(*plugin_, cfg, drawing(kSheet));
      ADD_FAILURE() << "the plot succeeded";
    } catch (const plothost::Host_Error& e) {
      const std::string what = e.what();
      EXPECT_TRUE(c.message) << "a host error instead of the plug-in's: " << what;
      if (c.message) {
        EXPECT_EQ(what.rfind(c.message, 0), 0u) << what;
      }
      EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
      EXPECT_NE(what.find("plot.prn is left as it was"), std::string::npos) << what;
    } catch (const plothost::Plugin_Error& e) {
      EXPECT_FALSE(c.message) << "the plug-in's error instead of the host's: " << e.report();
      EXPECT_EQ(e.details().message_id, 104);
    }
    ::unsetenv("ZERNA_OUTPUT_FAULT");
    EXPECT_EQ(read_bytes(output()), previous) << "the previous output, byte for byte";
    EXPECT_TRUE(temporary_files_of(output()).empty()) << "no partial file stays";
  }
  zwin::fault::reset();
  const auto summary = plothost::plot(*plugin_, config(), drawing(kSheet));
  EXPECT_EQ(summary.jobs, 1) << "the next plot goes through";
  EXPECT_EQ(read_bytes(output()).size(), static_cast<std::size_t>(summary.bytes));
}

// The reasons themselves: what broke, in the words of the layer that saw it.
TEST_F(ErrorTest, TheReasonNamesWhatWentWrong) {
  const std::string out = plothost::quoted_path(output());
  zwin::fault::arm({zwin::fault::Op::write, 2, L"plot.prn", ERROR_DISK_FULL, -1});
  EXPECT_EQ(host_failure(config()), "the printer data did not reach " + out + " whole: the disk is full; " + out +
                                        " is left as it was");

  zwin::fault::reset();
  zwin::fault::arm({zwin::fault::Op::open, 1, L"zerna.cpy", ERROR_SHARING_VIOLATION, -1});
  plothost::Plotter_Config cfg = config("USB001:");
  cfg.copies = 2;
  EXPECT_EQ(host_failure(cfg), "the printer data did not reach " + out + " whole: a copy could not be made from the " +
                                   "copies spool in " + plothost::quoted_path(folder_.path()) + "; " + out +
                                   " is left as it was");

  zwin::fault::reset();
  ::setenv("ZERNA_OUTPUT_FAULT", "DestroyJob=-15", 1);
  EXPECT_EQ(host_failure(config()).rfind("the printer data does not decode (at byte ", 0), 0u);
  ::unsetenv("ZERNA_OUTPUT_FAULT");

  plothost::Plot_Options options;
  options.cancel_before = [](int page) { return page == 2; };
  EXPECT_EQ(host_failure(config(), "zerna-drawing 1\npage\ndot 5 5 0xFF0000\npage\ndot 6 6\npage\n", options),
            "the plot was cancelled at page 2; " + out + " is left as it was");
}

// Every output name that can be written can be plotted into, up to the longest a file system
// takes: the temporary file's name is cut to fit. The same for a configuration plothost writes.
TEST_F(ErrorTest, AnOutputNameOfAnyValidLengthCanBePlottedInto) {
  for (const std::size_t length : {247, 250, 255}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".prn";
    plothost::Plotter_Config c = config();
    c.output = output(name);
    const fs::path config_file = folder_.path() / (std::string(length - 4, 'c') + ".cfg");
    plothost::write_config(c, config_file);
    EXPECT_EQ(plothost::read_config(config_file).output, c.output);
    const auto summary = plothost::plot(*plugin_, plothost::read_config(config_file), drawing(kSheet));
    EXPECT_EQ(summary.jobs, 1);
    EXPECT_EQ(read_bytes(output(name)).size(), static_cast<std::size_t>(summary.bytes));
    EXPECT_TRUE(temporary_files_of(output(name)).empty());
    fs::remove(output(name));
    fs::remove(config_file);
  }
}

// An output name that is a link: the plot replaces the file the link names and the link stays.
TEST_F(ErrorTest, AnOutputReachedThroughALinkReplacesTheFileItNames) {
  fs::create_directory(folder_.path() / "plots");
  write_text(folder_.path() / "plots" / "real.prn", "previous");
  fs::create_symlink(folder_.path() / "plots" / "real.prn", output());
  const auto summary = plothost::plot(*plugin_, config(), drawing(kSheet));
  EXPECT_TRUE(fs::is_symlink(output()));
  EXPECT_EQ(read_bytes(folder_.path() / "plots" / "real.prn").size(), static_cast<std::size_t>(summary.bytes));
  EXPECT_TRUE(temporary_files_of(folder_.path() / "plots" / "real.prn").empty());
}

TEST_F(ErrorTest, ShortWriteInsideTheModuleLeavesDataTheDecoderRefuses) {
  ::setenv("ZERNA_OUTPUT_FAULT", "BandOut#2=short", 1);
  try {
    plothost::plot(*plugin_, config(), drawing(kSheet));
    ADD_FAILURE() << "the broken data was taken";
  } catch (const plothost::Host_Error& e) {
    EXPECT_NE(std::string(e.what()).find("does not decode (at byte "), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(output())) << "nothing was there before, and nothing is now";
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

// A plug-in whose own description file is broken: the property library's error passes out of the
// definition's construction with its trace, and plothost shows it whole.
TEST_F(ErrorTest, ErrorOfTheDefinitionIsShownWithItsTrace) {
  const fs::path language = unload_plugin();
  write_text(language / (plugin_file_.stem().string() + ".DRC"), "DPIA_directory {\n  broken = \n}\n");
  load_plugin();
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
    EXPECT_NE(e.report().find("  trace:    VT_RASTER_Plotter_Definition::initMetaCaps"), std::string::npos)
        << e.report();
  }
}

}  // namespace
}  // namespace plothost_test
