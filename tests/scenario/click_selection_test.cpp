// Click selection over four targets (two sharing one code): the hover follows the pointer,
// the arrow keys move the pointer to the nearest target in the key's cone, the pad sends
// key messages, and a choice or a cancel answers "Code" into the history.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/cursor.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "scenario/click_selection.h"
#include "scenario/reader_keys.h"
#include "scenario/interface_sound.h"
#include "scenario/scenario_fixture.h"
#include "scenario/script_state.h"
#include "script/script_vars.h"

namespace {

// Four sprites, each a 80 × 80 square around its position; every call is logged.
class FourSprites : public ClickTargetItems {
 public:
  std::map<std::string, POINT> at{{"a", {100, 100}}, {"b", {300, 100}}, {"c", {100, 300}}, {"d", {300, 300}}};
  std::vector<std::string> log;
  std::map<std::string, std::function<void()>> hooks;

  bool HasSprite(const std::string& name) override { return at.count(name) != 0; }
  POINT SpritePosition(const std::string& name) override { return at.at(name); }
  // What a sprite drew, when not the square round its position.
  std::map<std::string, RECT> drawn;
  RECT SpriteBounds(const std::string& name) override {
    if (auto it = drawn.find(name); it != drawn.end()) return it->second;
    const POINT p = at.at(name);
    return {p.x - 40, p.y - 40, p.x + 40, p.y + 40};
  }
  void PlaySprite(const std::string& name, const std::string& animation, bool once,
                  std::function<void()> onEnd) override {
    log.push_back(name + ":" + animation + (once ? " once" : ""));
    if (onEnd) hooks[name] = onEnd;
  }
  void ClearSpriteEndHook(const std::string& name) override { hooks.erase(name); }
  bool LayerRect(const std::string&, POINT*, SIZE*) override { return false; }
  void SetLayerEmphasis(const std::string&, double) override {}
  std::vector<std::string> HoverMarks() override { return {"_a", "_b"}; }
  void HideMark(const std::string& name) override { log.push_back("hide " + name); }
  void ReshowMark(const std::string& name) override { log.push_back("show " + name); }
  bool MoveTrackStart(const std::string&, POINT*) override { return false; }
  // Ends every running once-animation.
  void EndAll() {
    auto ended = std::move(hooks);
    hooks.clear();
    for (auto& [name, hook] : ended) hook();
  }
};

// A pad that is only there: the test writes its state into the input object.
class PresentPadForScenario : public platform::input::Device {
 public:
  HRESULT SetDataFormat(platform::input::DataFormat) override { return S_OK; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT GetCapabilities(DIDEVCAPS*) override { return S_OK; }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA*) override { return S_OK; }
  HRESULT GetJoystickId(DWORD*) override { return S_OK; }
  HRESULT EnumAxes(const std::function<BOOL(PadAxis)>&) override { return S_OK; }
  HRESULT SetAxisRange(PadAxis, LONG, LONG) override { return S_OK; }
  HRESULT Acquire() override { return S_OK; }
  HRESULT Unacquire() override { return S_OK; }
  HRESULT Poll() override { return S_OK; }
  HRESULT GetDeviceState(DWORD, void*) override { return S_OK; }
};

class ClickSelectionTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    SetClickTargetItems(&items_);
    ClearScriptState();
    // a and c: code 1; b: code 2 (hover start and end animations); d: code 3.
    Add("a", 1, {"N", "H", "P"});
    Add("b", 2, {"N", "H", "P", "HS", "HE"});
    Add("c", 1, {"N", "H", "P"});
    Add("d", 3, {"N"});
    StartClickSelection(true, "");
    items_.log.clear();
  }
  void TearDown() override {
    ClearClickSelection();
    SetClickTargetItems(ScenarioClickTargets());
    ClearScriptState();
    ScenarioTest::TearDown();
  }
  void Add(const char* name, int code, std::vector<const char*> animations) {
    animations.resize(5, "");
    AddSelectionTarget(name, code, animations.data());
  }
  FourSprites items_;
};

