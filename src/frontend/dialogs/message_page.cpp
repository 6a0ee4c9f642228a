/*
 * Runs one tab of the settings dialog against g_Settings, with its own copy of the window colour
 * in working_. OnInit fills the controls and starts a timer that drives the typing sample. Slider
 * moves and typed numbers reach the settings at once; a colour goes through SyncSliderEdit into
 * working_, and ColourChanged then copies it out and redraws. The check boxes are read back only
 * in OnDestroy, which also writes the registry, so code that changes one of their settings while
 * the page is open has to change the box as well.
 */
#include "frontend/dialogs/message_page.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "core/frame_tick.h"
#include "frontend/dialogs/config_dialog.h"
#include "platform/clock.h"
#include "scenario/message_window.h"
#include "scenario/scenario_state.h"

using platform::ControlKind;
using platform::ControlSpec;
using platform::DialogPage;

namespace {

// The tool tip table in OnInit repeats the control ids as plain numbers, so a renumbered control
// has to be changed there too. kSampleTimer is a timer id, matched in OnTimer, and not a control.
enum : int {
  kAlphaEdit = 1051,
  kSpeedSlider = 1052,
  kSampleEdit = 1053,
  kSkipUnseen = 1054,
  kSkipLowCancel = 1055,
  kAutoLabel = 1056,
  kAutoSlider = 1057,
  kAutoNoVoice = 1058,
  kUseRuby = 1059,
  kAlreadyColor = 1060,
  kBtnAutoHide = 1061,
  kResetButton = 1062,
  kHueSlider = 1117,
  kValueSlider = 1118,
  kSaturationSlider = 1119,
  kAlphaSlider = 1129,
  kHueEdit = 1137,
  kSaturationEdit = 1138,
  kValueEdit = 1139,
  kSampleTimer = 3,
};

// Has 15 characters, the count in TextSample::kCharacters, and each takes two bytes in Shift-JIS.
// SampleStep cuts the text by that rule, so a half-width character would make later cuts fall
// inside a character.
const char* const kSampleText = "メッセージ表示のサンプルです。";

// The member pointer lets one loop show, reset or read back all the boxes. A new entry also needs
// a row in Layout and its name in the registry lists of OnCommand and OnDestroy.
struct Check {
  int id;
  const char* name;
  std::int32_t Settings::*member;
};
constexpr Check kChecks[] = {
    {kSkipUnseen, "MsgSkipUnseen", &Settings::MsgSkipUnseen},
    {kSkipLowCancel, "MsgSkipLowCancel", &Settings::MsgSkipLowCancel},
    {kUseRuby, "MsgUseRuby", &Settings::MsgUseRuby},
    {kAutoNoVoice, "MsgAutoNoVoiceToSkip", &Settings::MsgAutoNoVoiceToSkip},
    {kAlreadyColor, "MsgAlreadyColor", &Settings::MsgAlreadyColor},
    {kBtnAutoHide, "MsgBtnAutoHide", &Settings::MsgBtnAutoHide},
};

// The colour components: slider, edit and maximum.
struct Component {
  int slider, edit, maximum;
  std::int32_t ColorHSV::*member;
};
// Layout creates only the alpha pair. For the other three SyncSliderEdit finds no slider and
// returns false, so their parts of working_ keep what OnInit or a reset loaded.
constexpr Component kComponents[] = {
    {kHueSlider, kHueEdit, 359, &ColorHSV::hue},
    {kSaturationSlider, kSaturationEdit, 255, &ColorHSV::saturation},
    {kValueSlider, kValueEdit, 255, &ColorHSV::value},
    {kAlphaSlider, kAlphaEdit, 255, &ColorHSV::alpha},
};

void ShowAutoLabel(DialogPage& page, int position) {
  page.SetText(kAutoLabel, Sjis(kAutoAdvanceTable[position].label));
}

}  // namespace

