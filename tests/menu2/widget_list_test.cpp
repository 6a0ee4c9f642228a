// The widget list: groups, top group and focus after sorts, focus moves, widgets that
// destroy themselves or open new groups during a pass, input only for widgets drawn in
// the previous frame, pointer placement and the balloon slot.
#include <gtest/gtest.h>

#include <memory>

#include "core/settings.h"
#include "menu2/advancables.h"
#include "widget_fixture.h"

namespace {

using menu2::InputEvent;

class WidgetListTest : public WidgetsTest {
 protected:
  // Delivers one key press (Decide) after a frame without keys; the log keeps only what
  // the press caused.
  void Press(std::vector<std::string>* log = nullptr) {
    unsigned char keys[256] = {};
    menu2::InputSnapshot s;
    s.keys = keys;
    list().SampleInput(s);
    list().DeliverQueued();
    if (log) log->clear();
    keys[28] = 0x80;
    list().SampleInput(s);
    list().DeliverQueued();
  }
};

TEST_F(WidgetListTest, GroupsTopGroupAndFocusFollowSorts) {
  std::vector<std::string> log;
  auto a = std::make_unique<TestWidget>("a", &log);
  EXPECT_EQ(a->group, 1);  // first widget of an empty list
  EXPECT_EQ(a->serialId, 1);
  auto b = std::make_unique<TestWidget>("b", &log);
  EXPECT_EQ(b->group, 1);
  list().SortIfNeeded();
  EXPECT_EQ(list().First(), b.get());  // new widgets go to the front of their group
  EXPECT_EQ(list().Focused(), b.get());
  EXPECT_TRUE(a->inTopGroup && b->inTopGroup);
  EXPECT_TRUE(b->IsGroupHead());
  EXPECT_FALSE(a->IsGroupHead());

  auto c = std::make_unique<TestWidget>("c", &log);
  a->logStates = b->logStates = c->logStates = true;
  list().StartNewGroup(c.get());
  EXPECT_EQ(c->group, 2);
  log.clear();
  list().SortIfNeeded();
  EXPECT_EQ(list().First(), c.get());
  EXPECT_FALSE(a->inTopGroup);
  EXPECT_EQ(log, (std::vector<std::string>{"c top", "b below", "a below", "b blur", "c focus"}));
  EXPECT_TRUE(c->IsGroupHead());
  EXPECT_TRUE(b->IsGroupHead());

  // A disabled widget is never brought to the front; raising a group lifts all of it.
  a->SetEnabled(false);
  EXPECT_FALSE(a->BringToFront());
  b->BringGroupToFront();
  list().SortIfNeeded();
  EXPECT_EQ(list().First(), b.get());
  EXPECT_EQ(a->group, 3);
  EXPECT_TRUE(a->inTopGroup);
  EXPECT_FALSE(c->inTopGroup);
  EXPECT_FALSE(c->JoinGroupOf(nullptr));
  EXPECT_TRUE(c->JoinGroupOf(b.get()));
  EXPECT_EQ(c->group, 3);
  // Enabling a widget brings the first enabled one to the front.
  b->SetEnabled(false);
  list().FrontFirstEnabled();
  list().SortIfNeeded();
  EXPECT_EQ(list().First(), c.get());

  c.reset();
  b.reset();
  a.reset();
  EXPECT_EQ(list().Focused(), nullptr);
  EXPECT_EQ(list().CurrentGroup(), 1);
  TestWidget again("again");
  EXPECT_EQ(again.serialId, 1);  // serial ids start again once every widget is gone
}

TEST_F(WidgetListTest, FocusMovesByIdWithinTheGroup) {
  TestWidget a("a"), b("b"), c("c"), d("d");
  list().StartNewGroup(&d);  // another group: never a candidate
  list().SortIfNeeded();
  c.SetEnabled(false);
  EXPECT_EQ(list().FocusNext(&a), &b);
  EXPECT_EQ(list().FocusNext(&b), &a);  // c disabled: wraps to the smallest id
  EXPECT_EQ(list().FocusPrevious(&a), &b);
  list().SortIfNeeded();
  EXPECT_EQ(list().First(), &d);
  TestWidget lone("lone");
  list().StartNewGroup(&lone);
  EXPECT_EQ(list().FocusNext(&lone), &lone);
}

TEST_F(WidgetListTest, InputOnlyForWidgetsDrawnInThePreviousFrame) {
  std::vector<std::string> log;
  TestWidget a("a", &log), b("b", &log);
  b.visible = false;
  DrawFrame();
  Press(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"a 15"}));
  // Below the minimum drawn group: not drawn, so no input in the next frame.
  list().minimumDrawnGroup = 5;
  DrawFrame();
  Press(&log);
  EXPECT_TRUE(log.empty());
}

