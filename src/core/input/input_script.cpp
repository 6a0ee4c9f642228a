/*
 * Reads a text of timed input events and replays it through the platform's injection calls in step
 * with the input polls. Loading hands the file's text to the parser, which turns each line that
 * has words into one event and sorts the events by frame. The player walks that list with next_
 * and counts polls in polls_. Start sends nothing itself: frame 0 needs a FeedThrough(0) before
 * the first poll, and each AfterPoll sends the events for the next one.
 */
#include "core/input/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstring>
#include <strings.h>

#include "core/main_window.h"
#include "platform/input/input_injection.h"
#include "platform/files/regular_file.h"
#include "platform/input/key_codes.h"

namespace {

using Kind = ScriptedInput::Kind;

// No run is longer than this many polls; larger numbers are typing mistakes.
constexpr long kMaxFrame = 100000000;
// An input script is a short text; a bigger file is not one.
constexpr std::size_t kMaxInputScriptBytes = 64u << 20;

// The lengths must match first: a string_view has no terminating zero, and a prefix such as "mov"
// must not pass for "move".
bool Same(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// The whole word must be a number from lo to hi: "12x" stops early, from_chars takes no "+5", and
// overflow sets ec. On failure *out keeps its old value.
bool ToInt(std::string_view text, long lo, long hi, long* out) {
  long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int IndexOf(std::string_view word, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* n : names) {
    if (Same(word, n)) return i;
    ++i;
  }
  return -1;
}

// Parses the words after the frame; an empty result means success.
std::string ParseEvent(const std::vector<std::string_view>& w, ScriptedInput* ev) {
  // The caller has checked for at least three words, so w[1] and w[2] exist. A word other than
  // down or up gives -1, which the branches below report as an error.
  auto up_down = [&](std::string_view word) -> int { return Same(word, "down") ? 1 : Same(word, "up") ? 0 : -1; };
  long n = 0, m = 0;
  if (Same(w[1], "key") && w.size() == 4) {
    ev->kind = Kind::kKey;
    ev->code = KeyCodeFromName(std::string(w[2]).c_str());
    // Names win over numbers: only a word that is no key name is tried as a code, so 28 can pass
    // here while 0 and 256 are refused.
    if (ev->code < 0 && ToInt(w[2], 1, 255, &n)) ev->code = static_cast<int>(n);
    if (ev->code < 0) return "unknown key \"" + std::string(w[2]) + "\"";
    ev->value = up_down(w[3]);
    return ev->value < 0 ? "expected down or up" : "";
  }
  if (Same(w[1], "mouse") && w.size() >= 3) {
    if (Same(w[2], "move") && w.size() == 5) {
      if (!ToInt(w[3], -100000, 100000, &n) || !ToInt(w[4], -100000, 100000, &m)) return "bad movement";
      ev->kind = Kind::kMouseMove;
      ev->value = static_cast<int>(n);
      ev->value2 = static_cast<int>(m);
      return "";
    }
    if (Same(w[2], "wheel") && w.size() == 4) {
      if (!ToInt(w[3], -100, 100, &n)) return "bad wheel notches";
      ev->kind = Kind::kMouseWheel;
      ev->value = static_cast<int>(n);
      return "";
    }
    int button = IndexOf(w[2], {"left", "right", "middle", "x1", "x2"});
    if (button >= 0 && w.size() == 4) {
      ev->kind = Kind::kMouseButton;
      ev->code = button;
      ev->value = up_down(w[3]);
      return ev->value < 0 ? "expected down or up" : "";
    }
    return "bad mouse event";
  }
  if (Same(w[1], "pad") && w.size() >= 4) {
    if (Same(w[2], "button") && w.size() == 5) {
      if (!ToInt(w[3], 0, platform::input::kScriptedPadButtons - 1, &n)) return "bad pad button";
      ev->kind = Kind::kPadButton;
      ev->code = static_cast<int>(n);
      ev->value = up_down(w[4]);
      return ev->value < 0 ? "expected down or up" : "";
    }
    if (Same(w[2], "axis") && w.size() == 5) {
      // Send casts this index to PadAxis, so the names must stay in that enum's order.
      int axis = IndexOf(w[3], {"x", "y", "z", "rx", "ry"});
      if (axis < 0) return "unknown pad axis";
      if (!ToInt(w[4], -1000, 1000, &n)) return "pad axis value outside -1000 … 1000";
      ev->kind = Kind::kPadAxis;
      ev->code = axis;
      ev->value = static_cast<int>(n);
      return "";
    }
    if (Same(w[2], "pov") && w.size() == 4) {
      ev->kind = Kind::kPadPov;
      if (Same(w[3], "centre") || Same(w[3], "center")) {
        // Send casts -1 to DWORD, giving 0xFFFFFFFF, which cannot collide with an angle because
        // those end at 35999.
        ev->value = -1;
        return "";
      }
      if (!ToInt(w[3], 0, 35999, &n)) return "bad POV";
      ev->value = static_cast<int>(n);
      return "";
    }
    return "bad pad event";
  }
  if (Same(w[1], "focus") && w.size() == 3) {
    ev->kind = Kind::kFocus;
    ev->value = Same(w[2], "gained") ? 1 : Same(w[2], "lost") ? 0 : -1;
    return ev->value < 0 ? "expected lost or gained" : "";
  }
  return "unknown event";
}

void Send(const ScriptedInput& ev) {
  namespace in = platform::input;
  HWND w = g_mainWindow;
  switch (ev.kind) {
    case Kind::kKey: in::InjectKey(w, ev.code, ev.value != 0); break;
    case Kind::kMouseMove: in::InjectMouseMove(w, ev.value, ev.value2); break;
    case Kind::kMouseButton: in::InjectMouseButton(w, ev.code, ev.value != 0); break;
    case Kind::kMouseWheel: in::InjectMouseWheel(w, ev.value); break;
    case Kind::kPadButton: in::InjectPadButton(ev.code, ev.value != 0); break;
    case Kind::kPadAxis: in::InjectPadAxis(static_cast<PadAxis>(ev.code), ev.value); break;
    case Kind::kPadPov: in::InjectPadPov(static_cast<DWORD>(ev.value)); break;
    case Kind::kFocus: in::InjectFocus(w, ev.value != 0); break;
  }
}

}  // namespace

bool InputScript::UsesPad() const {
  return std::any_of(events.begin(), events.end(), [](const ScriptedInput& e) {
    return e.kind == Kind::kPadButton || e.kind == Kind::kPadAxis || e.kind == Kind::kPadPov;
  });
}

bool ParseInputScript(std::string_view text, InputScript* script, std::string* error) {
  // Emptied here and again on an error, so a failed parse leaves no half-read list behind. *error
  // is written only on failure.
  script->events.clear();
  int line_no = 0;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    ++line_no;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.empty()) continue;
    ScriptedInput ev;
    std::string problem;
    // An all-digit frame that ToInt refuses is out of range and gets its own message: 100000001 is
    // too large, while "-1" or "3a" falls to the general one.
    if (words.size() >= 3 && !words[0].empty() &&
        words[0].find_first_not_of("0123456789") == std::string_view::npos && !ToInt(words[0], 0, kMaxFrame, &ev.frame))
      problem = "frame " + std::string(words[0]) + " is too large (at most " + std::to_string(kMaxFrame) + ")";
    else if (words.size() < 3 || !ToInt(words[0], 0, kMaxFrame, &ev.frame))
      problem = "expected a frame number, a device and an action";
    else
      problem = ParseEvent(words, &ev);
    if (!problem.empty()) {
      *error = "line " + std::to_string(line_no) + ": " + problem;
      script->events.clear();
      return false;
    }
    script->events.push_back(ev);
  }
  // Lines may come in any frame order. The stable sort keeps the lines of one frame as written, so
  // a move before a click at frame 3 stays before it. FeedThrough and PictureNear both rely on
  // this order.
  std::stable_sort(script->events.begin(), script->events.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
  return true;
}

