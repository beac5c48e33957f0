// end_picture end to end: a bound, configured device starts a page, the test draws into the page
// image, and the page goes through the output module stand-in into the host's memory sink, where
// the printer stream decoder reads it back. The status window is watched through the window
// system's observers.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <win/automation.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "device/page_image.h"
#include "device/raster_output.h"
#include "device/tests/raster_test_support.h"
#include "host/decoder/printer_stream.h"

namespace {

using namespace raster_test;
namespace ps = printer_stream;

// ---- What the test sees of the status window ----------------------------------------------------

struct Bar_Seen {
  // Filled once, from the bar's window state when its dialog ends, so range_max and position are
  // the bar's final values; the step-by-step history of the same bar is kept in
  // Window_Watch::states.
  HWND hwnd = nullptr;
  RECT rect{};
  int range_max = 0;
  int position = 0;
};

// One entry per modeless dialog opened while the watch is registered. The handle ties it to
// dialog_ended, which fills the title, labels and bars, so for a dialog that never ended these
// stay empty and ended stays false.
struct Window_Seen {
  HWND hwnd = nullptr;
  int template_id = 0;
  bool ended = false;
  // The two labels take the text of the child whose control id is that number; with no such child
  // they stay empty, so an expected empty label cannot tell a missing control from one with empty
  // text.
  std::wstring title, label_1041, label_1042;
  std::vector<Bar_Seen> bars;  // in creation order
};

// SetUp registers it with zwin, whose hooks then report dialogs opening and ending and every
// progress change. Tests that loop reset it by assigning a fresh Window_Watch, which keeps the
// address zwin holds while dropping the recorded windows and states.
class Window_Watch : public zwin::Observer {
 public:
  void dialog_opened(HWND dialog, int template_id, bool modal) override {
    // Only modeless dialogs are recorded, so a modal dialog opened during the page never adds to
    // the windows.size() checks.
    if (modal) return;
    Window_Seen seen;
    seen.hwnd = dialog;
    seen.template_id = template_id;
    windows.push_back(seen);
  }
  // The window as it stands when it is ended (it is destroyed right after).
  void dialog_ended(HWND dialog, int, INT_PTR) override {
    for (Window_Seen& w : windows) {
      if (w.hwnd != dialog) continue;
      // Read while the dialog still exists: this hook is the last point at which its title and
      // children can be inspected.
      const zwin::WindowState state = zwin::window_state(dialog);
      w.ended = true;
      w.title = state.text;
      for (const HWND child : state.children) {
        const zwin::WindowState c = zwin::window_state(child);
        // Progress controls are picked out by window class, not by id, and each one found adds a
        // Bar_Seen with its final rectangle, range and position.
        if (c.class_name == L"msctls_progress32") w.bars.push_back(Bar_Seen{child, c.rect, c.range_max, c.position});
        if (c.id == 1041) w.label_1041 = c.text;
        if (c.id == 1042) w.label_1042 = c.text;
      }
    }
  }
  // How often a bar went back to 0 with the range 0 .. max.
  int restarts(HWND bar, int max) const {
    // Counts each step from a positive position to 0 whose new range max equals max. Example:
    // positions 3, 5, 0 (max 5), 2, 0 (max 5) give 2; a reset to 0 under another range, or a
    // history that starts at 0, does not count.
    int n = 0;
    const auto it = states.find(bar);
    if (it == states.end()) return 0;
    // Starts at 1 because each step compares an entry with the one before it; a bar with a single
    // entry gives 0.
    for (std::size_t i = 1; i < it->second.size(); ++i) {
      const zwin::ProgressState& before = it->second[i - 1];
      const zwin::ProgressState& now = it->second[i];
      n += before.position > 0 && now.position == 0 && now.range_max == max ? 1 : 0;
    }
    return n;
  }
  // Every change of every bar is appended under the bar's handle, in the order zwin reports it, so
  // restarts can replay the history later.
  void progress_changed(const zwin::ProgressState& state) override { states[state.bar].push_back(state); }

  std::vector<Window_Seen> windows;
  std::map<HWND, std::vector<zwin::ProgressState>> states;
};

// ---- The page --------------------------------------------------------------------------------------

struct Page {
  int32_t width = 21;  // pixels sent per row (m_band_width); the page image is 10 wider
  int32_t rows = 6;    // m_window_height: rows sent
  // With more than one copy, an output name lacking a file part makes the device spool and replay
  // the first copy; with a full file name the tests below expect it to drop to one copy.
  LONG copies = 1;
  // Three shapes appear in the tests: empty (spool in the current folder), a folder ending in a
  // backslash (spool in that folder), and a full file path.
  std::wstring output_name;
  std::wstring source = L"P0";
  std::wstring size_name = L"A1_Roll_Paper_Portrait";
  // start() gives this to the host as its only entry; tests replace it to pick a colour system,
  // and the default is a value-initialized Entry.
  Entry entry{};
};

// The blocks of a stream: tag and the bytes of the whole block.
struct Block {
  std::string tag;
  std::vector<uint8_t> bytes;
};

// Splits a stream into blocks of a 4-byte tag, a 4-byte length in host byte order and that many
// payload bytes; each Block keeps its 8-byte header too. Example: a ZJOB block with length 12
// spans 20 bytes.
std::vector<Block> blocks_of(const std::vector<uint8_t>& stream) {
  std::vector<Block> blocks;
  // at + 8 <= size makes sure a whole header is present before the length is read; a trailing
  // fragment shorter than 8 bytes is dropped.
  for (std::size_t at = 0; at + 8 <= stream.size();) {
    uint32_t length;
    std::memcpy(&length, stream.data() + at + 4, 4);
    // A length running past the end is cut at the end of the stream, so a short write still yields
    // a last, truncated block instead of a read beyond the data.
    const std::size_t end = std::min(stream.size(), at + 8 + length);
    blocks.push_back(Block{std::string(reinterpret_cast<const char*>(stream.data() + at), 4),
                           std::vector<uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                                stream.begin() + static_cast<std::ptrdiff_t>(end))});
    at = end;
  }
  return blocks;
}

// Concatenates whole blocks, headers included, whose tag is any of tags, in stream order: {"ZEOP",
// "ZEOJ"} gives ZEOP then ZEOJ if that is their order in the stream, whatever their order in the
// list.
std::vector<uint8_t> bytes_of_tags(const std::vector<uint8_t>& stream, std::initializer_list<const char*> tags) {
  std::vector<uint8_t> out;
  for (const Block& b : blocks_of(stream)) {
    for (const char* tag : tags) {
      if (b.tag == tag) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    }
  }
  return out;
}

