// The plotter io: printer data to the plot's output file or to the host's sink; open refusals
// and short writes, real and injected; a plot's file put in place whole or not at all.
#include <plotcfg/plotcfg.h>

#include <win/kernel.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

class PlotterIOTest : public PlotcfgTest {
 protected:
  void SetUp() override {
    PlotcfgTest::SetUp();
    zwin::fault::reset();
    m_definition.reset(new VT_Std_Plotter_Definition);
    m_handler.reset(new VT_Error_Handler);
  }
  void TearDown() override {
    m_definition.reset();
    m_handler.reset();
    zwin::fault::reset();
    PlotcfgTest::TearDown();
  }
  // Installs a shoebox with this output name (and sink, and plot-status object) into the definition.
  void set_output(const std::wstring& name, VT_Smart_Pointer<VT_Plotter_IO_Sink> sink = nullptr,
                  VT_Smart_Pointer<VT_Plot_Status> status = nullptr) {
    VT_Shoebox shoebox;
    shoebox.set_output_name(name.c_str());
    shoebox.set_output_sink(sink);
    if (status) {
      VT_Tessarc_Shoebox tessarc;
      tessarc.set_plot_status(status);
      shoebox.set_tessarc_shoebox(&tessarc);
    }
    m_definition->set_shoebox(&shoebox);
  }

  VT_Smart_Pointer<VT_Std_Plotter_Definition> m_definition;
  VT_Smart_Pointer<VT_Error_Handler> m_handler;
};

// The temporary files of an output that are there now: "<name>.<process>-<random>.partial".
std::vector<std::string> partials_of(const std::string& output) {
  const std::filesystem::path path(output);
  const std::string head = path.filename().string() + ".";
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(head) && name.ends_with(".partial") && name.find('-') != std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

std::string hex_pid() {
  char text[16];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(GetCurrentProcessId()));
  return text;
}

TEST_F(PlotterIOTest, WritesToTheOutputFileOfTheShoeboxOnceThePlotEnds) {
  TempFolder folder;
  const std::string path = folder.path() + "/plot.prn";
  set_output(zwin::windows_path(path));
  VT_Plotter_IO io(m_handler);
  io.bind(m_definition.get());
  EXPECT_TRUE(io.start_document(nullptr));
  ASSERT_TRUE(io.open());
  EXPECT_TRUE(io.is_file());
  EXPECT_EQ(io.write("ABC", 3), 3);
  EXPECT_EQ(io.write("DE", 2), 2);
  EXPECT_EQ(io.bytes_written(), 5);
  io.close();
  EXPECT_FALSE(io.is_open());
  EXPECT_FALSE(std::filesystem::exists(path)) << "the output appears only when the plot ends";
  ASSERT_EQ(partials_of(path).size(), 1u);
  const std::string partial = partials_of(path)[0];
  EXPECT_EQ(read_file(partial), "ABCDE") << "the plot so far, beside the output";

  // A further page of the same binding is added; a new binding ends the plot and starts anew.
  ASSERT_TRUE(io.open());
  EXPECT_EQ(io.write("FG", 2), 2);
  io.close();
  io.close();  // harmless
  io.bind(m_definition.get());
  EXPECT_EQ(read_file(path), "ABCDEFG");
  EXPECT_FALSE(std::filesystem::exists(partial));
  ASSERT_TRUE(io.open());
  EXPECT_EQ(io.write("Z", 1), 1);
  io.close();
  EXPECT_EQ(read_file(path), "ABCDEFG") << "the previous plot until the new one ends";
  io.bind(nullptr);
  EXPECT_EQ(read_file(path), "Z");
  EXPECT_EQ(io.document_count(), 1);
  EXPECT_EQ(io.open_count(), 3);
  EXPECT_EQ(m_handler->record_count(), 0u);
}

