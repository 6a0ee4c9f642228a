// The widget list's input sampling: event queues for key, pad, mouse and wheel timelines.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "widget_fixture.h"

namespace {

using menu2::InputEvent;
using menu2::InputSnapshot;

const char* const kNames[] = {"None",   "Up",         "Down",      "Left",      "Right",      "PageUp",
                              "PageDown", "PageLeft", "PageRight", "Home",      "End",        "HomeColumn",
                              "EndColumn", "PrevWidget", "NextWidget", "Decide", "Cancel",     "MouseLeft",
                              "MouseRight", "WheelUp",  "WheelDown", "Move"};

// "Left+" press, "Left~" repeat, "Left-" release, "Move*" synthesised move; "^" marks Shift.
std::string Describe(const std::deque<InputEvent>& queue) {
  std::string out;
  for (const InputEvent& e : queue) {
    if (!out.empty()) out += ' ';
    out += kNames[e.id];
    if (e.flags & menu2::kEventShift) out += '^';
    if (e.id == menu2::Input_MouseMove) {
      if (e.flags & menu2::kEventSynthesised) out += '*';
    } else if (e.flags & menu2::kEventRepeat) {
      out += '~';
    } else {
      out += (e.flags & menu2::kEventPressed) ? '+' : '-';
    }
  }
  return out;
}

struct Frame {
  double now;
  std::initializer_list<int> keys;
  const char* expected;
};

class WidgetInputTest : public WidgetsTest {
 protected:
  // Samples one frame and returns its queue, then empties it.
  std::string Sample(InputSnapshot s) {
    s.keys = keys_;
    s.padButtons = pad_;
    s.repeatDelay = 0.5;
    s.repeatInterval = 0.25;
    list().SampleInput(s);
    std::string out = Describe(list().Queue());
    list().DeliverQueued();
    return out;
  }
  void Hold(std::initializer_list<int> keys) {
    std::fill(std::begin(keys_), std::end(keys_), 0);
    for (int k : keys) keys_[k] = 0x80;
  }
  unsigned char keys_[256] = {};
  unsigned char pad_[128] = {};
};

TEST_F(WidgetInputTest, KeyTimelineRepeatsCancelsAndModifiers) {
  const Frame frames[] = {
      {0.0, {}, "Move*"},
      {0.125, {203}, "Left+"},
      {0.25, {203, 205}, "Left-"},          // opposite keys cancel each other
      {0.375, {205}, "Right+"},             // releasing one yields the other
      {0.5, {205}, ""},
      {0.875, {205}, "Right~"},             // first delay 0.5
      {1.0, {205}, ""},
      {1.125, {205}, "Right~"},             // then every 0.25
      {1.25, {}, "Right-"},
      {1.375, {42, 201}, "PageLeft^+"},     // Shift + Page Up is never Page Up
      {1.5, {54, 15}, "PageLeft^- PrevWidget^+"},
      {1.625, {28, 1}, "PrevWidget-"},      // Decide and Cancel cancel
      {1.75, {72, 199, 207}, "Up+"},        // numeric-pad 8; Home and End cancel
      {1.875, {42, 199, 14}, "Up^- HomeColumn^+ Cancel^+"},
  };
  for (const Frame& f : frames) {
    Hold(f.keys);
    InputSnapshot s;
    s.now = f.now;
    EXPECT_EQ(Sample(s), f.expected) << "at " << f.now;
  }
}

TEST_F(WidgetInputTest, KeyHeldAcrossResetCountsOnlyAfterRelease) {
  EXPECT_EQ(Sample({}), "Move*");
  Hold({200});
  EXPECT_EQ(Sample({}), "Up+");
  list().ResetInput();
  EXPECT_EQ(Sample({}), "Move*");
  InputSnapshot later;
  later.now = 5.0;
  EXPECT_EQ(Sample(later), "");  // no repeat either
  Hold({});
  EXPECT_EQ(Sample(later), "");  // no release of a press it never saw
  Hold({200});
  EXPECT_EQ(Sample(later), "Up+");
}

TEST_F(WidgetInputTest, PadStickSectorsButtonsAndMouse) {
  struct Case {
    float x, y;
    std::initializer_list<int> buttons;
    bool mouse[5];
    const char* expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {}, {}, "Move*"},
      {0.70710678f, 0.70710678f, {}, {}, "Down+"},  // 45 degrees down-right is down
      {-1.0f, 0.0f, {}, {}, "Down- Left+"},
      {0.3f, 0.3f, {}, {}, "Left-"},                       // inside the dead zone
      {0.0f, -0.9f, {0, 1}, {}, "Up+"},                    // Decide and Cancel buttons cancel
      {0.0f, 0.0f, {4}, {}, "Up- PageUp+"},
      {0.0f, 0.0f, {}, {false, false, false, true, false}, "PageUp- PageDown+"},  // mouse button 4
      {0.0f, 0.0f, {3, 7}, {true, false, false, false, false}, "PageDown- NextWidget+ Decide+ MouseLeft+"},
      {0.0f, 0.0f, {}, {true, true, false, false, false}, "NextWidget- Decide- MouseLeft-"},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(pad_), std::end(pad_), 0);
    for (int b : c.buttons) pad_[b] = 0x80;
    InputSnapshot s;
    s.stickX = c.x;
    s.stickY = c.y;
    std::copy(std::begin(c.mouse), std::end(c.mouse), s.mouse);
    EXPECT_EQ(Sample(s), c.expected) << c.expected;
  }
}

TEST_F(WidgetInputTest, PointerMovesAndWheelNotches) {
  EXPECT_EQ(Sample({}), "Move*");
  InputSnapshot s;
  s.pointerX = 10;
  s.pointerY = 20;
  EXPECT_EQ(Sample(s), "Move");
  EXPECT_EQ(Sample(s), "");
  list().RequestPointerMove();
  EXPECT_EQ(Sample(s), "Move*");
  // A move the application's glide made is not the user's: posted as synthesised, so a
  // grid menu's cursor stays on the cell the glide is heading for.
  s.pointerX = 30;
  s.pointerGlided = true;
  EXPECT_EQ(Sample(s), "Move*");
  s.pointerGlided = false;
  s.pointerX = 10;
  EXPECT_EQ(Sample(s), "Move");
  // The window going inactive is itself a move, carrying the no-pointer value.
  list().SampleInput(InputSnapshot{});
  ASSERT_EQ(list().Queue().size(), 1u);
  EXPECT_EQ(list().Queue().front().x, menu2::kNoPointer);
  list().DeliverQueued();

  s.wheelStep = 100;
  s.wheelRest = 20;
  s.wheel = -250;  // two notches toward the user: one event
  EXPECT_EQ(Sample(s), "Move WheelDown+ WheelDown-");
  s.wheel = 150;   // 20 + 150 > 100
  EXPECT_EQ(Sample(s), "WheelUp+ WheelUp-");
  s.wheelEnabled = false;
  s.wheel = -500;
  EXPECT_EQ(Sample(s), "");
}

}  // namespace
