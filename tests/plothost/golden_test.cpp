// Golden checksums of the printer data for a table of configurations, kept in
// tests/plothost/golden/stream_checksums.txt, so that any change of output is seen. After an
// intended change, regenerate the file and review the difference:
//   ZERNA_UPDATE_GOLDEN=1 build/<x>/bin/plothost_golden_tests
// The data carries the output module's folder, the user and the computer: the test fixes them (the
// folder through a drive mapped to this program's folder), so the sums do not depend on the build
// folder or the machine.
#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "plothost_test_support.h"

#include "host/plothost/sample.h"

namespace plothost_test {
namespace {

struct Golden_Case {
  const char* name;
  Plot_Setup setup;
};

Plot_Setup user(int model, const char* source, const char* entry) {
  Plot_Setup s;
  s.model = model;
  s.source = source;
  s.size = "User-Golden";
  s.width_mm = 60;
  s.height_mm = 40;
  s.entry = entry;
  return s;
}

std::vector<Golden_Case> golden_cases() {
  std::vector<Golden_Case> cases = {
      {"M44_RollUser_360_Colour", user(44, "P0", "360 x 360 dpi, Colour (256)")},
      {"M44_RollUser_720_Colour", user(44, "P0", "720 x 720 dpi, Colour (256)")},
      {"M24_SaveRollUser_360_Mono", user(24, "P1", "360 x 360 dpi, Monochrome (256)")},
      {"M24_BorderlessUser_720_IndexedColour", user(24, "P2", "720 x 720 dpi, Indexed Colour")},
      {"M44_ManualUser_360_Bitonal", user(44, "P3", "360 x 360 dpi, Bitonal")},
      {"M44_ManualUser_720_Mono4", user(44, "P3", "720 x 720 dpi, Monochrome (4)")},
  };
  Plot_Setup copies = user(44, "P0", "720 x 720 dpi, Colour (4)");
  copies.copies = 3;
  copies.port = "USB001:";
  cases.push_back({"M44_RollUser_720_Colour4_ThreeCopies", copies});
  Plot_Setup substitution = user(24, "P0", "360 x 360 dpi, Colour (256)");
  substitution.custom = {{"RASTER_ChangeColor", "true"},   {"RASTER_ConvertColor1", "true"},
                         {"InkDensity_360", "-20"},         {"FeedOffset_360", "-70"},
                         {"VacuumIndex_360", "3"},          {"PlatenGapMode_360", "2"},
                         {"RollTensionMode_360", "1"},      {"PaperKindMode_mk_color", "1"}};
  cases.push_back({"M24_RollUser_360_Substitution", substitution});
  Plot_Setup a4;
  a4.size = "A4_Roll_Paper_Portrait";
  a4.width_mm = 0;
  cases.push_back({"M44_RollA4_360_Colour", a4});
  return cases;
}

class GoldenTest : public Plot_Test {};

TEST_F(GoldenTest, PrinterDataOfEachConfigurationIsUnchanged) {
  std::error_code ec;
  const fs::path exe_folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  ASSERT_TRUE(zwin::map_drive(L'P', exe_folder.string()));

  std::map<std::string, std::string> kept;
  {
    std::ifstream in(ZERNA_PLOTHOST_GOLDEN_FILE);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name, sum;
      fields >> name;
      std::getline(fields >> std::ws, sum);
      kept[name] = sum;
    }
  }

  std::string written =
      "# FNV-1a 64 and length of the printer data of each configuration of tests/plothost/golden_test.cpp\n"
      "# (the sample drawing plotted on it). After an intended change of output, regenerate with\n"
      "#   ZERNA_UPDATE_GOLDEN=1 build/<x>/bin/plothost_golden_tests\n";
  for (const Golden_Case& c : golden_cases()) {
    SCOPED_TRACE(c.name);
    const fs::path out = output(std::string(c.name) + ".prn");
    const plothost::Plotter_Config config = make_config(c.setup, out);
    const plothost::Plotter plotter(*plugin_, config);
    plothost::plot(*plugin_, config, drawing(plothost::sample_drawing(plotter.page()), "golden.drawing"));
    const std::vector<uint8_t> bytes = read_bytes(out);
    char sum[64];
    std::snprintf(sum, sizeof sum, "%016" PRIx64 " %zu", fnv1a64(bytes), bytes.size());
    written += std::string(c.name) + " " + sum + "\n";
    if (!std::getenv("ZERNA_UPDATE_GOLDEN")) {
      EXPECT_EQ(kept[c.name], sum) << "the printer data changed (see " ZERNA_PLOTHOST_GOLDEN_FILE ")";
    }
  }
  if (std::getenv("ZERNA_UPDATE_GOLDEN")) write_text(ZERNA_PLOTHOST_GOLDEN_FILE, written);
}

}  // namespace
}  // namespace plothost_test