// The units must stay in falling order, since AutoAdvancePosition takes the first one that is not
// above the stored value.
const AutoAdvanceStep kAutoAdvanceTable[kAutoAdvanceSteps] = {
    {"速度（鈍速）", 100, 2000}, {"速度（低速）", 80, 1500}, {"速度（普通）", 60, 1000},
    {"速度（高速）", 35, 700},   {"速度（超速）", 10, 300},
};

int EditNumber(const std::string& text) {
  unsigned long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The cap is applied at each digit, so a long run of digits cannot overflow: the largest
    // intermediate value is 100000 * 10 + 9.
    n = std::min(n * 10 + static_cast<unsigned long>(c - '0'), 100000ul);
  }
  return static_cast<int>(n);
}

int AutoAdvancePosition(std::int32_t unit) {
  // With 70 stored, 100 and 80 are too large and 60 fits, giving position 2. A unit of 5 is below
  // the whole table and falls through to the final 2.
  for (int i = 0; i < kAutoAdvanceSteps; ++i)
    if (kAutoAdvanceTable[i].unit <= unit) return i;
  return 2;
}

bool SyncSliderEdit(DialogPage& page, int sliderId, int editId, std::int32_t* component, int value, int maximum) {
  if (!page.Has(sliderId)) return false;
  value = std::clamp(value, 0, maximum);
  if (page.Position(sliderId) != value) page.SetPosition(sliderId, value);
  const std::string number = std::to_string(value);
  const std::string& shown = page.Text(editId);
  // A number that already reads as the value is left as typed, so 007 stays while the value is 7.
  // Zero is stricter, because empty text also reads as 0 and has to become "0". Typing 300 with a
  // maximum of 255 makes the value 255, which differs from the text, so the edit is rewritten.
  const bool rewrite = value == 0 ? shown != "0" : EditNumber(shown) != value;
  // The edit's selection and caret belong to the view: a rewritten number leaves the caret
  // at its end, where the GTK view puts it after a change of text.
  if (rewrite) page.SetText(editId, number);
  const bool changed = *component != value;
  *component = value;
  return changed;
}

int TextSample::Step(std::uint32_t nowMs, double delay) {
  // The unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 4
  // is 10 ms. The first step after Restart has no earlier time and counts as 0.
  const double dt = started_ ? static_cast<std::uint32_t>(nowMs - previous_) / 1000.0 : 0.0;
  previous_ = nowMs;
  started_ = true;
  if (delay <= 0.0) {
    shown_ = kCharacters;
    return shown_;
  }
  if (shown_ < 0) {
    shown_ = 0;
    return shown_;
  }
  elapsed_ += dt;
  // One late step can type several characters: at a delay of 0.05 s, 0.12 s gives two and leaves
  // 0.02 s for the next step.
  while (shown_ < kCharacters && elapsed_ >= delay) {
    elapsed_ -= delay;
    ++shown_;
  }
  // Once the last character shows, typing no longer uses up elapsed_ and it grows into the pause.
  // The rest is carried over, so 0.52 s starts the next round with 0.02 s.
  if (shown_ >= kCharacters && elapsed_ >= 0.5) {
    shown_ = 0;
    elapsed_ -= 0.5;
  }
  return shown_;
}

std::vector<ControlSpec> MessagePageProc::Layout() const {
  return {
      {-1, ControlKind::kLabel, Sjis("早送り"), 0, 0},
      {kSkipUnseen, ControlKind::kCheck, Sjis("未読メッセージも早送りする"), 0, 1, 3},
      {kSkipLowCancel, ControlKind::kCheck, Sjis("早送りをできるだけ解除しない"), 1, 1, 3},
      {-1, ControlKind::kLabel, Sjis("表示速度"), 2, 0},
      {kSpeedSlider, ControlKind::kSlider, "", 2, 1, 2},
      {kSampleEdit, ControlKind::kLabel, "", 3, 1, 3},
      {kUseRuby, ControlKind::kCheck, Sjis("ルビを表示する"), 4, 1, 3},
      {kAlreadyColor, ControlKind::kCheck, Sjis("既読メッセージは色を変えて表示する"), 5, 1, 3},
      {-1, ControlKind::kLabel, Sjis("自動送り"), 6, 0},
      {kAutoSlider, ControlKind::kSlider, "", 6, 1, 2},
      {kAutoLabel, ControlKind::kLabel, "", 6, 3},
      {kAutoNoVoice, ControlKind::kCheck, Sjis("台詞以外を読み飛ばす"), 7, 1, 3},
      {kBtnAutoHide, ControlKind::kCheck, Sjis("ボタンを自動的に隠す"), 8, 1, 3},
      {-1, ControlKind::kLabel, Sjis("透明度"), 9, 0},
      {kAlphaSlider, ControlKind::kSlider, "", 9, 1, 2},
      {kAlphaEdit, ControlKind::kEdit, "", 9, 3},
      {kResetButton, ControlKind::kButton, Sjis("このページを初期設定に戻す"), 10, 1, 2},
  };
}

