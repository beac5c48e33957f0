// The documentation as a user's reference: every value `plothost decode` prints is explained in
// docs/printer-stream.md, every custom key `plothost info` lists in docs/custom-keys.md and every
// configuration key in docs/plothost.md, each as an entry of its own (the name in backquotes); the
// table of the dialogs' controls against the templates; and what the pages claim, held to a run.
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "plothost_test_support.h"

#include "host/plothost/decode.h"
#include "host/plothost/info.h"
#include "host/plothost/sample.h"
#include "host/plothost/text.h"

#include <win/zres.h>

namespace plothost_test {
namespace {

std::string doc(const std::string& name) {
  const auto bytes = read_bytes(fs::path(ZERNA_DOCS_DIR) / name);
  return std::string(bytes.begin(), bytes.end());
}

// The names of "name = value" lines.
std::set<std::string> names_of(const std::string& text) {
  std::set<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find(" = ");
    if (equals != std::string::npos) names.insert(line.substr(0, equals));
  }
  return names;
}

// A decoded name as the reference spells it: without its job, with its page as page<p>.
std::string reference_name(const std::string& name) {
  static const std::regex job("^job[0-9]+\\.");
  static const std::regex page("^page[0-9]+\\.");
  return std::regex_replace(std::regex_replace(name, job, ""), page, "page<p>.");
}

class DocsTest : public Plot_Test {};

TEST_F(DocsTest, EveryDecodedNameHasAnEntry) {
  // Jobs of every kind the device makes: bordered and borderless, colour and monochrome, both
  // models, the fourth colour module; the decoder's golden stream adds a monochrome gamma record.
  const auto golden = read_bytes(ZERNA_DECODER_GOLDEN_RECORDS);
  std::set<std::string> names = names_of(std::string(golden.begin(), golden.end()));
  ASSERT_FALSE(names.empty());
  Plot_Setup setups[4];
  setups[1].model = 24, setups[1].source = "P2", setups[1].entry = "720 x 720 dpi, Monochrome (256)";
  setups[2].source = "P3", setups[2].entry = "360 x 360 dpi, Indexed Colour", setups[2].custom = {{"Color4Mode", "1"}};
  setups[3].model = 24, setups[3].copies = 2, setups[3].port = "USB001:", setups[3].entry = "720 x 720 dpi, Bitonal";
  for (const Plot_Setup& setup : setups) {
    plothost::plot(*plugin_, make_config(setup, output()), drawing("zerna-drawing 1\ndot 5 5 0xFF0000\n"));
    const Decoded d = decode_file(output());
    const auto found = names_of(printer_stream::records_text(d.stream));
    names.insert(found.begin(), found.end());
  }
  std::set<std::string> entries;
  for (const std::string& name : names) entries.insert("`" + reference_name(name) + "`");
  const std::string reference = doc("printer-stream.md");
  for (const std::string& entry : entries) {
    EXPECT_NE(reference.find(entry), std::string::npos) << entry << " is not explained in docs/printer-stream.md";
  }
}

TEST_F(DocsTest, EveryKeyInfoListsHasAnEntry) {
  const std::string keys_page = doc("custom-keys.md");
  const std::string plothost_page = doc("plothost.md");
  for (const char* model : {"QZ46X86X-24", "QZ46X86X-44"}) {
    const plothost::Plotter plotter(*plugin_, model);
    std::istringstream lines(plothost::info_text(*plugin_, plotter));
    bool in_keys = false;
    bool in_configuration = false;
    int keys = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) {
        in_configuration = false;
        continue;
      }
      if (line.rfind("Configuration (", 0) == 0) in_configuration = true;
      if (line.rfind("  key ", 0) == 0) {
        in_keys = true;
        continue;
      }
      if (in_configuration && line.rfind("  ", 0) == 0) {
        const std::string key = "`" + line.substr(2, line.find(" = ") - 2) + "`";
        EXPECT_NE(plothost_page.find(key), std::string::npos) << key << " is not in docs/plothost.md";
      }
      if (in_keys) {
        const std::string key = "`" + line.substr(2, line.find(' ', 2) - 2) + "`";
        EXPECT_NE(keys_page.find(key), std::string::npos) << key << " is not in docs/custom-keys.md";
        ++keys;
      }
    }
    EXPECT_EQ(keys, static_cast<int>(plotter.custom_keys().size())) << model << ": info lists every key";
  }
}