bool contains_tag(const std::vector<uint8_t>& stream, const char* tag) {
  // A raw byte search, not a walk over blocks, so the four characters also match inside payload
  // data; it answers presence only.
  return std::search(stream.begin(), stream.end(), tag, tag + 4) != stream.end();
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty vector rather than
  // an error.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// First entry with the name, or null; callers that dereference the result, as with
// header.document_name, rely on the entry being there.
const ps::Entry* find_entry(const std::vector<ps::Entry>& entries, const std::string& name) {
  for (const ps::Entry& e : entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

int64_t integer_of(const std::vector<ps::Entry>& entries, const std::string& name) {
  const ps::Entry* e = find_entry(entries, name);
  // A missing name shows up as INT64_MIN in the failure message instead of as a null dereference.
  return e ? e->integer : INT64_MIN;
}

// Band tops and heights of a page.
std::vector<std::pair<uint32_t, uint32_t>> bands_of(const ps::Page& page) {
  // (top, rows) pairs in the order the decoder lists the bands; five rows sent in bands of at most
  // two give {0,2}, {2,2}, {4,1}.
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const ps::Band& b : page.bands) out.emplace_back(b.top, b.rows);
  return out;
}

// The copies spool files in a folder: "zerna.cpy.<process>-<random>.tmp".
std::vector<fs::path> spools_in(const fs::path& folder) {
  // Matches by prefix and suffix only, so files the tests plant under spool-like names are listed
  // too, while the bare name zerna.cpy is not.
  std::vector<fs::path> found;
  std::error_code ec;
  // The error_code overload makes a folder that does not exist yet give an empty list instead of
  // throwing.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("zerna.cpy.") && name.ends_with(".tmp")) found.push_back(entry.path());
  }
  return found;
}

// The spool files that exist while a page goes out (its progress bars move then), with the bytes
// each held when last looked at: a spool is the page's own and is gone when the page is done.
class Spool_Watch : public zwin::Observer {
 public:
  // A bar moving means a page is going out, so every matching file in the watched folders is read
  // again at that moment. The map keeps the latest bytes per path, which for the page's spool are
  // its content at the last bar step; files planted before the page are recorded as well.
  void progress_changed(const zwin::ProgressState&) override {
    for (const fs::path& folder : folders) {
      for (const fs::path& spool : spools_in(folder)) seen[spool] = file_bytes(spool);
    }
  }
  // The bytes of the one spool seen in `folder`; nothing when none (or more than one) was.
  std::optional<std::vector<uint8_t>> in(const fs::path& folder) const {
    // Returns the bytes of the single path seen directly under folder, compared with parent_path,
    // so a file in a subfolder does not count.
    std::optional<std::vector<uint8_t>> bytes;
    for (const auto& [file, content] : seen) {
      if (file.parent_path() != folder) continue;
      // A second file under the same folder makes the answer ambiguous, so nothing is returned.
      if (bytes) return std::nullopt;
      bytes = content;
    }
    return bytes;
  }

  // SetUp sets these to the work folder and the out folder; the long-name test appends a third.
  std::vector<fs::path> folders;
  // The watch never clears this itself; tests that reuse the fixture across rows clear it between
  // them.
  std::map<fs::path, std::vector<uint8_t>> seen;
};

// Counts the Write_Failed calls recorded on the status object; tests that need a per-row count
// give status_ a new VT_Plot_Status first.
long write_failures(const VT_Plot_Status& status) {
  return std::count(status.calls().begin(), status.calls().end(), VT_Plot_Status::Write_Failed);
}

// Each test runs in a fresh work folder under the environment's temporary folder, with output
// faults cleared and both observers registered. TearDown undoes this in reverse order before the
// environment's own TearDown.
class PageOutput : public RasterEnvironment {
 protected:
  void SetUp() override {
    RasterEnvironment::SetUp();
    // After a fatal failure here saved_cwd_ stays empty, and TearDown then leaves the working
    // directory as it is.
    if (HasFatalFailure()) return;
    work_ = temp_.path() / "work";
    fs::create_directories(work_);
    // Saved before the change so that TearDown can return the process to where it was.
    saved_cwd_ = fs::current_path();
    fs::current_path(work_);  // an output name without a folder puts the spool file here
    ::unsetenv("ZERNA_OUTPUT_FAULT");
    // A fault rule still armed from an earlier test would otherwise fire in this one.
    zwin::fault::reset();
    zwin::add_observer(&watch_);
    // The out folder need not exist yet: spools_in gives an empty list for a missing folder.
    spools_.folders = {work_, temp_.path() / "out"};
    zwin::add_observer(&spools_);
  }
  void TearDown() override {
    zwin::remove_observer(&spools_);
    zwin::remove_observer(&watch_);
    ::unsetenv("ZERNA_OUTPUT_FAULT");
    zwin::fault::reset();
    // Restored before the environment tears down, so the process does not keep its working
    // directory inside the temporary folder the test used.
    if (!saved_cwd_.empty()) fs::current_path(saved_cwd_);
    RasterEnvironment::TearDown();
  }

  // A device bound, configured and started for `page`, sized to the page's rows and width.
  Driver_Ptr start(const Page& page) {
    // Builds a host from the page, binds a new driver and establishes its configuration. Only then
    // are the sizes and output name set, before begin_picture, so the page starts and ends with
    // the test's sizes.
    Host host;
    host.copies = page.copies;
    host.source = page.source;
    host.size_name = page.size_name;
    host.entries = {page.entry};
    Driver_Ptr driver = new_driver();
    bind(*driver, host);
    driver->establish_configuration();
    driver->m_band_width = page.width;
    // With the default width 21 the window width becomes 30.
    driver->m_window_width = page.width + 9;
    driver->m_window_height = page.rows;
    driver->definition_copy()->get_shoebox()->set_output_name(page.output_name.c_str());
    // The binding pointed g_module_folder beside the executable; the page takes the test's folder.
    if (module_ready_) {
      const std::wstring folder = zwin::windows_path((temp_.path() / "drv").string()) + L"\\";
      std::wcsncpy(g_module_folder, folder.c_str(), kModuleFolderLength - 1);
    } else {
      use_module_folder(true);
    }
    // Every page starts with the same document path; OneCopyToThePrinter expects only its file
    // name, site.dwg, in the stream header.
    VT_Document_Info info(L"C:\\plans\\site.dwg");
    driver->begin_picture(&info);
    return driver;
  }

  // Draws one pixel of a host colour (red in bits 16-23) into a 32-bit page, as a drawing action does.
  static void draw(RASTER_Driver& driver, int32_t x, int32_t y, uint32_t host_colour) {
    // The driver is made current before writing through its page context, as the tests that call
    // put1 and put8 do as well.
    driver.set_current_driver(&driver);
    // stored_pixel gives the form the page image keeps; TheDecodedStreamIsThePagePixelForPixel
    // expects the decoder to return the host colour as (c >> 16, c >> 8, c).
    driver.m_raster.m_context->put32(x, y, page_image::stored_pixel(host_colour));
  }

  // Everything the host's memory sink received since the last sink().clear(), over all copies and
  // pages.
  const std::vector<uint8_t>& out() { return sink().data(); }
  // Parses the whole sink on each call, so the result covers every job written since the last
  // clear.
  ps::Stream stream() { return ps::parse(out()); }
  // True while the process holds a handle to the module by that name; the tests expect it to be
  // unloaded again after each end_picture.
  static bool module_loaded() { return GetModuleHandleW(L"Z_KQRT31.DLL") != nullptr; }

  fs::path work_;
  Window_Watch watch_;
  Spool_Watch spools_;
  bool module_ready_ = false;  // the test's module folder holds what the test put there

 private:
  fs::path saved_cwd_;
};

// ---- Copies and the status window ------------------------------------------------------------------

TEST_F(PageOutput, OneCopyToThePrinter) {
  // One copy: one status window with one bar and no spool file, and one job whose page is the sent
  // 21 x 6 area.
  Driver_Ptr driver = start(Page{});
  draw(*driver, 3, 2, 0xFF0000);
  driver->end_picture();

  ASSERT_EQ(watch_.windows.size(), 1u);
  const Window_Seen& window = watch_.windows[0];
  EXPECT_EQ(window.template_id, 112);
  EXPECT_TRUE(window.ended);
  EXPECT_FALSE(IsWindow(window.hwnd)) << "the window is gone when the page is done";
  EXPECT_EQ(window.title, L"Print Spool Status");
  EXPECT_EQ(window.label_1041, L"Current Page");
  EXPECT_EQ(window.label_1042, L"");
  ASSERT_EQ(window.bars.size(), 1u);
  EXPECT_EQ(window.bars[0].rect.left, 15);
  EXPECT_EQ(window.bars[0].rect.top, 25);
  EXPECT_EQ(window.bars[0].rect.right - window.bars[0].rect.left, 300);
  EXPECT_EQ(window.bars[0].rect.bottom - window.bars[0].rect.top, 20);
  EXPECT_EQ(window.bars[0].range_max, 6) << "0 .. m_window_height";
  EXPECT_EQ(window.bars[0].position, 6) << "a step per row";
  // seen is filled only when a bar moves, so an empty map means no spool-named file existed in
  // either watched folder at any bar step.
  EXPECT_TRUE(spools_.seen.empty()) << "no spool file for one copy";

  const ps::Stream s = stream();
  ASSERT_EQ(s.jobs.size(), 1u);
  ASSERT_EQ(s.jobs[0].pages.size(), 1u);
  EXPECT_EQ(s.jobs[0].pages[0].width, 21u);
  EXPECT_EQ(s.jobs[0].pages[0].height, 6u);
  EXPECT_EQ(integer_of(s.jobs[0].entries, "info.paper_code"), 606) << "A1 portrait roll";
  EXPECT_EQ(integer_of(s.jobs[0].entries, "info.source_code"), 530);
  EXPECT_EQ(integer_of(s.jobs[0].entries, "info.color_flag"), 1);
  EXPECT_EQ(find_entry(s.jobs[0].entries, "header.document_name")->text, "site.dwg");

  // After end_picture, whether the page succeeded or not, the tests expect the status pointer
  // cleared, the image released and the sink opened and closed the same number of times.
  EXPECT_EQ(driver->m_plot_status, nullptr);
  EXPECT_FALSE(driver->m_raster.m_image) << "the page image is released";
  EXPECT_EQ(sink().open_count(), 1);
  EXPECT_EQ(sink().close_count(), 1);
  EXPECT_FALSE(module_loaded());
  EXPECT_EQ(write_failures(*status_), 0);
}

TEST_F(PageOutput, ThreeCopiesAreReplayedFromTheSpoolFile) {
  // Both rows run within one fixture, so the sink, the window watch and the seen spools are reset
  // at the top of each row.
  struct Row {
    const char* name;
    bool folder_name;  // the output name is a folder (else empty)
  } const rows[] = {{"empty output name: spool in the current folder", false},
                    {"output name without a file part: spool in its folder", true}};
  for (const Row& row : rows) {
    sink().clear();
    watch_ = Window_Watch();
    const fs::path out_folder = temp_.path() / "out";
    // start() does not create the out folder, so it is made here before it is used as an output
    // name.
    fs::create_directories(out_folder);
    Page page;
    page.copies = 3;
    page.rows = 4;
    // The trailing backslash gives a folder with no file part, and the spool then goes into that
    // folder.
    if (row.folder_name) page.output_name = zwin::windows_path(out_folder.string()) + L"\\";
    Driver_Ptr driver = start(page);
    // Ink in the first and in the last sent row of the 21 x 4 area.
    draw(*driver, 0, 0, 0x000000);
    draw(*driver, 20, 3, 0x123456);
    driver->end_picture();

    ASSERT_EQ(watch_.windows.size(), 1u) << row.name;
    const Window_Seen& window = watch_.windows[0];
    EXPECT_EQ(window.template_id, 112) << row.name;
    EXPECT_EQ(window.title, L"Print Spool Status (3 Copies)") << row.name;
    ASSERT_EQ(window.bars.size(), 2u) << row.name;
    EXPECT_EQ(window.bars[0].rect.top, 25) << row.name << ": the copies bar on top";
    EXPECT_EQ(window.bars[0].range_max, 100) << row.name;
    // One step at the start, one per row (the step is 4 x 3 / 100 rows), one per replayed segment.
    EXPECT_EQ(window.bars[0].position, 1 + 4 + 2 * 6) << row.name;
    EXPECT_EQ(window.bars[1].rect.top, 75) << row.name << ": the page bar below";
    EXPECT_EQ(g_spool_segment, 5) << row.name << ": InitJob/InitPage, four rows, the end";
    // Two restarts of the page bar, one each for copies 2 and 3, each time with range 0 .. 5, the
    // final value of g_spool_segment.
    EXPECT_EQ(watch_.restarts(window.bars[1].hwnd, 5), 2)
        << row.name << ": the page bar restarts for each replayed copy with the range 0 .. g_spool_segment";

    const fs::path folder = row.folder_name ? out_folder : work_;
    // spools_.in gives the spool's bytes at the last bar step, by which point the file holds the
    // whole first copy; the file itself must be gone once end_picture returns.
    const auto spooled = spools_.in(folder);
    ASSERT_TRUE(spooled) << row.name << ": one spool file there while the page goes out";
    EXPECT_TRUE(spools_in(folder).empty()) << row.name << ": it goes with the page";
    const std::vector<uint8_t>& first = *spooled;
    // The sink holds exactly three copies, each equal byte for byte to the spooled first copy: a
    // 500-byte spool means 1500 bytes out.
    ASSERT_EQ(out().size(), 3 * first.size()) << row.name;
    for (int copy = 0; copy < 3; ++copy) {
      EXPECT_TRUE(std::equal(first.begin(), first.end(), out().begin() + copy * first.size()))
          << row.name << ": copy " << copy + 1 << " is the spooled first copy";
    }
    EXPECT_EQ(stream().jobs.size(), 3u) << row.name;
    EXPECT_EQ(write_failures(*status_), 0) << row.name;
    EXPECT_EQ(driver->m_copies, 3) << row.name;
    // Cleared so that the next row's spools_.in sees only that row's spool.
    spools_.seen.clear();
  }
}

// A full file name with two copies: the device drops to one copy, writes no spool and shows
// template 116 with one bar and no copies count in its title.
TEST_F(PageOutput, TwoCopiesToAFileGiveOneCopy) {
  Page page;
  page.copies = 2;
  page.output_name = zwin::windows_path((temp_.path() / "out" / "plot.prn").string());
  Driver_Ptr driver = start(page);
  draw(*driver, 1, 1, 0x00FF00);
  driver->end_picture();
  EXPECT_EQ(driver->m_copies, 1);
  ASSERT_EQ(watch_.windows.size(), 1u);
  EXPECT_EQ(watch_.windows[0].template_id, 116);
  EXPECT_EQ(watch_.windows[0].title, L"Print Spool Status");
  EXPECT_EQ(watch_.windows[0].bars.size(), 1u);
  EXPECT_TRUE(spools_.seen.empty());
  EXPECT_EQ(stream().jobs.size(), 1u);
}

TEST_F(PageOutput, LongOutputNamesKeepTheirParts) {
  // A folder of over 300 characters: a name with a file part still gives one copy, and one
  // without still gets its spool file in its own folder.
  const fs::path deep = temp_.path() / std::string(120, 'a') / std::string(120, 'b') / std::string(120, 'c');
  fs::create_directories(deep);
  const std::wstring folder = zwin::windows_path(deep.string()) + L"\\";
  // The three components alone are 360 characters, more than MAX_PATH (260), so the assertion
  // holds whatever the temporary prefix.
  ASSERT_GT(folder.size(), 300u);
  // The deep folder is watched as well, so that spools_.in(deep) can report a spool there.
  spools_.folders.push_back(deep);
  struct Row {
    const char* name;
    std::wstring output_name;
    int32_t copies_after;
    int template_id;
    bool spool_in_deep_folder;
  } const rows[] = {{"file in a long folder", folder + L"plot.prn", 1, 116, false},
                    {"long folder without a file", folder, 2, 112, true}};
  for (const Row& row : rows) {
    sink().clear();
    watch_ = Window_Watch();
    Page page;
    page.copies = 2;
    page.output_name = row.output_name;
    Driver_Ptr driver = start(page);
    draw(*driver, 1, 1, 0x00FF00);
    driver->end_picture();
    EXPECT_EQ(driver->m_copies, row.copies_after) << row.name;
    ASSERT_EQ(watch_.windows.size(), 1u) << row.name;
    EXPECT_EQ(watch_.windows[0].template_id, row.template_id) << row.name;
    EXPECT_EQ(spools_.in(deep).has_value(), row.spool_in_deep_folder) << row.name;
    // In both rows nothing appears in work_, the folder where an empty output name puts the spool.
    EXPECT_FALSE(spools_.in(work_)) << row.name << ": never in the current folder";
    EXPECT_TRUE(spools_in(deep).empty()) << row.name;
    EXPECT_EQ(stream().jobs.size(), static_cast<std::size_t>(row.copies_after)) << row.name;
  }
}

// Nothing drawn: the status window has template 117 and the sink stays empty, yet the plotter io
// is opened and closed for each of the two rows.
TEST_F(PageOutput, NothingDrawnReachesNoPlotterIo) {
  for (const LONG copies : {1, 2}) {
    sink().clear();
    watch_ = Window_Watch();
    Page page;
    page.copies = copies;
    Driver_Ptr driver = start(page);
    driver->end_picture();
    ASSERT_EQ(watch_.windows.size(), 1u) << copies << " copies";
    EXPECT_EQ(watch_.windows[0].template_id, 117) << copies << " copies";
    EXPECT_TRUE(out().empty()) << copies << " copies: the module ran, but nothing reached the io";
    EXPECT_EQ(write_failures(*status_), 0) << copies << " copies";
    if (copies == 2) {
      // With two copies a spool exists while the page goes out, and it is not empty even though
      // the sink received nothing.
      ASSERT_TRUE(spools_.in(work_));
      EXPECT_GT(spools_.in(work_)->size(), 0u) << "the module's output was spooled all the same";
    }
  }
  EXPECT_EQ(sink().open_count(), 2);
  EXPECT_EQ(sink().close_count(), 2);
}

// ---- Bands and segments ----------------------------------------------------------------------------

TEST_F(PageOutput, FiveRowsGoOutAsTwoBandsAndALoneRow) {
  // Five rows go out in bands of at most two rows, tops 0, 2, 4 with heights 2, 2, 1, and the
  // replayed second copy has the same bands.
  Page page;
  page.rows = 5;
  page.copies = 2;
  Driver_Ptr driver = start(page);
  draw(*driver, 0, 4, 0xFFFFFE);
  driver->end_picture();

  const ps::Stream s = stream();
  ASSERT_EQ(s.jobs.size(), 2u);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 2}, {2, 2}, {4, 1}};
  EXPECT_EQ(bands_of(s.jobs[0].pages[0]), expected);
  EXPECT_EQ(bands_of(s.jobs[1].pages[0]), expected);
  // Segments 0 to 6 were closed; TerminatePage and DestroyJob wrote the open segment 7.
  EXPECT_EQ(g_spool_segment, 7);
  // g_spool_offset marks where the open segment starts, so the bytes after it must be exactly the
  // ZEOP and ZEOJ blocks: a 900-byte spool whose two last blocks take 32 bytes needs an offset of
  // 868.
  ASSERT_TRUE(spools_.in(work_));
  const std::vector<uint8_t> spooled = *spools_.in(work_);
  const std::vector<uint8_t> last = bytes_of_tags(spooled, {"ZEOP", "ZEOJ"});
  EXPECT_EQ(static_cast<int64_t>(spooled.size()) - g_spool_offset, static_cast<int64_t>(last.size()));
  EXPECT_TRUE(g_spool_sizes.empty()) << "the size array is freed";
}