TEST_F(WidgetListTest, WidgetsMayDestroyThemselvesOrOpenGroupsDuringPasses) {
  std::vector<std::string> log;
  auto doomed = std::make_unique<TestWidget>("doomed", &log);
  auto keeper = std::make_unique<TestWidget>("keeper", &log);
  auto opener = std::make_unique<TestWidget>("opener", &log);
  std::unique_ptr<TestWidget> opened;
  doomed->onInput = [&](TestWidget*, const InputEvent& e, std::uint32_t flags) {
    if (e.id == menu2::Input_Decide) doomed.reset();
    return flags;
  };
  opener->onInput = [&](TestWidget*, const InputEvent& e, std::uint32_t flags) {
    if (e.id == menu2::Input_Decide && !opened) {
      opened = std::make_unique<TestWidget>("opened", &log);
      list().StartNewGroup(opened.get());
    }
    return flags;
  };
  DrawFrame();
  Press(&log);
  // Walk order is list order (newest first); every survivor sees the event once.
  EXPECT_EQ(log, (std::vector<std::string>{"opener 15", "keeper 15", "doomed 15"}));
  EXPECT_EQ(doomed, nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(list().First(), opened.get());
  // The new group takes input only after it has been drawn once.
  Press(&log);
  EXPECT_TRUE(log.empty());
  DrawFrame();
  Press(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"opened 15"}));

  // A widget that destroys itself while drawn; the others are still drawn once.
  opened->onDraw = [&](TestWidget*) { opened.reset(); };
  const int keeperDraws = keeper->draws;
  DrawFrame();
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(keeper->draws, keeperDraws + 1);
}

// A frame's events all go to the group that was on top when its delivery began: a key that
// opens a new group (or lifts a drawn one) does not take the rest of the frame's events.
TEST_F(WidgetListTest, AFramesEventsGoToTheGroupOnTopWhenDeliveryBegan) {
  std::vector<std::string> log;
  TestWidget below("below", &log);
  TestWidget opener("opener", &log);
  std::unique_ptr<TestWidget> opened;
  opener.onInput = [&](TestWidget*, const InputEvent& e, std::uint32_t flags) {
    if (e.id == menu2::Input_Decide && (e.flags & menu2::kEventPressed)) {
      if (!opened) {
        opened = std::make_unique<TestWidget>("opened", &log);
        list().StartNewGroup(opened.get());
      }
    }
    return flags | menu2::kDispatchStop;
  };
  list().StartNewGroup(&opener);
  DrawFrame();
  unsigned char keys[256] = {};
  menu2::InputSnapshot s;
  s.keys = keys;
  s.mouse[0] = false;
  list().SampleInput(s);
  list().DeliverQueued();
  log.clear();
  // Enter and the left button pressed in the same frame: Decide (15) is queued before the
  // press (17), and both reach the opener although Decide opened a group above it.
  keys[28] = 0x80;
  s.mouse[0] = true;
  list().SampleInput(s);
  list().DeliverQueued();
  EXPECT_EQ(log, (std::vector<std::string>{"opener 15", "opener 17"}));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(list().First(), opened.get());

  // Next frame the new group is on top: the releases go to it alone once it was drawn.
  DrawFrame();
  keys[28] = 0;
  s.mouse[0] = false;
  log.clear();
  list().SampleInput(s);
  list().DeliverQueued();
  // (Drawn once, the new widget is then offered the pointer placement it asked for.)
  EXPECT_EQ(log, (std::vector<std::string>{"opened 15", "opened 17", "opened place"}));

  // A key that lifts a group drawn in the last frame: the frame's later events still go to
  // the group that was on top before it.
  opened->onInput = [&](TestWidget*, const InputEvent& e, std::uint32_t flags) {
    if (e.id == menu2::Input_Decide && (e.flags & menu2::kEventPressed)) below.BringGroupToFront();
    return flags;
  };
  DrawFrame();
  keys[28] = 0x80;
  s.mouse[0] = true;
  log.clear();
  list().SampleInput(s);
  list().DeliverQueued();
  EXPECT_EQ(log, (std::vector<std::string>{"opened 15", "opened 17"}));
  EXPECT_EQ(list().First(), &below);
  opened.reset();
}

