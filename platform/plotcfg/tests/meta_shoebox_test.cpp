// The driver description records what a driver set, in order; the shoebox carries the output
// name, the sink and the plot-status object into copies.
#include <plotcfg/plotcfg.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

class MetaShoeboxTest : public PlotcfgTest {};

std::vector<std::wstring> log_of(const VT_Described_Object& object) {
  std::vector<std::wstring> out;
  for (const VT_String& entry : object.get_call_log()) out.emplace_back(entry.c_str());
  return out;
}

TEST_F(MetaShoeboxTest, ModelRecordsEverySettingInOrder) {
  VT_Model model;
  model.set_model_id(0);
  model.set_model_options(0);
  model.set_manufacturer(L"");
  model.set_os_version(L"2,10,0");
  model.set_locale(L"4B00409");
  model.set_raster_device(true);
  model.set_port_type(0);
  for (LONG f : {3, 4, 7, 8}) model.add_supported_feature(5, f);
  model.set_descriptor(L"QZ46X86X 44");
  model.set_info(L"info");
  const std::vector<std::wstring> expected = {
      L"set_model_id=0", L"set_model_options=0", L"set_manufacturer=", L"set_os_version=2,10,0",
      L"set_locale=4B00409", L"set_raster_device=1", L"set_port_type=0", L"add_supported_feature=5,3",
      L"add_supported_feature=5,4", L"add_supported_feature=5,7", L"add_supported_feature=5,8",
      L"set_descriptor=QZ46X86X 44", L"set_info=info"};
  EXPECT_EQ(log_of(model), expected);
  ASSERT_EQ(model.get_supported_features().size(), 4u);
  EXPECT_EQ(model.get_supported_features()[1], (VT_Feature_Pair{5, 4}));
  EXPECT_TRUE(model.get_raster_device());
  EXPECT_EQ(model.get_name(), L"QZ46X86X 44");
}

TEST_F(MetaShoeboxTest, MetaCapabilitiesKeepCopiesOfFamilyAndModel) {
  auto* meta = new VT_Meta_Capabilities;
  VT_Smart_Pointer<VT_Meta_Capabilities> hold(meta);
  meta->set_version(L"1.00");
  meta->set_driver_flags(0);
  meta->set_description(L" - by ZERNA");
  {
    VT_Family family;
    family.set_family_id(0);
    family.set_descriptor(L"ZERNA");
    VT_Model model;
    model.set_descriptor(L"QZ46X86X");
    ASSERT_TRUE(meta->set_family(&family));
    ASSERT_TRUE(meta->set_model(&model));
    family.set_descriptor(L"changed");
  }  // the caller deletes its family and model
  ASSERT_TRUE(meta->get_family());
  EXPECT_EQ(meta->get_family()->get_descriptor(), L"ZERNA");
  EXPECT_EQ(meta->get_model()->get_descriptor(), L"QZ46X86X");

  VT_Smart_Pointer<VT_Meta_Capabilities> copy(meta->clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get_version(), L"1.00");
  EXPECT_EQ(copy->get_description(), L" - by ZERNA");
  EXPECT_NE(copy->get_model().get(), meta->get_model().get());
  EXPECT_EQ(log_of(*copy), log_of(*meta));
  EXPECT_EQ(log_of(*meta).back(), L"set_model=QZ46X86X");

  VT_Model other;
  vt_fault::fail_allocation(1);
  EXPECT_FALSE(meta->set_model(&other));
  EXPECT_EQ(meta->get_model()->get_descriptor(), L"QZ46X86X") << "a failed copy keeps the model";
}

TEST_F(MetaShoeboxTest, PlotStatusAnswersCancelQueriesAndCountsWriteFailures) {
  VT_Plot_Status status;
  EXPECT_EQ(status.status(VT_Plot_Status::Query_Cancel), 0);
  status.cancel_at_query(3);
  EXPECT_EQ(status.status(0), 0);
  EXPECT_EQ(status.status(0), 0);
  EXPECT_NE(status.status(0), 0) << "the third query from the arming";
  EXPECT_NE(status.status(0), 0) << "and every later one";
  EXPECT_EQ(status.status(VT_Plot_Status::Write_Failed), 0);
  EXPECT_EQ(status.write_failures(), 1);
  EXPECT_EQ(status.cancel_queries(), 5);
  status.set_cancelled(false);
  EXPECT_EQ(status.status(0), 0);
  EXPECT_EQ(status.calls(), (std::vector<LONG>{0, 0, 0, 0, 0, 2, 0}));
}

TEST_F(MetaShoeboxTest, ShoeboxCopySharesStatusAndSinkButNotTheTessarcShoebox) {
  VT_Smart_Pointer<VT_Plot_Status> status(new VT_Plot_Status);
  VT_Smart_Pointer<VT_Plotter_IO_Sink> sink(new VT_Memory_Sink);
  VT_Tessarc_Shoebox tessarc;
  tessarc.set_root_path(L"c:\\");
  tessarc.set_plot_status(status);
  VT_Shoebox shoebox;
  ASSERT_TRUE(shoebox.set_tessarc_shoebox(&tessarc));
  shoebox.set_output_name(L"C:\\out\\plot.prn");
  shoebox.set_output_sink(sink);

  VT_Std_Plotter_Definition definition;
  definition.set_shoebox(&shoebox);
  auto copy = definition.get_shoebox();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get_output_name(), L"C:\\out\\plot.prn");
  EXPECT_EQ(copy->get_output_sink().get(), sink.get());
  auto copied_tessarc = copy->get_tessarc_shoebox();
  ASSERT_TRUE(copied_tessarc);
  EXPECT_NE(copied_tessarc.get(), shoebox.get_tessarc_shoebox().get());
  EXPECT_EQ(copied_tessarc->get_root_path(), L"c:\\");
  // The device's two steps to the plot-status object.
  EXPECT_EQ(copy->get_tessarc_shoebox()->get_plot_status().get(), status.get());
}

}  // namespace
