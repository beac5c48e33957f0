// The plotter io: printer data to the plot's output file or to the host's sink; open refusals
// and short writes, real and injected.
#include <plotcfg/plotcfg.h>

#include <win/kernel.h>

#include <filesystem>
#include <string>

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
  // Installs a shoebox with this output name (and sink) into the definition.
  void set_output(const std::wstring& name, VT_Smart_Pointer<VT_Plotter_IO_Sink> sink = nullptr) {
    VT_Shoebox shoebox;
    shoebox.set_output_name(name.c_str());
    shoebox.set_output_sink(sink);
    m_definition->set_shoebox(&shoebox);
  }

  VT_Smart_Pointer<VT_Std_Plotter_Definition> m_definition;
  VT_Smart_Pointer<VT_Error_Handler> m_handler;
};

TEST_F(PlotterIOTest, WritesToTheOutputFileOfTheShoebox) {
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
  EXPECT_EQ(read_file(path), "ABCDE");

  // A further page of the same binding is added; a new binding starts the file anew.
  ASSERT_TRUE(io.open());
  EXPECT_EQ(io.write("FG", 2), 2);
  io.close();
  io.close();  // harmless
  EXPECT_EQ(read_file(path), "ABCDEFG");
  io.bind(m_definition.get());
  ASSERT_TRUE(io.open());
  EXPECT_EQ(io.write("Z", 1), 1);
  io.close();
  EXPECT_EQ(read_file(path), "Z");
  EXPECT_EQ(io.document_count(), 1);
  EXPECT_EQ(io.open_count(), 3);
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