TEST_F(PageOutput, BorderlessPageSendsOneRowLess) {
  // A borderless size with source P2: six rows go out as five, so the pixel drawn at y 5 is not
  // sent, while m_window_height reads 6 again after the page.
  Page page;
  page.rows = 6;
  page.source = L"P2";
  page.size_name = L"A1_Roll_Borderless_Portrait";
  Driver_Ptr driver = start(page);
  // The configuration maps source P2 to media source 2 at start.
  ASSERT_EQ(driver->m_media_source, 2);
  draw(*driver, 5, 5, 0x0000FF);  // on the row that is no longer sent
  driver->end_picture();
  EXPECT_EQ(driver->m_window_height, 6) << "the lowering applies to this page only";
  const ps::Stream s = stream();
  ASSERT_EQ(s.jobs.size(), 1u);
  EXPECT_EQ(bands_of(s.jobs[0].pages[0]), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {2, 2}, {4, 1}}));
  EXPECT_EQ(integer_of(s.jobs[0].entries, "info.borderless_record"), 1);
  EXPECT_EQ(integer_of(s.jobs[0].entries, "borderless.value"), 0x20001);
  EXPECT_EQ(integer_of(s.jobs[0].entries, "info.source_code"), 531);
}

// ---- Cancel ------------------------------------------------------------------------------------------