// docs/plothost.md: "(4)" and "(256)" are only the entry's colour count, and the device reads only
// its sign, so the two entries of a kind give the same printer data.
TEST_F(DocsTest, FourAndTwoHundredFiftySixColourEntriesGiveTheSameData) {
  for (const char* kind : {"Colour", "Monochrome"}) {
    for (const char* dpi : {"360 x 360 dpi", "720 x 720 dpi"}) {
      std::vector<uint8_t> data[2];
      for (int i = 0; i < 2; ++i) {
        Plot_Setup setup;
        setup.entry = std::string(dpi) + ", " + kind + (i == 0 ? " (4)" : " (256)");
        const plothost::Plotter_Config config = make_config(setup, output());
        const plothost::Plotter plotter(*plugin_, config);
        plothost::plot(*plugin_, config, drawing(plothost::sample_drawing(plotter.page())));
        data[i] = read_bytes(output());
      }
      EXPECT_FALSE(data[0].empty());
      EXPECT_TRUE(data[0] == data[1]) << dpi << ", " << kind << " (4) and (256)";
    }
  }
}

// docs/drawing-file.md: an image is placed one file pixel per device pixel, so a 120 x 80 image is
// 120 x 80 pixels of the page at either resolution (4.2 x 2.8 mm at 720 dpi).
TEST_F(DocsTest, AnImageIsPlacedOneFilePixelPerDevicePixel) {
  std::string image = "image 10 20 rgb 120 80 ";
  for (int i = 0; i < 120 * 80; ++i) image += "00000000";
  for (const char* entry : {"720 x 720 dpi, Colour (256)", "360 x 360 dpi, Colour (256)"}) {
    Plot_Setup setup;
    setup.entry = entry;
    plothost::plot(*plugin_, make_config(setup, output()), drawing("zerna-drawing 1\nunits mm\npage\n" + image + "\n"));
    const Decoded d = decode_file(output());
    const printer_stream::Page& page = d.stream.jobs.at(0).pages.at(0);
    uint32_t left = page.width, right = 0, top = page.height, bottom = 0;
    printer_stream::decode_page(d.bytes, page, [&](uint32_t y, const uint8_t* rgb) {
      for (uint32_t x = 0; x < page.width; ++x) {
        if (rgb[3 * x] == 255 && rgb[3 * x + 1] == 255 && rgb[3 * x + 2] == 255) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    });
    EXPECT_EQ(right - left + 1, 120u) << entry;
    EXPECT_EQ(bottom - top + 1, 80u) << entry;
  }
}

// docs/plothost.md shows what `plothost properties` prints for the README's red-to-blue script:
// the README's line makes the script, the page's command runs, and it prints what the page shows.
TEST_F(DocsTest, ThePropertiesExamplePrintsWhatARunPrints) {
  const auto readme_bytes = read_bytes(fs::path(ZERNA_DOCS_DIR) / ".." / "README.md");
  const std::string readme(readme_bytes.begin(), readme_bytes.end());
  const std::size_t script_at = readme.find("printf 'dialog 101");
  ASSERT_NE(script_at, std::string::npos) << "the README makes red-to-blue.actions";
  const std::string make_script = readme.substr(script_at, readme.find('\n', script_at) - script_at);
  ASSERT_NE(make_script.find("> red-to-blue.actions"), std::string::npos) << make_script;

  const std::string page = doc("plothost.md");
  const std::string command =
      "$ plothost properties --config poster.cfg --actions red-to-blue.actions --pictures shots\n";
  const std::size_t block = page.find(command);
  ASSERT_NE(block, std::string::npos) << "docs/plothost.md shows the properties example";
  const std::size_t shown_at = block + command.size();
  const std::string shown = page.substr(shown_at, page.find("```", shown_at) - shown_at);

  const std::string folder = folder_.path().string();
  const std::string plothost = "'" ZERNA_TEST_PLOTHOST "' --plugin '" + plugin_file_.string() + "'";
  const std::string run = "cd '" + folder + "' && export TMPDIR='" + folder + "' && " + plothost +
                          " config create poster.cfg --size User-Poster --width 800 --height 1000 > /dev/null && " +
                          make_script + " && " + plothost + command.substr(10, command.size() - 11) + " > out.txt";
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run;
  const auto out = read_bytes(folder_.path() / "out.txt");
  EXPECT_EQ(std::string(out.begin(), out.end()), shown);
}

// docs/plothost.md's `config set` example prints what the page shows, warns of nothing, and its
// plot holds what it sets: two copies (two jobs) with the ink density 7 % of the family read.
TEST_F(DocsTest, TheConfigSetExampleChangesWhatItSays) {
  const std::string page = doc("plothost.md");
  const std::string command = "$ plothost config set poster.cfg ";
  const std::size_t block = page.find(command);
  ASSERT_NE(block, std::string::npos) << "docs/plothost.md shows the config set example";
  const std::size_t shown_at = page.find('\n', block) + 1;
  std::string shown = page.substr(shown_at, page.find("```", shown_at) - shown_at);
  // The example is indented as its list item is.
  shown = std::regex_replace(shown, std::regex("(^|\n)  "), "$1");
  shown = shown.substr(0, shown.find_last_not_of(' ') + 1);

  const std::string folder = folder_.path().string();
  const std::string plothost = "'" ZERNA_TEST_PLOTHOST "'";
  const std::string arguments = page.substr(block + 11, shown_at - 1 - (block + 11));
  const std::string run = "cd '" + folder + "' && " + plothost +
                          " config create poster.cfg --size User-Poster --width 800 --height 1000 > /dev/null && " +
                          plothost + " " + arguments +
                          " > out.txt 2> err.txt && printf 'zerna-drawing 1\\ndot 5 5\\n' > "
                          "d.drawing && " +
                          plothost + " plot --config poster.cfg d.drawing > /dev/null 2>> err.txt";
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run;
  const auto out = read_bytes(folder_.path() / "out.txt");
  EXPECT_EQ(std::string(out.begin(), out.end()), shown);
  const auto err = read_bytes(folder_.path() / "err.txt");
  EXPECT_EQ(std::string(err.begin(), err.end()).find("warning"), std::string::npos)
      << std::string(err.begin(), err.end());
  const Decoded d = decode_file(folder_.path() / "poster.prn");
  ASSERT_EQ(d.stream.jobs.size(), 2u) << "two copies";
  for (std::size_t job = 0; job < 2; ++job) {
    const printer_stream::Entry* density = d.entry(job, "adjustment.ink_density");
    ASSERT_NE(density, nullptr);
    EXPECT_EQ(density->integer, 1095) << "(7 / 100 + 1) x 1024";
  }
}

// docs/drawing-file.md: in device pixels the top row printed is y = H and the bottom one y = 1; a
// dot at y = 0 is not printed. x = 0 is the left column.
TEST_F(DocsTest, TheBottomRowIsYOne) {
  Plot_Setup setup;
  setup.background = 0xFFFFFF;
  plothost::Plotter_Config config = make_config(setup, output());
  const int32_t height = [&] {
    // The height of the page as a plot of one dot shows it.
    plothost::plot(*plugin_, config, drawing("zerna-drawing 1\npage\ndot 5 5\n"));
    return static_cast<int32_t>(decode_file(output()).stream.jobs.at(0).pages.at(0).height);
  }();
  const std::string H = std::to_string(height);
  plothost::plot(*plugin_, config,
                 drawing("zerna-drawing 1\npage\ncolor 0x000000\ndot 0 1\ndot 10 0\ndot 20 1\ndot 30 " + H + "\n"));
  const Decoded d = decode_file(output());
  const printer_stream::Page& page = d.stream.jobs.at(0).pages.at(0);
  ASSERT_EQ(page.height, static_cast<uint32_t>(height));
  std::vector<std::pair<uint32_t, uint32_t>> dark;  // (x, y) with y counted from the bottom as the drawing does
  printer_stream::decode_page(d.bytes, page, [&](uint32_t row, const uint8_t* rgb) {
    for (uint32_t x = 0; x < page.width; ++x) {
      if (rgb[3 * x] < 128) dark.emplace_back(x, page.height - row);
    }
  });
  std::sort(dark.begin(), dark.end());
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 1}, {20, 1}, {30, static_cast<uint32_t>(height)}};
  EXPECT_EQ(dark, expected);
}