TEST_F(ClickSelectionTest, TheHoverFollowsThePointerByGroup) {
  EXPECT_TRUE(ClickSelectionActive());
  EXPECT_EQ(Scenario().selectionBusy, 1);
  HoverAtPointer({110, 95});
  EXPECT_EQ(HoveredTarget(), 0);
  // a and c share code 1: both hover; the marks follow ("_a" vanishes).
  EXPECT_EQ(items_.log, (std::vector<std::string>{"a:H", "c:H", "hide _a", "show _b"}));
  items_.log.clear();
  HoverAtPointer({290, 110});  // b: a's group ends, b starts with its hover-start animation
  EXPECT_EQ(HoveredTarget(), 1);
  EXPECT_EQ(items_.log, (std::vector<std::string>{"a:N", "c:N", "b:HS once", "show _a", "hide _b"}));
  items_.EndAll();
  EXPECT_EQ(items_.log.back(), "b:H");
  items_.log.clear();
  HoverAtPointer({200, 200});  // between the squares: nothing hovered
  EXPECT_EQ(HoveredTarget(), -1);
  EXPECT_EQ(items_.log.front(), "b:HE once");
}

TEST_F(ClickSelectionTest, ArrowKeysMoveThePointerToTheNearestTargetInTheirCone) {
  struct Case {
    POINT pointer;   // where the pointer rests (hovering what lies there)
    int key;
    POINT expected;  // where the pointer is afterwards
  };
  const Case cases[] = {
      // Hovering a (index 0), Right goes to b, not to d, which the pointer's own place would pick.
      {{100, 100}, VK_RIGHT, {300, 100}},
      {{100, 100}, VK_DOWN, {100, 300}},
      {{300, 100}, VK_UP, {300, 100}},     // nothing above: the pointer stays
      {{300, 300}, VK_LEFT, {100, 300}},
      {{200, 220}, VK_UP, {100, 100}},     // nothing hovered: from the pointer; a ties b, the first wins
  };
  FrameState().window_active = true;
  for (const Case& c : cases) {
    pointer_.at = c.pointer;
    HoverAtPointer(c.pointer);
    EXPECT_TRUE(ClickSelectionKey(c.key));
    EXPECT_EQ(pointer_.at.x, c.expected.x) << c.pointer.x << "," << c.pointer.y << " " << c.key;
    EXPECT_EQ(pointer_.at.y, c.expected.y) << c.pointer.x << "," << c.pointer.y << " " << c.key;
  }
}

// A sprite's position is only its anchor: a picture may hang above it (as the opening's star
// mark does, a few pixels over its own position) or lie beside it. An arrow key puts the
// pointer where the target is drawn, so that the mouse move it makes hovers the target and
// Return picks it; a sprite not drawn yet (no bounds) is aimed at by its position.
TEST_F(ClickSelectionTest, AnArrowKeyPutsThePointerWhereTheTargetIsDrawn) {
  struct Case {
    const char* what;
    RECT drawn;      // b's bounds (b's position is 300, 100)
    POINT expected;  // where Right from a puts the pointer
    bool hovers;     // the mouse move there hovers b
  };
  const Case cases[] = {
      {"drawn round its position", {260, 60, 340, 140}, {300, 100}, true},
      {"a mark hanging above its position", {294, 90, 306, 98}, {300, 94}, true},
      {"its position on the drawn bottom edge", {294, 92, 306, 100}, {300, 96}, true},
      {"drawn beside its position", {310, 80, 330, 120}, {320, 100}, true},
      {"not drawn yet", {0, 0, 0, 0}, {300, 100}, false},
  };
  FrameState().window_active = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_.drawn["b"] = c.drawn;
    pointer_.at = {100, 100};
    HoverAtPointer(pointer_.at);
    ASSERT_EQ(HoveredTarget(), 0);
    EXPECT_TRUE(ClickSelectionKey(VK_RIGHT));
    EXPECT_EQ(pointer_.at.x, c.expected.x);
    EXPECT_EQ(pointer_.at.y, c.expected.y);
    HoverAtPointer(pointer_.at);  // the mouse move the moved pointer makes
    EXPECT_EQ(HoveredTarget(), c.hovers ? 1 : -1);
  }
  // Return picks what the key hovered.
  items_.drawn["b"] = {294, 90, 306, 98};
  pointer_.at = {100, 100};
  HoverAtPointer(pointer_.at);
  ClickSelectionKey(VK_RIGHT);
  HoverAtPointer(pointer_.at);
  EXPECT_TRUE(ClickSelectionKey(VK_RETURN));
  EXPECT_FALSE(ClickSelectionActive());
  EXPECT_EQ(GetScriptVar("Code"), 2);
}

