// VT_Object_List: order, look-up by name, holders that outlive the list, deep copies that are
// all or nothing.
#include <plotcfg/plotcfg.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

class ObjectListTest : public PlotcfgTest {};

std::vector<std::wstring> names(const VT_Media_Type_List& list) {
  std::vector<std::wstring> out;
  for (const auto& item : list) out.emplace_back(item->get_name().c_str());
  return out;
}

TEST_F(ObjectListTest, KeepsOrderAndFindsTheFirstOfAName) {
  VT_Media_Type_List list;
  EXPECT_TRUE(list.append(new VT_Media_Type(L"Plain", 1)));
  EXPECT_TRUE(list.append(new VT_Media_Type(L"Coated", 2)));
  EXPECT_TRUE(list.append(new VT_Media_Type(L"Coated", 3)));
  EXPECT_FALSE(list.append(static_cast<VT_Media_Type*>(nullptr)));
  EXPECT_EQ(names(list), (std::vector<std::wstring>{L"Plain", L"Coated", L"Coated"}));
  EXPECT_EQ(list.find_by_name(L"Coated")->get_value(), 2);
  EXPECT_EQ(list.index_of(L"Coated"), 1);
  EXPECT_EQ(list.index_of(L"Film"), -1);
  EXPECT_FALSE(list.get(3));
  EXPECT_FALSE(list.get(-1));

  auto kept = list.get(0);
  EXPECT_TRUE(list.remove(0));
  EXPECT_FALSE(list.remove(5));
  EXPECT_EQ(kept->get_name(), L"Plain") << "a holder outlives the element's removal";
  EXPECT_TRUE(list.replace(1, new VT_Media_Type(L"Film", 4)));
  EXPECT_EQ(names(list), (std::vector<std::wstring>{L"Coated", L"Film"}));
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST_F(ObjectListTest, CopyIsDeepAndAllOrNothing) {
  VT_Media_Type_List list;
  list.append(new VT_Media_Type(L"Plain", 1));
  list.append(new VT_Media_Type(L"Coated", 2));
  VT_Smart_Pointer<VT_Media_Type_List> copy(list.clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(names(*copy), names(list));
  EXPECT_NE(copy->get(0).get(), list.get(0).get());

  VT_Media_Type_List target;
  target.append(new VT_Media_Type(L"Old", 9));
  vt_fault::fail_allocation(2);  // the second element's copy
  EXPECT_FALSE(target.copy_from(list));
  EXPECT_EQ(names(target), (std::vector<std::wstring>{L"Old"})) << "a failed copy leaves the list as it was";
  vt_fault::fail_allocation(1);
  EXPECT_FALSE(list.append_copy(*list.get(0)));
  EXPECT_EQ(list.count(), 2);
}

}  // namespace