TEST_F(PageOutput, CancelWhileTheFirstRowIsDue) {
  // With one status query before the output, query 2 is the one due for row 0, so the job starts
  // and ends but has no band.
  Page page;
  page.copies = 3;
  Driver_Ptr driver = start(page);
  draw(*driver, 0, 0, 0xFF0000);
  status_->cancel_at_query(2);  // the first query is end_picture's own, before the output starts
  driver->end_picture();
  // A cancel drops the copies to one, so no replay follows, while the module's end of page and end
  // of job still reach the sink.
  EXPECT_EQ(driver->m_copies, 1);
  const ps::Stream s = stream();
  ASSERT_EQ(s.jobs.size(), 1u) << "no copies follow";
  EXPECT_TRUE(s.jobs[0].pages[0].bands.empty()) << "no row is fetched";
  EXPECT_TRUE(contains_tag(out(), "ZEOP") && contains_tag(out(), "ZEOJ")) << "TerminatePage and DestroyJob ran";
  ASSERT_EQ(watch_.windows.size(), 1u);
  EXPECT_FALSE(IsWindow(watch_.windows[0].hwnd));
}

TEST_F(PageOutput, CancelInTheBandLoop) {
  Page page;
  page.copies = 3;
  Driver_Ptr driver = start(page);
  draw(*driver, 0, 0, 0xFF0000);
  // Query 1 is end_picture's own, queries 2 and 3 let rows 0 and 1 out as the band {0,2}, and
  // query 4, due for row 2, cancels.
  status_->cancel_at_query(4);  // rows 0 and 1 go out, row 2 is cancelled
  driver->end_picture();
  EXPECT_EQ(driver->m_copies, 1);
  const ps::Stream s = stream();
  ASSERT_EQ(s.jobs.size(), 1u);
  EXPECT_EQ(bands_of(s.jobs[0].pages[0]), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}}));
  EXPECT_EQ(write_failures(*status_), 0) << "a cancel is no lost copy";
}

TEST_F(PageOutput, CancelDuringTheSecondOfThreeCopies) {
  Page page;
  page.copies = 3;
  page.rows = 4;
  Driver_Ptr driver = start(page);
  draw(*driver, 2, 2, 0xFF00FF);
  // Queries: 1 before the output, 4 for the rows, then one per replayed segment; the second copy
  // is cancelled at its segment 2, after segments 0 (InitJob, InitPage) and 1 (no output).
  status_->cancel_at_query(1 + 4 + 3);
  driver->end_picture();

  ASSERT_TRUE(spools_.in(work_));
  const std::vector<uint8_t> first = *spools_.in(work_);
  // The expected output is the whole spooled first copy, then the second copy's ZJOB and ZPAG
  // blocks as spooled, then the closing ZEOP and ZEOJ blocks; nothing of the third copy.
  std::vector<uint8_t> expected = first;
  const std::vector<uint8_t> start_of_job = bytes_of_tags(first, {"ZJOB", "ZPAG"});
  const std::vector<uint8_t> end_of_job = bytes_of_tags(first, {"ZEOP", "ZEOJ"});
  expected.insert(expected.end(), start_of_job.begin(), start_of_job.end());
  expected.insert(expected.end(), end_of_job.begin(), end_of_job.end());
  EXPECT_EQ(out(), expected) << "the second copy ends with the module's end of page and job; no third copy";
  ASSERT_EQ(watch_.windows.size(), 1u);
  EXPECT_TRUE(watch_.windows[0].ended);
  EXPECT_FALSE(IsWindow(watch_.windows[0].hwnd));
}

