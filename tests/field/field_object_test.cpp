// Field objects: the channels and their setters, direction ids, parameters, the base point,
// and the object list with its lookup cache and sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "field/field_object.h"
#include "field/object_list.h"

namespace brosselt {
namespace {

// Checks single objects through their setters and getters, and the object list through its free
// functions. The list is shared by the whole process, so the list tests use a fixture that empties
// it after each one. It holds shared pointers: an object goes away only when both the list and the
// test have let go of it. FindObject remembers its last hit, and several tests change or destroy
// that object to see that the memory is not believed blindly.
constexpr float kPi = 3.1415927f;

class ObjectListTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearObjects(); }

  // The caller gets a second reference beside the list's, so a test can keep an object alive after
  // it has left the list.
  static std::shared_ptr<CObject> Add(std::int32_t id) {
    auto object = std::make_shared<CObject>();
    object->id = id;
    AddObject(object);
    return object;
  }
};

TEST_F(ObjectListTest, LookupTakesTheFirstObjectWithTheIdAndNeverAGoneOne) {
  auto first = Add(1);
  auto second = Add(1);
  auto other = Add(2);
  EXPECT_EQ(FindObject(1), first.get());
  EXPECT_EQ(FindObject(2), other.get());
  EXPECT_EQ(FindObject(3), nullptr);
  EXPECT_EQ(FindObject(1), first.get());

  // The cached object is destroyed: the next lookup walks the list again.
  first.reset();
  second.reset();
  other.reset();
  // With the test's own pointers reset, this drops the last references and destroys the object
  // that the lookup remembers. The next lookup for id 1 must not return that old address.
  ClearObjects();
  auto fresh = Add(1);
  EXPECT_EQ(FindObject(1), fresh.get());
  EXPECT_EQ(FindSharedObject(fresh.get()), fresh);
  EXPECT_EQ(FindSharedObject(nullptr), nullptr);
  // This object was never added, so no shared pointer owns it and none may be made up for it.
  CObject outside;
  EXPECT_EQ(FindSharedObject(&outside), nullptr);
}

TEST_F(ObjectListTest, ALookupAfterTheCachedObjectsIdChangedWalksTheList) {
  auto a = Add(1);
  auto b = Add(2);
  ASSERT_EQ(FindObject(1), a.get());
  // The remembered object is still alive but no longer has id 1, so the lookup must compare the id
  // again before using it.
  a->id = 2;
  EXPECT_EQ(FindObject(1), nullptr);
  EXPECT_EQ(FindObject(2), a.get());  // a is ahead of b in the list
}

TEST_F(ObjectListTest, TheSweepTakesOutMarkedObjectsAndKeepsTheOrder) {
  auto a = Add(1), b = Add(2), c = Add(3), d = Add(4);
  b->SetFlag(CObject::kRemove, true);
  d->SetFlag(CObject::kRemove, true);
  // A weak pointer does not keep the object alive, so it shows whether the sweep dropped the last
  // reference.
  std::weak_ptr<CObject> gone = b;
  b.reset();
  EXPECT_EQ(SweepRemovedObjects(), 2u);
  EXPECT_TRUE(gone.expired());
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_EQ(Objects()[0], a);
  EXPECT_EQ(Objects()[1], c);
  EXPECT_EQ(SweepRemovedObjects(), 0u);
  // The test still holds d, so it is alive, but the lookup goes by the list and must not find it.
  EXPECT_EQ(FindObject(4), nullptr);
}