TEST_F(WidgetListTest, StopBitEndsTheWalkAndOverItemIsKept) {
  std::vector<std::string> log;
  TestWidget last("last", &log), first("first", &log);
  first.onInput = [](TestWidget*, const InputEvent&, std::uint32_t flags) {
    EXPECT_EQ(flags & menu2::kDispatchSeen, 0u);
    return flags | menu2::kDispatchStop | menu2::kDispatchOverItem;
  };
  DrawFrame();
  Press(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"first 15"}));
  EXPECT_TRUE(list().PointerOverItem());
}

TEST_F(WidgetListTest, PointerPlacementGoesToTheFirstAcceptingDrawnWidget) {
  std::vector<std::string> log;
  TestWidget a("a", &log), b("b", &log);
  a.acceptPlacement = true;
  b.placementRequest = 2;
  EXPECT_EQ(list().placementFrames, 2);
  list().DeliverQueued();  // nothing drawn yet: the countdown waits
  EXPECT_EQ(list().placementFrames, 2);
  DrawFrame();
  log.clear();
  list().DeliverQueued();
  EXPECT_EQ(log, (std::vector<std::string>{"b place now", "a place"}));
  EXPECT_EQ(list().placementFrames, 0);
  EXPECT_EQ(b.placementRequest, 0);  // cleared with the rest once the countdown ends
}

struct CountingAdvancable : menu2::CAdvancable {
  void Advance(double dt) override {
    total += dt;
    if (onAdvance) onAdvance();
  }
  double total = 0;
  std::function<void()> onAdvance;
};

TEST_F(WidgetListTest, AdvancablesAddedOrRemovedDuringThePass) {
  auto a = std::make_unique<CountingAdvancable>();
  auto b = std::make_unique<CountingAdvancable>();
  menu2::AddAdvancable(a.get());
  menu2::AddAdvancable(b.get());
  CountingAdvancable added;
  bool once = true;
  b->onAdvance = [&] {
    if (!once) return;
    once = false;
    menu2::AddAdvancable(&added);
    a.reset();  // not called again in this pass
  };
  menu2::AdvanceAll(0.5);
  EXPECT_EQ(added.total, 0.5);  // advanced in the same pass
  EXPECT_EQ(b->total, 0.5);
  b.reset();
  menu2::RemoveAdvancable(&added);
}

TEST_F(WidgetListTest, BalloonRequestsWaitAndCloseOnListChanges) {
  const auto saved = g_Settings;
  g_Settings.BalloonEnable = 1;
  g_Settings.BalloonTime = 500;
  TestWidget a("a");
  int made = 0;
  auto factory = [&](int x, int y) -> CTextBalloon* {
    ++made;
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 20);
    return nullptr;
  };
  const unsigned id = list().ShowBalloon(factory, 10.5f, 19.6f);
  EXPECT_NE(id, 0u);
  list().StepBalloon(0.25);
  EXPECT_EQ(made, 0);
  list().StepBalloon(0.25);
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(list().BalloonPending());
  // A change of the list drops a pending request at the next step.
  list().ShowBalloon(factory, 10.5f, 19.6f);
  TestWidget b("b");
  list().StepBalloon(0.0);
  EXPECT_FALSE(list().BalloonPending());
  EXPECT_EQ(list().ShowBalloonText("", 0, 0), 0u);
  g_Settings.BalloonEnable = 0;
  EXPECT_EQ(list().ShowBalloon(factory, 0, 0), 0u);
  g_Settings = saved;
}

}  // namespace