void MessagePageProc::ShowColour(DialogPage& page) {
  for (const Component& c : kComponents) {
    page.SetRange(c.slider, 0, c.maximum);
    page.SetTextLimit(c.edit, 3);
    page.SetPosition(c.slider, working_.*c.member);
    page.SetText(c.edit, std::to_string(working_.*c.member));
  }
}

// A changed colour goes to the settings and to the message window behind the dialog.
void MessagePageProc::ColourChanged(bool changed) {
  if (!changed) return;
  g_Settings.WndColorHSV = working_;
  g_Settings.WndColor = ColorHSV::ToARGB(working_);
  ApplyMessageWindowFade();
  RunFrameTicks(false);
}

void MessagePageProc::SampleStep(DialogPage& page) {
  const int shown = sample_.Step(platform::TickMilliseconds(), TextSpeedDelay(g_Settings.TextSpeed));
  const std::string text = Sjis(kSampleText);
  page.SetText(kSampleEdit, text.substr(0, std::min<std::size_t>(2 * static_cast<std::size_t>(shown), text.size())));
}

void MessagePageProc::OnInit(DialogPage& page) {
  const Settings& s = g_Settings;
  working_ = s.WndColorHSV;
  ShowColour(page);
  for (const Check& c : kChecks) page.SetChecked(c.id, s.*c.member != 0);
  page.SetRange(kSpeedSlider, 0, 12);
  page.SetPosition(kSpeedSlider, s.TextSpeed);
  sample_.Restart();
  SampleStep(page);
  page.SetTimer(kSampleTimer);
  page.SetRange(kAutoSlider, 0, kAutoAdvanceSteps - 1);
  // A stored unit that is not in the table only picks a slider position here; the setting itself
  // stays until the slider moves or the page is reset.
  const int position = AutoAdvancePosition(s.MsgAutoUnit);
  page.SetPosition(kAutoSlider, position);
  ShowAutoLabel(page, position);

  static constexpr ToolTipEntry kTips[] = {
      {1054, "早送りモードの時、まだ読んでいないメッセージも早送りします。\r\nCtrlキーを押している時は、この設定にかかわらず早送りします。"},
      {1055, "早送りモードをできるだけ解除しないようにします。"},
      {1059, "難しい漢字にルビを振ります。\r\n次のメッセージから有効になります。"},
      {1052, "メッセージの表示速度を調整します。"},
      {1057, "自動送りモードの時、次のメッセージへ進める速さを調整します。"},
      {1058, "自動送りモードの時、音声のないメッセージを読み飛ばします。"},
      {1117, "メッセージウィンドウの色を調整します。"},
      {1137, "メッセージウィンドウの色を調整します。"},
      {1119, "メッセージウィンドウの鮮やかさを調整します。"},
      {1138, "メッセージウィンドウの鮮やかさを調整します。"},
      {1118, "メッセージウィンドウの明るさを調整します。"},
      {1139, "メッセージウィンドウの明るさを調整します。"},
      {1129, "メッセージウィンドウの透明度を調整します。"},
      {1051, "メッセージウィンドウの透明度を調整します。"},
      {1062, ""},
      {1060, "既に読んだことのあるメッセージを、いつもと違う色で表示します。\r\n次のメッセージから有効になります。"},
      {1061, "メッセージウィンドウのボタンを、使っていないときに隠します。"},
  };
  AttachToolTips(page, kTips);
}