bool LoadInputScript(const std::string& path, InputScript* script, std::string* error) {
  // A folder would read as an empty script, and a FIFO's open could wait for ever.
  std::string text;
  if (const int failed = platform::ReadRegularFile(path, &text, kMaxInputScriptBytes)) {
    const std::string why = failed == EISDIR                     ? "it is a folder, not a file"
                            : failed == platform::kNotRegularFile ? "it is not a regular file"
                            : failed == EFBIG ? "it holds more than " + std::to_string(kMaxInputScriptBytes) + " bytes"
                                              : std::strerror(failed);
    *error = "cannot read \"" + path + "\": " + why;
    return false;
  }
  return ParseInputScript(text, script, error);
}

void InputScriptPlayer::Start(InputScript script) {
  Stop();
  script_ = std::move(script);
  next_ = 0;
  polls_ = 0;
  active_ = true;
  // The && keeps a script without pad events from attaching a pad; pad_ remembers the result so
  // that Stop detaches only after a successful attach.
  pad_ = script_.UsesPad() && platform::input::AttachScriptedPad();
}

// next_ moves past each event sent, so a repeated call with the same frame sends nothing twice,
// and events of skipped frames are caught up.
void InputScriptPlayer::FeedThrough(long frame) {
  if (!active_) return;
  while (next_ < script_.events.size() && script_.events[next_].frame <= frame) Send(script_.events[next_++]);
}

void InputScriptPlayer::AfterPoll() {
  if (!active_) return;
  // After the first poll polls_ becomes 1 and the events of frame 1 go out, ready for the second
  // poll, which is number 1.
  FeedThrough(++polls_);
}

bool InputScriptPlayer::PictureNear(long before, long after) const {
  if (!active_) return false;
  for (const ScriptedInput& e : script_.events) {
    // The events are sorted, so no later one can match. With polls_ at 10, before 2 and after 3, a
    // press in frames 7 to 12 counts.
    if (e.frame > polls_ + before) break;
    if (e.kind == ScriptedInput::Kind::kKey && e.code == DIK_SYSRQ && e.value == 1 &&
        e.frame >= polls_ - after)
      return true;
  }
  return false;
}

// Start calls this too, so an earlier run's pad is detached before pad_ is overwritten. polls_
// keeps its count until Start resets it.
void InputScriptPlayer::Stop() {
  if (pad_) platform::input::DetachScriptedPad();
  pad_ = false;
  active_ = false;
  script_.events.clear();
  next_ = 0;
}

InputScriptPlayer& ScriptedInputPlayer() {
  static InputScriptPlayer player;
  return player;
}