// How a plot ends decides what the output holds: the whole new plot, or the previous file byte for
// byte with no partial file left beside it.
TEST_F(PlotterIOTest, APlotThatDidNotCompleteLeavesThePreviousOutput) {
  struct Case {
    const char* name;
    std::function<void(VT_Plotter_IO&, VT_Plot_Status&)> during;
    bool with_status;
    bool replaced;
    const char* warning;  // what the error handler hears (empty: nothing)
  };
  const Case cases[] = {
      {"complete", [](VT_Plotter_IO&, VT_Plot_Status&) {}, true, true, ""},
      {"complete, no plot-status object", [](VT_Plotter_IO&, VT_Plot_Status&) {}, false, true, ""},
      {"cancelled", [](VT_Plotter_IO&, VT_Plot_Status& s) { s.set_cancelled(true); }, true, false, ""},
      {"the host counted a failed write",
       [](VT_Plotter_IO&, VT_Plot_Status& s) { s.status(VT_Plot_Status::Write_Failed); }, true, false, ""},
      {"the disk is full",
       [](VT_Plotter_IO& io, VT_Plot_Status&) {
         zwin::fault::arm({zwin::fault::Op::write, 1, L"plot.prn", 0, -1});
         EXPECT_EQ(io.write("more", 4), 0);
       },
       false, false, "cannot write *: the disk is full"},
      {"a write came up short",
       [](VT_Plotter_IO& io, VT_Plot_Status&) {
         vt_fault::short_plotter_io_write(1, 2);
         EXPECT_EQ(io.write("more", 4), 2);
       },
       false, false, "cannot write *: a write came up short"},
      {"the last flush finds the disk full",
       [](VT_Plotter_IO&, VT_Plot_Status&) {
         zwin::fault::arm({zwin::fault::Op::flush, 1, L"plot.prn", ERROR_DISK_FULL, -1});
       },
       true, false, "cannot put the plot in place of *: the disk is full"},
      {"the rename is refused",
       [](VT_Plotter_IO&, VT_Plot_Status&) { zwin::fault::arm({zwin::fault::Op::replace, 1, L"plot.prn"}); }, true,
       false, "cannot put the plot in place of *: access is denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.path() + "/plot.prn";
    std::ofstream(path) << "previous";
    VT_Smart_Pointer<VT_Plot_Status> status(new VT_Plot_Status);
    set_output(zwin::windows_path(path), nullptr, c.with_status ? status : nullptr);
    m_handler->clear_records();
    {
      VT_Plotter_IO io(m_handler);
      io.bind(m_definition.get());
      ASSERT_TRUE(io.open());
      EXPECT_EQ(io.write("new plot", 8), 8);
      c.during(io, *status);
      io.close();
    }
    EXPECT_EQ(read_file(path), c.replaced ? "new plot" : "previous");
    EXPECT_TRUE(partials_of(path).empty()) << "no partial file stays";
    if (c.with_status && *c.warning) {
      EXPECT_EQ(status->write_failures(), 1) << "the host hears of it";
    }
    if (*c.warning) {
      ASSERT_EQ(m_handler->record_count(), 1u);
      const std::string warning = narrow(m_handler->record(0).detail.c_str());
      const std::string pattern(c.warning);
      const std::size_t star = pattern.find('*');
      EXPECT_EQ(warning.rfind("VT_Plotter_IO: " + pattern.substr(0, star), 0), 0u) << warning;
      EXPECT_NE(warning.find(pattern.substr(star + 1)), std::string::npos) << warning;
    } else {
      EXPECT_EQ(m_handler->record_count(), 0u);
    }
    zwin::fault::reset();
  }
}

// An output the finished plot cannot replace (here a folder of that name): the plot-status object
// hears of a failed write and the error handler why.
TEST_F(PlotterIOTest, AnOutputThatCannotBeReplacedIsReported) {
  TempFolder folder;
  const std::string path = folder.path() + "/taken";
  std::filesystem::create_directory(path);
  VT_Smart_Pointer<VT_Plot_Status> status(new VT_Plot_Status);
  set_output(zwin::windows_path(path), nullptr, status);
  {
    VT_Plotter_IO io(m_handler);
    io.bind(m_definition.get());
    ASSERT_TRUE(io.open());
    EXPECT_EQ(io.write("data", 4), 4);
  }
  EXPECT_EQ(status->write_failures(), 1);
  ASSERT_EQ(m_handler->record_count(), 1u);
  EXPECT_NE(narrow(m_handler->record(0).detail.c_str()).find("cannot put the plot in place of"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(partials_of(path).empty());
}

// Two plots into one output each write a temporary file of their own and put it in place whole:
// the output is the plot that ended last. No file or link at another name is ever opened: not the
// documented "<output>.partial", not links planted at the names a plot tries (known here: the test
// hands out the random bytes); temporary files of plots whose process ended are removed, those of
// running processes stay.
TEST_F(PlotterIOTest, EveryPlotWritesAFileOfItsOwn) {
  TempFolder folder;
  const std::string path = folder.path() + "/plot.prn";
  const std::string victim = folder.path() + "/victim";
  std::ofstream(victim) << "precious";
  std::ofstream(path + ".partial") << "left by a plot of an earlier version";
  std::filesystem::create_symlink(victim, path + "." + hex_pid() + "-0101010101010101.partial");
  std::filesystem::create_hard_link(victim, path + "." + hex_pid() + "-0202020202020202.partial");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  char ended[64];
  std::snprintf(ended, sizeof ended, ".%lx-0123456789abcdef.partial", static_cast<unsigned long>(child));
  std::ofstream(path + ended) << "left by a killed plot";
  std::ofstream(path + ".1-0123456789abcdef.partial") << "a running process's";
  zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x01));
  zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x02));

  set_output(zwin::windows_path(path));
  VT_Plotter_IO first(m_handler), second(m_handler);
  first.bind(m_definition.get());
  second.bind(m_definition.get());
  ASSERT_TRUE(first.open());
  EXPECT_EQ(first.write("first", 5), 5);
  first.close();
  ASSERT_TRUE(second.open());
  EXPECT_EQ(second.write("second", 6), 6);
  second.close();
  EXPECT_EQ(partials_of(path).size(), 5u) << "both plots' files, the two planted ones, and the running process's";
  first.bind(nullptr);
  EXPECT_EQ(read_file(path), "first");
  second.bind(nullptr);
  EXPECT_EQ(read_file(path), "second");
  EXPECT_EQ(m_handler->record_count(), 0u);
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_EQ(read_file(path + ".partial"), "left by a plot of an earlier version");
  EXPECT_FALSE(std::filesystem::exists(path + ended));
  EXPECT_TRUE(std::filesystem::exists(path + ".1-0123456789abcdef.partial"));
}