// The keys look from the hovered target's position, the first target's too: a's picture
// hangs far above its position (a standing figure's feet), and the pointer hovering it there
// lies out of the cone of b, which stands level with a to its right.
TEST_F(ClickSelectionTest, TheKeysLookFromTheFirstTargetsPositionNotFromThePointerOnIt) {
  items_.drawn["a"] = {60, -260, 140, -180};
  FrameState().window_active = true;
  pointer_.at = {100, -220};
  HoverAtPointer(pointer_.at);
  ASSERT_EQ(HoveredTarget(), 0);
  EXPECT_TRUE(ClickSelectionKey(VK_RIGHT));
  EXPECT_EQ(pointer_.at.x, 300);
  EXPECT_EQ(pointer_.at.y, 100);
  HoverAtPointer(pointer_.at);
  EXPECT_EQ(HoveredTarget(), 1);
  // And back: from b, Left reaches a, the pointer going where a is drawn.
  EXPECT_TRUE(ClickSelectionKey(VK_LEFT));
  EXPECT_EQ(pointer_.at.x, 100);
  EXPECT_EQ(pointer_.at.y, -220);
}

TEST_F(ClickSelectionTest, ThePadSendsKeyMessagesWithRepeats) {
  g_diApp->pad = std::make_unique<PresentPadForScenario>();
  g_diApp->axisMinimum = -1000;
  g_diApp->axisMaximum = 1000;
  g_diApp->padState.js.lY = 950;  // the stick held down
  g_diApp->repeatDelay = 0.4;
  g_diApp->repeatInterval = 0.1;
  std::vector<LPARAM> sent;
  auto drain = [&] {
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE))
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_DOWN) sent.push_back(msg.lParam);
  };
  drain();
  EmulateKeysFromPad(0.0);
  drain();
  ASSERT_EQ(sent, std::vector<LPARAM>{0x4001});
  EmulateKeysFromPad(0.2);
  drain();
  EXPECT_EQ(sent.size(), 1u);  // held, not yet repeating
  EmulateKeysFromPad(0.2);     // the first-repeat delay ran out
  EmulateKeysFromPad(0.05);
  drain();
  EXPECT_EQ(sent, (std::vector<LPARAM>{0x4001, 1}));
  EmulateKeysFromPad(0.05);    // then every repeat interval
  drain();
  EXPECT_EQ(sent, (std::vector<LPARAM>{0x4001, 1, 1}));
  g_diApp->padState.js.lY = 0;
  g_diApp->pad.reset();
}

TEST_F(ClickSelectionTest, AChoiceAnimatesTheGroupAndACancelAnswersMinusOne) {
  // Return and a left click with nothing hovered choose nothing (and cancel nothing).
  ClickSelectionKey(VK_RETURN);
  ClickSelectionButton(true);
  EXPECT_TRUE(ClickSelectionActive());
  EXPECT_TRUE(SelectionHistory().empty());
  HoverAtPointer({300, 300});
  EXPECT_EQ(HoveredTarget(), 3);
  HoverAtPointer({100, 300});  // c, of a's group
  items_.log.clear();
  ClickSelectionButton(true);
  // Both targets of code 1 play their chosen animation and hold the script until it ends.
  EXPECT_EQ(items_.log, (std::vector<std::string>{"a:P once", "c:P once"}));
  EXPECT_EQ(Scenario().selectionBusy, 2);
  EXPECT_EQ(GetScriptVar("Code"), 1);
  EXPECT_FALSE(ClickSelectionActive());
  EXPECT_EQ(LastInterfaceSound(), "se001");
  ASSERT_EQ(SelectionHistory().size(), 1u);
  EXPECT_EQ(SelectionHistory()[0].result, 2);
  EXPECT_EQ(SelectionHistory()[0].code, 1);
  items_.EndAll();
  EXPECT_EQ(Scenario().selectionBusy, 0);

  Add("a", 1, {"N"});
  StartClickSelection(true, "");
  EXPECT_TRUE(ClickSelectionKey(VK_ESCAPE));
  EXPECT_EQ(GetScriptVar("Code"), -1);
  EXPECT_EQ(Scenario().selectionBusy, 0);
  EXPECT_EQ(LastInterfaceSound(), "se002");
  EXPECT_TRUE(SelectionTargets().empty());
  EXPECT_EQ(SelectionHistory().back().result, -1);
  EXPECT_EQ(SelectionHistory().back().code, -1);
}