bool MessagePageProc::OnCommand(DialogPage& page, int id, int code) {
  if (code == platform::EN_UPDATE) {
    for (const Component& c : kComponents)
      if (c.edit == id) {
        ColourChanged(SyncSliderEdit(page, c.slider, c.edit, &(working_.*c.member), EditNumber(page.Text(id)), c.maximum));
        return true;
      }
    return false;
  }
  if (id != kResetButton || code != platform::BN_CLICKED) return false;
  if (!ConfirmPageReset(page)) return true;
  Settings& s = g_Settings;
  const Settings& d = DefaultSettings();
  // working_ is reset along with the settings; otherwise the next colour change would bring the
  // old components back through ColourChanged.
  working_ = d.WndColorHSV;
  s.WndColorHSV = d.WndColorHSV;
  s.WndColor = d.WndColor;
  ShowColour(page);
  ApplyMessageWindowFade();
  RunFrameTicks(false);
  for (const Check& c : kChecks) {
    s.*c.member = d.*c.member;
    // The box must follow the field, as OnDestroy copies the boxes back into the settings.
    page.SetChecked(c.id, s.*c.member != 0);
  }
  s.TextSpeed = d.TextSpeed;
  page.SetPosition(kSpeedSlider, s.TextSpeed);
  s.MsgAutoUnit = d.MsgAutoUnit;
  s.MsgAutoInterval = d.MsgAutoInterval;
  page.SetPosition(kAutoSlider, 2);
  ShowAutoLabel(page, 2);
  for (const char* name : {"MsgSkipUnseen", "MsgSkipLowCancel", "MsgUseRuby", "TextSpeed", "MsgAutoInterval", "MsgAutoUnit",
                           "MsgAutoNoVoiceToSkip", "MsgAlreadyColor", "MsgBtnAutoHide", "WndColor", "WndColorHSV"})
    DeleteRegistryValue("main", name);
  return true;
}

void MessagePageProc::OnScroll(DialogPage& page, int id, int /*code*/) {
  Settings& s = g_Settings;
  if (id == kSpeedSlider) {
    // The sample is not restarted: it goes on from the characters already shown, at the new delay.
    s.TextSpeed = page.Position(kSpeedSlider);
    SampleStep(page);
  } else if (id == kAutoSlider) {
    const int position = std::clamp(page.Position(kAutoSlider), 0, kAutoAdvanceSteps - 1);
    s.MsgAutoUnit = kAutoAdvanceTable[position].unit;
    s.MsgAutoInterval = kAutoAdvanceTable[position].interval;
    ShowAutoLabel(page, position);
  } else {
    bool changed = false;
    // The |= does not short-circuit, so every component is brought in line and at most one redraw
    // follows.
    for (const Component& c : kComponents)
      changed |= SyncSliderEdit(page, c.slider, c.edit, &(working_.*c.member), page.Position(c.slider), c.maximum);
    ColourChanged(changed);
  }
}

void MessagePageProc::OnTimer(DialogPage& page, int id) {
  if (id == kSampleTimer) SampleStep(page);
}

void MessagePageProc::OnDestroy(DialogPage& page) {
  page.KillTimer(kSampleTimer);
  Settings& s = g_Settings;
  // Has to come before the loop below, which passes only names and so relies on up-to-date
  // settings.
  for (const Check& c : kChecks) s.*c.member = page.Checked(c.id) ? 1 : 0;
  for (const char* name : {"MsgSkipUnseen", "MsgSkipLowCancel", "MsgUseRuby", "TextSpeed", "MsgAutoInterval", "MsgAutoUnit",
                           "MsgAutoNoVoiceToSkip", "MsgAlreadyColor", "MsgBtnAutoHide"})
    WriteDwordSetting(name);
  WriteRegistryDword(s.WndColor, DefaultSettings().WndColor, "main", "WndColor");
  SaveWindowColorHsv();
}