TEST_F(PageOutput, CancelledBeforeTheOutputStarts) {
  // Cancelled before end_picture: the io is never opened and no window appears, yet the page image
  // and the status pointer are still released.
  Driver_Ptr driver = start(Page{});
  draw(*driver, 0, 0, 0xFF0000);
  status_->set_cancelled(true);
  driver->end_picture();
  EXPECT_EQ(sink().open_count(), 0) << "nothing is opened";
  EXPECT_TRUE(watch_.windows.empty());
  EXPECT_FALSE(driver->m_raster.m_image);
  EXPECT_EQ(driver->m_plot_status, nullptr);
}

// ---- Failures ----------------------------------------------------------------------------------------

TEST_F(PageOutput, ModuleFailuresRaiseTheirTextAndReleaseEverything) {
  struct Row {
    const char* name;
    const char* fault;
    const wchar_t* detail;
    // The rows expect no status window when InitJob or InitPage fails, and one when BandOut fails.
    bool window_made;
  } const rows[] = {
      {"InitJob -2", "InitJob=-2", L"API Call Procedure Violation", false},
      {"InitPage -4", "InitPage=-4", L"Failed to write to memory.", false},
      {"BandOut -15 on the second band", "BandOut#2=-15", L"Spooler Error", true},
      {"BandOut -3", "BandOut=-3", L"Other Error", true},
  };
  for (const Row& row : rows) {
    sink().clear();
    watch_ = Window_Watch();
    Page page;
    page.copies = 2;
    Driver_Ptr driver = start(page);
    draw(*driver, 0, 0, 0xFF0000);
    ::setenv("ZERNA_OUTPUT_FAULT", row.fault, 1);
    const auto caught = catch_host_exception([&] { driver->end_picture(); });
    ::unsetenv("ZERNA_OUTPUT_FAULT");
    ASSERT_TRUE(caught) << row.name;
    EXPECT_EQ(caught->kind, 2) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 104) << row.name;
    EXPECT_EQ(caught->location, L"RASTER_Driver::end_picture") << row.name;
    EXPECT_EQ(caught->detail, row.detail) << row.name;
    EXPECT_EQ(caught->revision, L"$Workfile: raster $ $Revision: 37 $") << row.name;
    EXPECT_FALSE(driver->m_raster.m_image) << row.name << ": page image released";
    EXPECT_EQ(driver->m_plot_status, nullptr) << row.name;
    EXPECT_EQ(sink().close_count(), sink().open_count()) << row.name << ": io closed";
    EXPECT_FALSE(module_loaded()) << row.name << ": module unloaded";
    EXPECT_FALSE(contains_tag(out(), "ZEOJ")) << row.name << ": TerminatePage and DestroyJob are not called";
    // For all four rows, with two copies, the spool handle and the size array are back to their
    // idle values and the spool file is removed.
    EXPECT_EQ(g_spool_file, INVALID_HANDLE_VALUE) << row.name;
    EXPECT_TRUE(g_spool_sizes.empty()) << row.name;
    EXPECT_TRUE(spools_in(work_).empty()) << row.name << ": the spool of a failed page is removed";
    EXPECT_EQ(watch_.windows.size(), row.window_made ? 1u : 0u) << row.name;
    for (const Window_Seen& w : watch_.windows) EXPECT_FALSE(IsWindow(w.hwnd)) << row.name;
  }
}

TEST_F(PageOutput, AModuleOrEntryPointThatCannotBeHadIsAnError) {
  struct Row {
    const char* name;
    bool partial;  // a module without DestroyJob (else no module at all)
    const wchar_t* detail;
  } const rows[] = {{"module gone since the page start", false, L"Z_KQRT31.DLL"},
                    {"module without DestroyJob", true, L"DestroyJob"}};
  // Row 1 removes the module after the page has started, so end_picture cannot load it; row 2
  // copies in a module lacking DestroyJob. In both, the error names what is missing and nothing
  // reaches the sink.
  for (const Row& row : rows) {
    sink().clear();
    use_module_folder(true);
    const fs::path module = temp_.path() / "drv" / "Z_KQRT31.DLL";
    if (row.partial) fs::copy_file(ZERNA_TEST_PARTIAL_MODULE, module, fs::copy_options::overwrite_existing);
    // True only around start(), so this page's g_module_folder points at temp/drv, where the row's
    // module is.
    module_ready_ = true;
    Driver_Ptr driver = start(Page{});
    module_ready_ = false;
    draw(*driver, 0, 0, 0xFF0000);
    if (!row.partial) fs::remove(module);
    const auto caught = catch_host_exception([&] { driver->end_picture(); });
    ASSERT_TRUE(caught) << row.name;
    EXPECT_EQ(caught->kind, 2) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 104) << row.name;
    EXPECT_EQ(caught->detail, row.detail) << row.name;
    EXPECT_TRUE(out().empty()) << row.name << ": nothing of the module is called";
    EXPECT_FALSE(driver->m_raster.m_image) << row.name;
    EXPECT_EQ(sink().close_count(), sink().open_count()) << row.name;
    EXPECT_FALSE(module_loaded()) << row.name;
  }
}

TEST_F(PageOutput, AnUnknownModuleFolderIsAMissingModule) {
  // The page started with the module at hand; then the folder is unknown, and a module of that
  // name in the current folder must not be taken for it.
  Driver_Ptr driver = start(Page{});
  draw(*driver, 0, 0, 0xFF0000);
  fs::copy_file(ZERNA_TEST_OUTPUT_MODULE, work_ / "Z_KQRT31.DLL");
  // An empty module folder: the test expects a load failure naming the module, though a copy of it
  // now sits in the current folder.
  g_module_folder[0] = L'\0';
  const auto caught = catch_host_exception([&] { driver->end_picture(); });
  ASSERT_TRUE(caught) << "the module was loaded by its bare name";
  EXPECT_EQ(caught->kind, 2) << describe(caught);
  EXPECT_EQ(caught->message_id, 104);
  EXPECT_EQ(caught->detail, L"Z_KQRT31.DLL");
  EXPECT_TRUE(out().empty());
  EXPECT_FALSE(driver->m_raster.m_image);
  EXPECT_EQ(sink().close_count(), sink().open_count());
}

TEST_F(PageOutput, PlotterIoThatDoesNotOpen) {
  // Two ways the plotter io cannot be used, none at all or one whose first open fails; both raise
  // the same error naming m_plotter_io before any status window is made.
  for (const bool no_io : {false, true}) {
    Driver_Ptr driver = start(Page{});
    draw(*driver, 0, 0, 0xFF0000);
    if (no_io) {
      driver->m_plotter_io.reset();
    } else {
      vt_fault::fail_plotter_io_open(1);
    }
    const auto caught = catch_host_exception([&] { driver->end_picture(); });
    ASSERT_TRUE(caught) << "no io: " << no_io;
    EXPECT_EQ(caught->kind, 2) << describe(caught);
    EXPECT_EQ(caught->message_id, 104);
    EXPECT_EQ(caught->location, L"RASTER_Driver::end_picture");
    EXPECT_EQ(caught->detail, L"m_plotter_io");
    EXPECT_FALSE(driver->m_raster.m_image);
    EXPECT_EQ(driver->m_plot_status, nullptr);
    EXPECT_TRUE(watch_.windows.empty());
  }
}