// The Escape that closed a message box starts the selection while still held; its key
// message, which the window sees only afterwards, must not cancel the selection too.
// Another press does. The pointer shows the selectable shape only while the selection waits.
TEST_F(ClickSelectionTest, AKeyHeldWhenTheSelectionStartsActsOnlyAfterItIsLetGo) {
  EXPECT_EQ(g_cursorKind, 2);
  ClearClickSelection();
  Scenario().selectionBusy = 0;  // a reset clears the hold with the display
  EXPECT_EQ(g_cursorKind, 1);
  for (auto [vk, dik] : {std::pair{VK_ESCAPE, DIK_ESCAPE}, std::pair{VK_SPACE, DIK_SPACE}}) {
    SCOPED_TRACE(vk);
    Add("a", 1, {"N"});
    g_diApp->keys[dik] = 0x80;
    StartClickSelection(true, "");
    EXPECT_TRUE(ClickSelectionKey(vk));  // the late message of the press that started it
    ForgetReleasedStartKeys();           // still held: a repeat is not a new press either
    EXPECT_TRUE(ClickSelectionKey(vk));
    EXPECT_TRUE(ClickSelectionActive());
    EXPECT_EQ(Scenario().selectionBusy, 1);
    EXPECT_EQ(ScenarioCursorKind(), 2);
    g_diApp->keys[dik] = 0;
    ForgetReleasedStartKeys();
    g_diApp->keys[dik] = 0x80;
    EXPECT_TRUE(ClickSelectionKey(vk));  // a new press cancels
    EXPECT_FALSE(ClickSelectionActive());
    EXPECT_EQ(GetScriptVar("Code"), -1);
    EXPECT_EQ(Scenario().selectionBusy, 0);
    EXPECT_EQ(g_cursorKind, 1);
    g_diApp->keys[dik] = 0;
  }
}

// A selection with no target that the reader may not cancel could never end: it answers -1 at
// once, recorded as a cancel is, and never holds the script; a cancellable one still waits.
TEST_F(ClickSelectionTest, ASelectionWithNoTargetThatMayNotBeCancelledAnswersAtOnce) {
  ClearClickSelection();
  Scenario().selectionBusy = 0;
  SetScriptVar("Code", 5);
  const std::size_t recorded = SelectionHistory().size();
  StartClickSelection(false, "a");
  EXPECT_FALSE(ClickSelectionActive());
  EXPECT_EQ(Scenario().selectionBusy, 0);
  EXPECT_EQ(GetScriptVar("Code"), -1);
  ASSERT_EQ(SelectionHistory().size(), recorded + 1);
  EXPECT_EQ(SelectionHistory().back().code, -1);
  EXPECT_NE(LogText().find("click selection: _startlink has no target to choose and may not be cancelled; it answers -1"),
            std::string::npos)
      << LogText();
  StartClickSelection(true, "");
  EXPECT_TRUE(ClickSelectionActive());
  EXPECT_EQ(Scenario().selectionBusy, 1);
  EXPECT_TRUE(ClickSelectionKey(VK_ESCAPE));
  EXPECT_EQ(Scenario().selectionBusy, 0);
}

}  // namespace
