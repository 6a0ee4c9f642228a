// Widgets for the widget-list tests: each records what it is given and runs optional hooks
// (a hook may destroy its widget or open others), and a fixture that starts every test
// with an empty list and a fresh input state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu2/widgets.h"

class TestWidget : public menu2::CWidget {
 public:
  using InputHook = std::function<std::uint32_t(TestWidget*, const menu2::InputEvent&, std::uint32_t)>;
  explicit TestWidget(std::string name, std::vector<std::string>* log = nullptr)
      : name_(std::move(name)), log_(log) {}

  void Draw() override {
    ++draws;
    if (log_) log_->push_back("draw " + name_);
    auto hook = onDraw;  // the hook may destroy this widget
    if (hook) hook(this);
  }
  std::uint32_t Input(const menu2::InputEvent& event, std::uint32_t flags) override {
    if (log_) log_->push_back(name_ + " " + std::to_string(event.id));
    auto hook = onInput;
    return hook ? hook(this, event, flags) : flags;
  }
  bool PlacePointer(bool immediate, bool) override {
    if (log_) log_->push_back(name_ + (immediate ? " place now" : " place"));
    return acceptPlacement;
  }
  void SetTopGroup(bool top) override {
    if (log_ && logStates) log_->push_back(name_ + (top ? " top" : " below"));
  }
  void SetFocus(bool focus) override {
    if (log_ && logStates) log_->push_back(name_ + (focus ? " focus" : " blur"));
  }
  bool TakesFocusMoves() const override { return true; }

  int draws = 0;
  bool logStates = false;  // also log top-group and focus changes
  bool acceptPlacement = false;
  InputHook onInput;
  std::function<void(TestWidget*)> onDraw;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(list().Empty());
    list().SampleInput(menu2::InputSnapshot{});
    list().ResetInput();
    list().HideBalloon(0);
    list().minimumDrawnGroup = 0;
  }
  void TearDown() override {
    list().ResetInput();
    list().minimumDrawnGroup = 0;  // later tests of other fixtures draw every group
    EXPECT_TRUE(list().Empty());
  }
  static menu2::CWidgets& list() { return menu2::GetWidgets(); }
  // One frame as the frame tick runs it: draw, advance the counters.
  static void DrawFrame() {
    list().Draw();
    list().EndFrame();
  }
};