// Every name that can be written can be plotted into: the temporary file's name is cut to fit.
TEST_F(PlotterIOTest, AnOutputNameOfAnyValidLengthCanBeWritten) {
  TempFolder folder;
  const std::string accented = [] {
    std::string text;
    for (int i = 0; i < 127; ++i) text += "\xC3\xA9";  // 254 bytes of "e" with an accent
    return text + "x";
  }();
  for (const std::string& name : {std::string(255, 'n'), std::string(247, 'n'), accented}) {
    SCOPED_TRACE(name.size());
    const std::string path = folder.path() + "/" + name;
    set_output(zwin::windows_path(path));
    VT_Plotter_IO io(m_handler);
    io.bind(m_definition.get());
    ASSERT_TRUE(io.open()) << narrow(m_handler->record_count() ? m_handler->record(0).detail.c_str() : L"");
    EXPECT_EQ(io.write("plot", 4), 4);
    io.close();
    io.bind(nullptr);
    EXPECT_EQ(read_file(path), "plot");
    std::filesystem::remove(path);
  }
}

// The names of temporary files: made and read back, the process id found only in names of the form.
TEST(TemporaryFileName, MadeAndReadBack) {
  const wchar_t* const targets[] = {L"plot.prn", L"zernaQZ46X86X.px_", L"", L"n\u00e9e.prn"};
  for (const wchar_t* target : targets) {
    const VT_String name = vt_temporary_file_name(target, L"partial");
    EXPECT_EQ(vt_temporary_file_owner(name, target, L"partial"), GetCurrentProcessId()) << narrow(name.c_str());
    EXPECT_EQ(vt_temporary_file_owner(name, target, L"tmp"), 0u);
    EXPECT_NE(vt_temporary_file_name(target, L"partial"), name) << "never the same name twice";
  }
  const struct {
    const wchar_t* name;
    DWORD owner;
  } names[] = {
      {L"plot.prn.1f-0123456789abcdef.partial", 0x1f},
      {L"plot.prn.ffffffff-0123456789abcdef.partial", 0xffffffffu},
      {L"plot.prn.partial", 0},
      {L"plot.prn.1f-0123456789abcde.partial", 0},
      {L"plot.prn.1f-0123456789ABCDEF.partial", 0},
      {L"plot.prn.100000000-0123456789abcdef.partial", 0},
      {L"plot.prn.-0123456789abcdef.partial", 0},
      {L"plot.prx.1f-0123456789abcdef.partial", 0},
      {L"plot.prn.1f-0123456789abcdef.tmp", 0},
  };
  for (const auto& n : names)
    EXPECT_EQ(vt_temporary_file_owner(n.name, L"plot.prn", L"partial"), n.owner) << narrow(n.name);
  // A long name is cut where a character starts so that the whole fits 255 bytes (each U+00E9 is two).
  const std::wstring long_name(300, L'\u00e9');
  const std::wstring made = vt_temporary_file_name(long_name.c_str(), L"partial").c_str();
  const std::size_t accents = made.find_first_not_of(L'\u00e9');
  const std::size_t bytes = 2 * accents + (made.size() - accents);
  EXPECT_LE(bytes, 255u);
  EXPECT_GE(bytes, 254u - 8u) << "no more is cut than needed";
  EXPECT_EQ(vt_temporary_file_owner(made.c_str(), long_name.c_str(), L"partial"), GetCurrentProcessId());
}

