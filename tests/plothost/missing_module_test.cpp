// A host whose folder has no output module (this program is built into a folder without drv/):
// the device shows its message box at the page start and raises its error, which plothost shows
// with the message text of the resource library; nothing is written.
#include "plothost_test_support.h"

#include "host/plothost/host_error.h"

namespace plothost_test {
namespace {

class MissingModuleTest : public Plot_Test {};

TEST_F(MissingModuleTest, PageStartShowsTheMessageBoxAndRaisesTheDeviceError) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  ASSERT_FALSE(fs::exists(exe.parent_path() / "drv" / "Z_KQRT31.DLL")) << "this program must run without drv/";

  Plot_Setup s;
  const plothost::Plotter_Config config = make_config(s, output());
  try {
    plothost::plot(*plugin_, config, drawing("zerna-drawing 1\npage\ndot 10 10 0xFF0000\n"));
    ADD_FAILURE() << "the plot went through without its output module";
  } catch (const plothost::Plugin_Error& e) {
    const auto& d = e.details();
    EXPECT_TRUE(d.severe);
    EXPECT_EQ(d.message_id, 102);
    EXPECT_EQ(d.message, "INTERNAL ERROR - Device initialization failure");
    EXPECT_EQ(d.location, "RASTER_Driver::begin_picture");
    EXPECT_EQ(d.detail, "");
    EXPECT_EQ(e.report().rfind("Serious error 102: INTERNAL ERROR - Device initialization failure\n", 0), 0u)
        << e.report();
  }
  const auto& boxes = zwin::message_box_log();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Z_KQRT31.DLL has not been installed.");
  EXPECT_EQ(boxes[0].caption, L"Serious Tessarc error");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_FALSE(fs::exists(output())) << "nothing is written";
}

}  // namespace
}  // namespace plothost_test