TEST_F(PageOutput, AShortWriteIsSignalledOnceAndTheRestDropped) {
  Driver_Ptr driver = start(Page{});
  draw(*driver, 0, 0, 0xFF0000);
  vt_fault::short_plotter_io_write(2, 3);  // InitPage's block: 3 bytes of it
  driver->end_picture();
  // The second write is cut to 3 bytes, so the sink holds the first block (8 header bytes plus its
  // length) and those 3 bytes: a length of 40 gives 51 bytes. Later writes are dropped,
  // Write_Failed is recorded once and m_io_failed is 1.
  ASSERT_GE(out().size(), 8u);
  uint32_t first_length;
  std::memcpy(&first_length, out().data() + 4, 4);
  EXPECT_EQ(out().size(), 8 + first_length + 3) << "the job block, 3 bytes, then nothing";
  EXPECT_EQ(write_failures(*status_), 1);
  EXPECT_EQ(driver->m_io_failed, 1);
  ASSERT_EQ(watch_.windows.size(), 1u);
  EXPECT_FALSE(IsWindow(watch_.windows[0].hwnd)) << "the page ends normally";
}

TEST_F(PageOutput, CopiesWithoutACompleteSpoolAreNotSent) {
  // Each row arms one failure of a spool file operation (open, write or read), and the test
  // requires that it fired exactly once.
  struct Row {
    const char* name;
    zwin::fault::Rule rule;
    bool part_of_second_copy;  // the second copy's first segment went out before the failure
  } const rows[] = {
      {"the spool file cannot be created", {zwin::fault::Op::open, 1, L"zerna.cpy"}, false},
      {"a write to the spool file fails", {zwin::fault::Op::write, 2, L"zerna.cpy"}, false},
      {"a write to the spool file comes up short", {zwin::fault::Op::write, 1, L"zerna.cpy", 0, 5}, false},
      {"the first replayed read fails", {zwin::fault::Op::read, 1, L"zerna.cpy"}, false},
      {"a replayed read comes up short", {zwin::fault::Op::read, 2, L"zerna.cpy", 0, 5}, true},
  };
  for (const Row& row : rows) {
    sink().clear();
    // A fresh status object per row, so write_failures counts this row's reports only.
    status_ = VT_Smart_Pointer<VT_Plot_Status>(new VT_Plot_Status);
    Page page;
    page.copies = 3;
    Driver_Ptr driver = start(page);
    draw(*driver, 0, 0, 0xFF0000);
    // Armed after start(), so that only the file operations of end_picture count toward the rule.
    zwin::fault::reset();
    zwin::fault::arm(row.rule);
    driver->end_picture();
    EXPECT_EQ(zwin::fault::fired(), 1) << row.name;
    zwin::fault::reset();
    const std::vector<Block> blocks = blocks_of(out());
    // The first copy is whole; of the others only what was read back whole goes out.
    std::size_t first_copy = 0;
    for (const Block& b : blocks) {
      first_copy += b.bytes.size();
      if (b.tag == "ZEOJ") break;
    }
    const std::vector<uint8_t> copy1(out().begin(), out().begin() + static_cast<std::ptrdiff_t>(first_copy));
    const std::vector<uint8_t> extra(out().begin() + static_cast<std::ptrdiff_t>(first_copy), out().end());
    EXPECT_EQ(ps::parse(copy1).jobs.size(), 1u) << row.name;
    // Only the short replayed read lets the second copy's first segment (ZJOB and ZPAG) out; every
    // other failure leaves nothing after the first copy.
    EXPECT_EQ(extra, row.part_of_second_copy ? bytes_of_tags(copy1, {"ZJOB", "ZPAG"}) : std::vector<uint8_t>())
        << row.name;
    EXPECT_EQ(write_failures(*status_), 1) << row.name << ": the lost copies are reported once";
    EXPECT_FALSE(driver->m_raster.m_image) << row.name;
  }
}

// The spool is the page's own: made new under a name nobody can guess, so links planted at the
// names it tries (known here: the test hands out the random bytes) are passed by and the files
// they name keep every byte; a spool a killed plot left is removed, one of a running process stays;
// a spool that cannot be made is no spool at all (its copies are reported lost, never replayed).
TEST_F(PageOutput, TheSpoolIsThePagesOwn) {
  const fs::path victim = temp_.path() / "victim";
  std::ofstream(victim) << "precious";
  // The process id in lower-case hex, the form the planted names below need to match the first
  // names the page tries.
  const std::string pid = [] {
    char text[16];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(::getpid()));
    return std::string(text);
  }();
  // A symbolic link and a hard link to victim, each under a name the page tries.
  fs::create_symlink(victim, work_ / ("zerna.cpy." + pid + "-0101010101010101.tmp"));
  fs::create_hard_link(victim, work_ / ("zerna.cpy." + pid + "-0202020202020202.tmp"));
  // A child that exits and is reaped at once gives a process id that no longer runs, and a spool
  // named after it counts as left by a killed plot.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  char ended[64];
  std::snprintf(ended, sizeof ended, "zerna.cpy.%lx-0123456789abcdef.tmp", static_cast<unsigned long>(child));
  std::ofstream(work_ / ended) << "left by a killed plot";
  // Process 1 is running, so a spool named after it has to stay.
  std::ofstream(work_ / "zerna.cpy.1-0123456789abcdef.tmp") << "a running process's";
  std::ofstream(work_ / "zerna.cpy") << "the documented name: never opened";

  Page page;
  page.copies = 3;
  for (const bool creatable : {true, false}) {
    SCOPED_TRACE(creatable ? "made" : "cannot be made");
    sink().clear();
    status_ = VT_Smart_Pointer<VT_Plot_Status>(new VT_Plot_Status);
    Driver_Ptr driver = start(page);
    draw(*driver, 0, 0, 0xFF0000);
    zwin::fault::reset();
    // The two queued 8-byte blocks make the first two names tried the two planted link names,
    // which the page has to pass by.
    zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x01));
    zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x02));
    // In the second round the spool cannot be opened at all, and the expectations below want one
    // job and one Write_Failed.
    if (!creatable) zwin::fault::arm({zwin::fault::Op::open, 1, L"zerna.cpy", ERROR_SHARING_VIOLATION});
    driver->end_picture();
    EXPECT_EQ(stream().jobs.size(), creatable ? 3u : 1u);
    EXPECT_EQ(write_failures(*status_), creatable ? 0 : 1);
    const auto text_of = [](const fs::path& file) {
      const std::vector<uint8_t> bytes = file_bytes(file);
      return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text_of(victim), "precious");
    EXPECT_FALSE(fs::exists(work_ / ended));
    EXPECT_TRUE(fs::exists(work_ / "zerna.cpy.1-0123456789abcdef.tmp"));
    EXPECT_EQ(text_of(work_ / "zerna.cpy"), "the documented name: never opened");
    // Three files remain after each round: the two links and process 1's spool, while the bare
    // zerna.cpy is not matched by spools_in.
    EXPECT_EQ(spools_in(work_).size(), 3u) << "the two planted names and the running process's";
  }
  zwin::fault::reset();
}