TEST(FieldObject, DefaultsAndTheYawFirstAngleSetter) {
  CObject o;
  EXPECT_EQ(o.flags, CObject::kActive | CObject::kVisible);
  EXPECT_EQ(o.GetScale(), D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(o.GetColor().a, 1.0f);
  EXPECT_EQ(o.GetTimeRate(), 1.0);
  // The three floats come as yaw, pitch, roll but are stored as pitch, yaw, roll, so (1, 2, 3)
  // reads back as (2, 1, 3). The vector overload further down does not reorder.
  o.SetAngle(1.0f, 2.0f, 3.0f);  // yaw, pitch, roll
  EXPECT_EQ(o.GetAngle(), D3DXVECTOR3(2.0f, 1.0f, 3.0f));
  EXPECT_EQ(o.GetYaw(), 1.0f);
  o.SetYaw(0.5f);
  EXPECT_EQ(o.GetAngle(), D3DXVECTOR3(2.0f, 0.5f, 3.0f));
  o.SetAngle(D3DXVECTOR3(4.0f, 5.0f, 6.0f));  // stored order as it is
  EXPECT_EQ(o.GetYaw(), 5.0f);
}

TEST(FieldObject, DirectionIdsRoundTripAndCoverAnEighthEach) {
  CObject o;
  for (int id = 0; id < 8; ++id) {
    o.SetDirID(id);
    EXPECT_NEAR(o.GetYaw(), id * kPi / 4, 1e-6f) << id;
    EXPECT_EQ(o.GetDirID(), id) << id;
  }
  struct Case {
    std::int32_t set;
    std::int32_t expected;
  } wraps[] = {{9, 1}, {-1, 7}, {-8, 0}, {16, 0}, {-9, 7}};
  // Ids wrap by eight in both directions: -9 plus 16 is 7. A plain remainder would leave negative
  // ids negative.
  for (const Case& c : wraps) {
    o.SetDirID(c.set);
    EXPECT_EQ(o.GetDirID(), c.expected) << c.set;
  }
  // Each id covers 22.5 degrees to either side of its direction, so 22.4 still gives 0 and 22.6
  // gives 1; id 2, at 90 degrees, ends at 112.5. Whole turns drop out: 9 pi / 2 is two turns and a
  // quarter, so 2. A yaw that is not a number gives 0.
  struct Yaw {
    float yaw;
    std::int32_t expected;
  } yaws[] = {
      {-kPi / 4, 7},          {7 * kPi / 4, 7},      {22.4f * kPi / 180, 0}, {22.6f * kPi / 180, 1},
      {-22.4f * kPi / 180, 0}, {112.4f * kPi / 180, 2}, {112.6f * kPi / 180, 3}, {-10 * kPi, 0},
      {9 * kPi / 2, 2},        {NAN, 0},
  };
  for (const Yaw& c : yaws) {
    o.SetYaw(c.yaw);
    EXPECT_EQ(o.GetDirID(), c.expected) << c.yaw;
  }
}

TEST(FieldObject, ParametersGrowWithZerosAndRefuseWildIndices) {
  CObject o;
  o.params = {3, 4};
  EXPECT_EQ(o.GetParam(5), 0);
  EXPECT_EQ(o.GetParam(-1), 0);
  // Writing index 5 into two values grows the list to six, with zeros at 2 to 4.
  EXPECT_TRUE(o.SetParam(5, 7));
  EXPECT_EQ(o.params, (std::vector<std::int32_t>{3, 4, 0, 0, 0, 7}));
  EXPECT_FALSE(o.SetParam(-1, 1));
  EXPECT_FALSE(o.SetParam(CObject::kMaxParamIndex + 1, 1));
  // Without the limit this index would ask for two thousand million entries. A refused write must
  // also leave the size at 6.
  EXPECT_FALSE(o.SetParam(0x7FFFFFFF, 1));
  EXPECT_EQ(o.params.size(), 6u);
  EXPECT_TRUE(o.SetParam(CObject::kMaxParamIndex, 9));
  EXPECT_EQ(o.GetParam(CObject::kMaxParamIndex), 9);
}

TEST(FieldObject, TheBasePointIgnoresThePosition) {
  CObject o;
  o.definition.sizeFactor = 2.0f;
  o.definition.halfWidth = 3.0f;
  o.definition.headHeight = 5.0f;
  o.definition.heightOffset = 1.0f;
  o.SetPos(100, 200, 300);
  D3DXVECTOR3 p;
  o.GetBasePoint(&p);
  // x is the half width 3 times the factor 2. y is the head height 5 times 2 plus the offset 1,
  // which is not scaled itself, or the result would be 12.
  EXPECT_EQ(p, D3DXVECTOR3(6.0f, 11.0f, 0.0f));
}

}  // namespace
}  // namespace brosselt