// A control's kind as the control table names it.
std::string kind_of(const zres::DialogItem& item) {
  if (item.window_class == L"Button") {
    const DWORD type = item.style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return "group";
    return type == BS_AUTOCHECKBOX || type == BS_CHECKBOX ? "check box" : "button";
  }
  if (item.window_class == L"ComboBox") return (item.style & CBS_OWNERDRAWFIXED) ? "colour list" : "list";
  if (item.window_class == L"Edit") return "number field";
  if (item.window_class == L"msctls_trackbar32") return "slider";
  if (item.window_class == L"Static") return "label";
  return plothost::narrow(item.window_class);
}

// The control table of docs/plothost.md against the dialog templates the plug-in carries: every
// control with an id of dialogs 101 and 133 has its row, with the template's kind and caption,
// and the table names no other.
TEST(DocsControls, TheControlTableMatchesTheTemplates) {
  const std::string page = doc("plothost.md");
  const std::size_t start = page.find("#### The controls of dialogs 101 and 133");
  ASSERT_NE(start, std::string::npos);
  std::map<std::pair<int, int>, std::pair<std::string, std::string>> documented;  // (dialog, id) -> kind, caption
  std::istringstream lines(page.substr(start));
  bool in_table = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| dialog |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) break;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      const std::size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    ASSERT_GE(cells.size(), 4u) << line;
    const auto key = std::make_pair(std::stoi(cells[0]), std::stoi(cells[1]));
    EXPECT_TRUE(documented.emplace(key, std::make_pair(cells[2], cells[3])).second) << "a second row: " << line;
  }
  ASSERT_FALSE(documented.empty());

  const HINSTANCE module = zres::register_memory_module_from_file(zwin::windows_path(ZERNA_TEST_PLUGIN).c_str());
  ASSERT_NE(module, nullptr);
  std::set<std::pair<int, int>> in_templates;
  for (const int dialog : {101, 133}) {
    const zres::DialogTemplate* tpl = zres::find_dialog(module, dialog);
    ASSERT_NE(tpl, nullptr) << dialog;
    for (const zres::DialogItem& item : tpl->items) {
      if (item.id == -1 || item.id == 0xFFFF) continue;  // IDC_STATIC: nothing a script can name
      const std::string kind = kind_of(item);
      const auto key = std::make_pair(dialog, item.id);
      in_templates.insert(key);
      const auto row = documented.find(key);
      if (row == documented.end()) {
        ADD_FAILURE() << "dialog " << dialog << " control " << item.id << " (" << kind << " \""
                      << plothost::narrow(item.text) << "\") has no row in docs/plothost.md";
        continue;
      }
      EXPECT_EQ(row->second.first, kind) << "dialog " << dialog << " control " << item.id;
      EXPECT_EQ(row->second.second, plothost::narrow(item.text)) << "dialog " << dialog << " control " << item.id;
    }
  }
  for (const auto& [key, row] : documented) {
    EXPECT_TRUE(in_templates.count(key)) << "docs/plothost.md names dialog " << key.first << " control " << key.second
                                         << ", which the template does not have";
  }
  zres::unregister_memory_module(module);
}

}  // namespace
}  // namespace plothost_test