TEST_F(PageOutput, MemoryThatCannotBeHad) {
  // A normal page with copies takes four blocks: data buffer, band buffer, spool sizes, replay buffer.
  {
    Page page;
    page.copies = 2;
    Driver_Ptr driver = start(page);
    draw(*driver, 0, 0, 0xFF0000);
    vt_fault::reset();
    driver->end_picture();
    // The unfailed run counts the allocations first, so a change in their number fails here rather
    // than making the rows below hit other allocations.
    ASSERT_EQ(vt_fault::allocation_count(), 4) << "the allocations this test aims at";
  }
  struct Row {
    const char* name;
    int nth;
    const wchar_t* detail;  // null: no error, the copies are lost
  } const rows[] = {
      {"data buffer", 1, L"data buffer"},
      {"band buffer", 2, L"band buffer"},
      {"spool sizes", 3, nullptr},
      {"replay buffer", 4, nullptr},
  };
  for (const Row& row : rows) {
    sink().clear();
    status_ = VT_Smart_Pointer<VT_Plot_Status>(new VT_Plot_Status);
    Page page;
    page.copies = 2;
    Driver_Ptr driver = start(page);
    draw(*driver, 0, 0, 0xFF0000);
    vt_fault::reset();
    vt_fault::fail_allocation(row.nth);
    const auto caught = catch_host_exception([&] { driver->end_picture(); });
    vt_fault::reset();
    // Failing the first or the second allocation raises message 100 before any job starts; failing
    // the third or the fourth sends the first copy only and reports the lost copies once.
    if (row.detail) {
      ASSERT_TRUE(caught) << row.name;
      EXPECT_EQ(caught->kind, 2) << row.name;
      EXPECT_EQ(caught->message_id, 100) << row.name;
      EXPECT_EQ(caught->location, L"RASTER_Driver::end_picture") << row.name;
      EXPECT_EQ(caught->detail, row.detail) << row.name;
      EXPECT_TRUE(out().empty()) << row.name << ": no job is started";
      EXPECT_FALSE(module_loaded()) << row.name;
    } else {
      EXPECT_FALSE(caught) << row.name << ": " << describe(caught);
      EXPECT_EQ(stream().jobs.size(), 1u) << row.name << ": the first copy only";
      EXPECT_EQ(write_failures(*status_), 1) << row.name;
    }
    EXPECT_FALSE(driver->m_raster.m_image) << row.name;
    EXPECT_EQ(sink().close_count(), sink().open_count()) << row.name;
  }
}

// ---- The picture ---------------------------------------------------------------------------------

TEST_F(PageOutput, TheDecodedStreamIsThePagePixelForPixel) {
  Page page;
  page.width = 37;
  page.rows = 11;
  Driver_Ptr driver = start(page);
  // The tests rely on 360 dpi for the default page.
  ASSERT_EQ(driver->m_dpi, 360);
  const uint32_t colours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x123456, 0xFFFFFE, 0x010101};
  std::vector<std::array<uint8_t, 3>> expected(37 * 11, {255, 255, 255});
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 37; ++x) {
      // Ink where (7x + 3y) mod 5 is 0, plus all of the last row: (0,0) gets colour 0, black, and
      // (1,1) gets colour 2, 0xFF0000. Every other pixel is expected as white.
      if ((x * 7 + y * 3) % 5 == 0 || y == 10) {
        const uint32_t c = colours[(x + y) % 7];
        draw(*driver, x, y, c);
        // Expected bytes are the host colour's bits 16-23, 8-15 and 0-7 as red, green and blue.
        expected[y * 37 + x] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
      }
    }
  }
  // Column 40 lies in the 47-column page image but outside the 37 pixels sent, so it must not
  // appear in the decoded rows.
  draw(*driver, 40, 3, 0xFF0000);  // beyond the width sent
  driver->end_picture();

  const ps::Stream s = stream();
  ASSERT_EQ(s.jobs.size(), 1u);
  const ps::Page& decoded = s.jobs[0].pages[0];
  ASSERT_EQ(decoded.width, 37u);
  ASSERT_EQ(decoded.height, 11u);
  int mismatches = 0;
  ps::decode_page(out(), decoded, [&](uint32_t y, const uint8_t* rgb) {
    for (uint32_t x = 0; x < 37; ++x) {
      const std::array<uint8_t, 3> got{rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]};
      // Every mismatch is counted, but only the first five are reported.
      if (got != expected[y * 37 + x] && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << int(expected[y * 37 + x][0]) << ","
                      << int(expected[y * 37 + x][1]) << "," << int(expected[y * 37 + x][2]) << " got "
                      << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
      }
    }
  });
  EXPECT_EQ(mismatches, 0);
}

// Random pages of every depth, a row length that is no multiple of 4 or 16 (46 pixels converted,
// 37 sent) and an odd number of rows: every decoded pixel, the lone last row included, is what
// the per-pixel rule makes of the stored one.
TEST_F(PageOutput, EveryDepthDecodesToThePerPixelRule) {
  struct Case {
    const char* name;
    Entry entry;
    int32_t depth;
    int32_t grey;  // g_grey_rgb32 as begin_picture leaves it
  } const cases[] = {
      {"32-bit colour", Entry{VT_Color_System_RGB32, 256, 360, 360}, 24, 0},
      {"32-bit monochrome (grey levels)", Entry{VT_Color_System_RGB32, -256, 360, 360}, 24, 1},
      {"8-bit palette", Entry{VT_Color_System_Indexed8, 256, 360, 360}, 8, 0},
      {"1-bit", Entry{VT_Color_System_Bitonal, 2, 360, 360}, 1, 0},
  };
  // The palette is global and randomized below, so it is saved here and restored, along with
  // g_grey_rgb32, at the end.
  const std::array<Raster_Palette_Rgb, kPaletteRgbEntries> saved_palette = g_palette_rgb;
  // A fixed seed draws the same pages on every run.
  std::mt19937 random(20240613);
  const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  for (const Case& c : cases) {
    sink().clear();
    Page page;
    page.width = 37;
    page.rows = 7;
    page.entry = c.entry;
    Driver_Ptr driver = start(page);
    ASSERT_TRUE(driver->m_raster.m_context) << c.name;
    ASSERT_EQ(raster_page_depth(driver->m_color_system), c.depth) << c.name;
    ASSERT_EQ(g_grey_rgb32, c.grey) << c.name;
    driver->set_current_driver(driver.get());
    for (Raster_Palette_Rgb& entry : g_palette_rgb) {
      entry = Raster_Palette_Rgb{static_cast<int32_t>(below(256)), static_cast<int32_t>(below(256)),
                                 static_cast<int32_t>(below(256))};
    }

    // The stored page as the test wrote it: zero is what a new page holds.
    const int32_t columns = page.width + 10;
    std::vector<uint32_t> stored(static_cast<std::size_t>(columns) * 8, 0);
    const uint32_t specials[] = {0x000000, 0xFFFFFF, 0x5A5A5A, 0xFFFFFE, 0x010000};
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < columns; ++x) {
        // About one pixel in three is skipped and keeps the 0 a new page holds.
        if (below(3) == 0) continue;  // paper
        uint32_t v = 0;
        if (c.depth == 24) {
          v = (below(2) ? specials[below(5)] : below(0x01000000u)) | below(256) << 24;  // any fourth byte
          driver->m_raster.m_context->put32(x, y, v);
        } else if (c.depth == 8) {
          v = below(256);
          driver->m_raster.m_context->put8(x, y, static_cast<uint8_t>(v));
        } else {
          v = below(2);
          driver->m_raster.m_context->put1(x, y, static_cast<int32_t>(v));
        }
        stored[static_cast<std::size_t>(y) * columns + x] = v;
      }
    }
    const std::array<Raster_Palette_Rgb, kPaletteRgbEntries> palette = g_palette_rgb;
    driver->end_picture();

    // The rule, one pixel at a time.
    const auto expected = [&](uint32_t v) -> std::array<uint8_t, 3> {
      if (c.depth == 8) {
        // An 8-bit index takes the colour of the palette as it stood before end_picture.
        const Raster_Palette_Rgb& e = palette[v];
        return {static_cast<uint8_t>(e.red), static_cast<uint8_t>(e.green), static_cast<uint8_t>(e.blue)};
      }
      // 1-bit: a set bit prints black, a clear bit white.
      if (c.depth == 1) return v ? std::array<uint8_t, 3>{0, 0, 0} : std::array<uint8_t, 3>{255, 255, 255};
      uint8_t r = static_cast<uint8_t>(v), g = static_cast<uint8_t>(v >> 8), b = static_cast<uint8_t>(v >> 16);
      swap_black_white(r, g, b);
      if (c.grey != 0 && !(r == g && g == b)) r = g = b = static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100);
      return {r, g, b};
    };
    const ps::Stream s = stream();
    ASSERT_EQ(s.jobs.size(), 1u) << c.name;
    const ps::Page& decoded = s.jobs[0].pages[0];
    ASSERT_EQ(decoded.width, 37u) << c.name;
    ASSERT_EQ(decoded.height, 7u) << c.name;
    // Seven rows in bands of two leave a band of one row starting at 6.
    EXPECT_EQ(bands_of(decoded).back(), (std::pair<uint32_t, uint32_t>{6, 1})) << c.name << ": the lone last row";
    int mismatches = 0;
    ps::decode_page(out(), decoded, [&](uint32_t y, const uint8_t* rgb) {
      for (uint32_t x = 0; x < 37; ++x) {
        const std::array<uint8_t, 3> want = expected(stored[y * columns + x]);
        const std::array<uint8_t, 3> got{rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]};
        if (got != want && ++mismatches <= 5) {
          ADD_FAILURE() << c.name << ", pixel (" << x << ", " << y << "): expected " << int(want[0]) << ","
                        << int(want[1]) << "," << int(want[2]) << " got " << int(got[0]) << "," << int(got[1])
                        << "," << int(got[2]);
        }
      }
    });
    EXPECT_EQ(mismatches, 0) << c.name;
  }
  // Restored only when the loop runs to its end.
  g_palette_rgb = saved_palette;
  g_grey_rgb32 = 0;
}