// An interrupted process removes the temporary files of its unfinished plots (only those).
TEST_F(PlotterIOTest, AnInterruptedProcessRemovesItsUnfinishedFiles) {
  TempFolder folder;
  const std::string path = folder.path() + "/plot.prn";
  std::ofstream(path) << "previous";
  set_output(zwin::windows_path(path));
  VT_Plotter_IO io(m_handler);
  io.bind(m_definition.get());
  ASSERT_TRUE(io.open());
  EXPECT_EQ(io.write("unfinished", 10), 10);
  ASSERT_EQ(partials_of(path).size(), 1u);
  vt_remove_unfinished_outputs();
  EXPECT_TRUE(partials_of(path).empty());
  EXPECT_EQ(read_file(path), "previous");
  io.bind(nullptr);
}

TEST_F(PlotterIOTest, SinkTakesTheDataEvenWhenAFileIsNamed) {
  TempFolder folder;
  const std::string path = folder.path() + "/unused.prn";
  auto* sink = new VT_Memory_Sink;
  set_output(zwin::windows_path(path), VT_Smart_Pointer<VT_Plotter_IO_Sink>(sink));
  VT_Plotter_IO io;
  io.bind(m_definition.get());
  ASSERT_TRUE(io.open());
  EXPECT_FALSE(io.is_file());
  EXPECT_EQ(io.write("\x1b" "E", 2), 2);
  io.close();
  EXPECT_EQ(std::string(sink->data().begin(), sink->data().end()), "\x1b" "E");
  EXPECT_EQ(sink->open_count(), 1);
  EXPECT_EQ(sink->close_count(), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PlotterIOTest, OpenRefusals) {
  TempFolder folder;
  struct Row {
    const char* name;
    std::wstring output;
    bool bind;
  };
  const Row rows[] = {
      {"not bound", L"", false},
      {"no output name and no sink", L"", true},
      {"a folder, no file part", zwin::windows_path(folder.path()) + L"\\", true},
      {"a drive only", L"Z:", true},
      {"a missing folder", zwin::windows_path(folder.path()) + L"\\missing\\plot.prn", true},
  };
  for (const Row& row : rows) {
    set_output(row.output);
    VT_Plotter_IO io(m_handler);
    if (row.bind) io.bind(m_definition.get());
    const std::size_t reports = m_handler->record_count();
    EXPECT_FALSE(io.open()) << row.name;
    EXPECT_FALSE(io.is_open()) << row.name;
    EXPECT_EQ(io.write("x", 1), 0) << row.name << ": a write while not open writes nothing";
    EXPECT_EQ(m_handler->record_count(), reports + 1) << row.name << ": the refusal is reported";
  }
}

TEST_F(PlotterIOTest, InjectedOpenFailureAndShortWrite) {
  auto* sink = new VT_Memory_Sink;
  set_output(L"", VT_Smart_Pointer<VT_Plotter_IO_Sink>(sink));
  VT_Plotter_IO io;
  io.bind(m_definition.get());
  vt_fault::fail_plotter_io_open(2);
  EXPECT_TRUE(io.open());
  EXPECT_FALSE(io.open()) << "the second open fails";
  EXPECT_TRUE(io.open());
  vt_fault::short_plotter_io_write(2, 3);
  EXPECT_EQ(io.write("aaaa", 4), 4);
  EXPECT_EQ(io.write("bbbbbb", 6), 3) << "the second write comes up short";
  EXPECT_EQ(io.write("cc", 2), 2);
  io.close();
  EXPECT_EQ(std::string(sink->data().begin(), sink->data().end()), "aaaabbbcc");
}

TEST_F(PlotterIOTest, FileWriteFailureOfThePlatformComesUpShort) {
  TempFolder folder;
  set_output(zwin::windows_path(folder.path() + "/plot.prn"));
  VT_Plotter_IO io;
  io.bind(m_definition.get());
  ASSERT_TRUE(io.open());
  zwin::fault::Rule rule;
  rule.op = zwin::fault::Op::write;
  zwin::fault::arm(rule);
  EXPECT_EQ(io.write("abc", 3), 0);
  EXPECT_EQ(io.write(nullptr, 3), 0);
  EXPECT_EQ(io.write("abc", -1), 0);
}

TEST_F(PlotterIOTest, BindingKeepsTheShoeboxAliveAndRebindingClosesFirst) {
  auto* sink = new VT_Memory_Sink;
  VT_Smart_Pointer<VT_Plotter_IO_Sink> keep(sink);
  set_output(L"", keep);
  auto* io = new VT_Plotter_IO;
  io->bind(m_definition.get());
  m_definition.reset();  // the device replaces or deletes its definition copy
  ASSERT_TRUE(io->open());
  EXPECT_EQ(io->write("x", 1), 1);
  io->bind(nullptr);
  EXPECT_FALSE(io->is_open());
  EXPECT_EQ(sink->close_count(), 1);
  EXPECT_FALSE(io->open());
  delete io;
}

TEST_F(PlotterIOTest, DeletingAnOpenPlotterIOClosesIt) {
  auto* sink = new VT_Memory_Sink;
  VT_Smart_Pointer<VT_Plotter_IO_Sink> keep(sink);
  set_output(L"", keep);
  {
    VT_Plotter_IO io;
    io.bind(m_definition.get());
    ASSERT_TRUE(io.open());
  }
  EXPECT_EQ(sink->close_count(), 1);
}

}  // namespace
