// The pool and VT_Smart_Pointer: counting, deletion by the last holder, base and derived holders
// of one object, holders of a type the dropping code only declares.
#include <plotcfg/vt_object.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_smart_pointer.h>

#include "test_support.h"

namespace {

int g_destroyed = 0;

class Counted : public VT_Object {
 public:
  ~Counted() override { ++g_destroyed; }
};

// A second base in front of VT_Object puts the VT_Object part at another address.
struct Padding {
  virtual ~Padding() = default;
  long pad[3] = {};
};
class Derived : public Padding, public Counted {};

class SmartPointerTest : public PlotcfgTest {
 protected:
  void SetUp() override {
    PlotcfgTest::SetUp();
    g_destroyed = 0;
  }
};

TEST_F(SmartPointerTest, LastHolderDeletesTheObject) {
  auto* object = new Counted;
  const void* key = vt_pool_key(object);
  {
    VT_Smart_Pointer<Counted> first(object);
    EXPECT_EQ(first.use_count(), 1);
    {
      VT_Smart_Pointer<Counted> second = first;
      EXPECT_EQ(second.use_count(), 2);
      EXPECT_EQ(SPMP().reference_count(object), 2);
    }
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(g_destroyed, 0);
  }
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(SPMP().count_key(key), 0);
}

TEST_F(SmartPointerTest, BaseAndDerivedHoldersShareOneCount) {
  auto* object = new Derived;
  VT_Smart_Pointer<Derived> derived(object);
  {
    VT_Smart_Pointer<VT_Object> base = derived;
    ASSERT_NE(static_cast<const void*>(base.get()), static_cast<const void*>(object))
        << "the test needs a base at another address";
    EXPECT_EQ(base.use_count(), 2);
    EXPECT_EQ(SPMP().reference_count(static_cast<Padding*>(object)), 2);
  }
  // A holder made from a base pointer later finds the same entry.
  VT_Smart_Pointer<VT_Object> from_base(static_cast<VT_Object*>(object));
  EXPECT_EQ(from_base.use_count(), 2);
  derived.reset();
  EXPECT_EQ(g_destroyed, 0);
  from_base.reset();  // deletes through the virtual destructor
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(SmartPointerTest, DroppingAnObjectNobodyRegisteredTellsTheCallerToDelete) {
  Counted object;
  EXPECT_TRUE(SPMP().drop_reference(&object));
  SPMP().add_reference(&object);
  SPMP().add_reference(&object);
  EXPECT_FALSE(SPMP().drop_reference(&object));
  EXPECT_TRUE(SPMP().drop_reference(&object));
  EXPECT_FALSE(SPMP().drop_reference(static_cast<Counted*>(nullptr)));
}

TEST_F(SmartPointerTest, DetachDropsTheReferenceWithoutDeleting) {
  auto* object = new Counted;
  VT_Smart_Pointer<Counted> holder(object);
  EXPECT_EQ(holder.detach(), object);
  EXPECT_FALSE(holder);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(SPMP().reference_count(object), 0);
  delete object;
}

TEST_F(SmartPointerTest, CastsShareTheCountAndAFailedDynamicCastIsEmpty) {
  VT_Smart_Pointer<VT_Object> base(new Derived);
  auto derived = vt_dynamic_pointer_cast<Derived>(base);
  ASSERT_TRUE(derived);
  EXPECT_EQ(base.use_count(), 2);
  auto counted = vt_static_pointer_cast<Counted>(base);
  EXPECT_EQ(base.use_count(), 3);
  VT_Smart_Pointer<VT_Object> other(new Counted);
  EXPECT_FALSE(vt_dynamic_pointer_cast<Derived>(other));
  EXPECT_EQ(other.use_count(), 1);
}

TEST_F(SmartPointerTest, AssignmentMovesAndSelfAssignmentKeepTheCount) {
  VT_Smart_Pointer<Counted> a(new Counted);
  VT_Smart_Pointer<Counted> b(new Counted);
  a = a;
  EXPECT_EQ(a.use_count(), 1);
  a = b;  // a's first object loses its last holder
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(b.use_count(), 2);
  VT_Smart_Pointer<Counted> c = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(c.use_count(), 2);
  c = nullptr;
  b = nullptr;
  EXPECT_EQ(g_destroyed, 2);
}

}  // namespace

// The library declares VT_Palette but never defines it: the test defines one, and the standard
// definition, which drops its holder argument without knowing the type, must delete it as a
// VT_Palette when it drops the last reference.
class VT_Palette : public VT_Object {
 public:
  explicit VT_Palette(bool* destroyed) : m_destroyed(destroyed) {}
  ~VT_Palette() override { *m_destroyed = true; }

 private:
  bool* m_destroyed;
};

namespace {

TEST_F(SmartPointerTest, CodeThatOnlyDeclaresTheTypeDeletesItAsTheRightType) {
  bool destroyed = false;
  VT_Std_Plotter_Definition definition;
  VT_Smart_Pointer<VT_Palette> palette(new VT_Palette(&destroyed));
  EXPECT_FALSE(definition.get_true_device_colors(palette));
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(palette.use_count(), 1);
  EXPECT_FALSE(definition.get_true_device_colors(std::move(palette)));
  EXPECT_TRUE(destroyed);
}

}  // namespace