TEST_F(PageOutput, ABandWiderThanThePageGetsPaperBeyondIt) {
  Driver_Ptr driver = start(Page{});
  // With the default width 21 the page image has 31 columns, 0 to 30.
  draw(*driver, 30, 0, 0x0000FF);  // the page image's last column
  driver->m_band_width = 35;       // five pixels more than the page image has
  driver->end_picture();
  const ps::Stream s = stream();
  ASSERT_EQ(s.jobs.size(), 1u);
  ASSERT_EQ(s.jobs[0].pages[0].width, 35u);
  std::vector<uint8_t> first;
  ps::decode_page(out(), s.jobs[0].pages[0], [&](uint32_t y, const uint8_t* rgb) {
    if (y == 0) first.assign(rgb, rgb + 35 * 3);
  });
  ASSERT_EQ(first.size(), 105u);
  // Pixel 30 starts at byte 3 x 30 = 90, and 0x0000FF decodes as 0, 0, 255.
  EXPECT_EQ((std::vector<int>{first[90], first[91], first[92]}), (std::vector<int>{0, 0, 255}));
  // Columns 31 to 34 have no image behind them and decode as white.
  for (int x = 31; x < 35; ++x) {
    EXPECT_EQ((std::vector<int>{first[3 * x], first[3 * x + 1], first[3 * x + 2]}), (std::vector<int>{255, 255, 255}))
        << "pixel " << x;
  }
}

TEST_F(PageOutput, BitonalAndIndexedPagesDecodeThroughTheirRules) {
  // Bitonal, an odd number of rows: set bits print black, and the palette table is left with
  // entry 0 black and entry 255 white.
  {
    Page page;
    page.width = 20;
    page.rows = 3;
    page.entry = Entry{VT_Color_System_Bitonal, 2, 360, 360};
    Driver_Ptr driver = start(page);
    driver->set_current_driver(driver.get());
    driver->m_raster.m_context->put1(4, 1, 1);
    // Both entries are set to 9, 9, 9 before end_picture; the checks below expect black in entry 0
    // and white in entry 255 afterwards.
    g_palette_rgb[0] = Raster_Palette_Rgb{9, 9, 9};
    g_palette_rgb[255] = Raster_Palette_Rgb{9, 9, 9};
    driver->end_picture();
    const ps::Stream s = stream();
    ASSERT_EQ(s.jobs.size(), 1u);
    EXPECT_EQ(integer_of(s.jobs[0].entries, "info.color_flag"), 0) << "a bitonal page is grey";
    std::vector<std::vector<uint8_t>> rows;
    ps::decode_page(out(), s.jobs[0].pages[0], [&](uint32_t, const uint8_t* rgb) { rows.emplace_back(rgb, rgb + 60); });
    ASSERT_EQ(rows.size(), 3u);
    // Three bytes per pixel: pixel 4 starts at byte 12, pixel 5 at byte 15.
    EXPECT_EQ(rows[1][12], 0);
    EXPECT_EQ(rows[1][15], 255);
    EXPECT_EQ(rows[0][12], 255);
    EXPECT_EQ(g_palette_rgb[0].red + g_palette_rgb[0].green + g_palette_rgb[0].blue, 0);
    EXPECT_EQ(g_palette_rgb[255].red + g_palette_rgb[255].green + g_palette_rgb[255].blue, 765);
  }
  // Indexed: an index prints the colour of its g_palette_rgb entry.
  {
    sink().clear();
    Page page;
    page.width = 20;
    page.rows = 2;
    page.entry = Entry{VT_Color_System_Indexed8, 256, 360, 360};
    Driver_Ptr driver = start(page);
    driver->set_current_driver(driver.get());
    driver->m_raster.m_context->put8(7, 0, 5);
    // The palette entries are copied before end_picture, and the decoded colours are compared to
    // these copies.
    const Raster_Palette_Rgb c5 = g_palette_rgb[5];
    const Raster_Palette_Rgb c0 = g_palette_rgb[0];
    driver->end_picture();
    const ps::Stream s = stream();
    std::vector<std::vector<uint8_t>> rows;
    ps::decode_page(out(), s.jobs[0].pages[0], [&](uint32_t, const uint8_t* rgb) { rows.emplace_back(rgb, rgb + 60); });
    ASSERT_EQ(rows.size(), 2u);
    // Pixel 7 is at bytes 21 to 23; untouched pixels hold index 0, so row 1 prints entry 0's
    // colour.
    EXPECT_EQ((std::vector<int>{rows[0][21], rows[0][22], rows[0][23]}),
              (std::vector<int>{c5.red, c5.green, c5.blue}));
    EXPECT_EQ((std::vector<int>{rows[1][0], rows[1][1], rows[1][2]}), (std::vector<int>{c0.red, c0.green, c0.blue}));
  }
}

TEST_F(PageOutput, PagesInARowLeaveNoWindowBehind) {
  // One driver, three pages: each begin and end pair opens and ends its own status window, and no
  // top-level window remains after any page.
  Driver_Ptr driver = start(Page{});
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) {
      VT_Document_Info info(L"C:\\plans\\site.dwg");
      driver->begin_picture(&info);
    }
    draw(*driver, page, page, 0xFF0000);
    driver->end_picture();
    EXPECT_TRUE(zwin::top_level_windows().empty()) << "page " << page;
  }
  EXPECT_EQ(watch_.windows.size(), 3u);
  EXPECT_EQ(stream().jobs.size(), 3u);
}

TEST(StatusBarRange, RangesAboveSixteenBitsAreNotCut) {
  // Outside the fixture: raster_set_bar_range is checked directly on a bare progress control.
  const HWND bar =
      CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 300, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  struct Row {
    int64_t max;
    int expected;
  } const rows[] = {{6, 6}, {65535, 65535}, {65536, 65536}, {70000, 70000}, {-5, 0}, {int64_t{1} << 40, INT32_MAX}};
  for (const Row& row : rows) {
    raster_set_bar_range(bar, row.max);
    const zwin::WindowState state = zwin::window_state(bar);
    EXPECT_EQ(state.range_min, 0) << row.max;
    EXPECT_EQ(state.range_max, row.expected) << row.max;
  }
  DestroyWindow(bar);
}

}  // namespace
