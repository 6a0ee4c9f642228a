#include "scenario/script_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/audio/sound_cache.h"
#include "core/log.h"
#include "core/process.h"
#include "scenario/message_window.h"
#include "scenario/backlog.h"
#include "scenario/game_state.h"
#include "scenario/interpolated_value.h"
#include "scenario/reader_flow.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_music.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_sounds.h"
#include "scenario/scenario_state.h"
#include "scenario/enter_cursor.h"
#include "scenario/system_flags.h"
#include "script/lua_script.h"
#include "script/script_system.h"
#include "script/script_var_block.h"
#include "script/script_vars.h"

namespace {

constexpr std::uint32_t kScriptStateFormat = 1;
constexpr std::size_t kScriptStateHeader = 12;
// Silent steps in a row that may pass without a new page before the replay gives up (a script
// that waits for ever, or loops without pages, would otherwise hold the load for ever).
constexpr int kMaxStepsWithoutPage = 10000;
// The scenario items catch up at most this many 0.1 s steps after one silent step.
constexpr double kMaxCatchUpSteps = 6000.0;

struct ReplayState {
  std::vector<SelectionRecord> history;
  std::uint32_t target = 0;
  bool active = false;
  std::size_t index = 0;
  int musicTrack = 0, musicLoop = 0, musicVolume = 0;
};

ReplayState& State() {
  static ReplayState state;
  return state;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

const std::vector<SelectionRecord>& SelectionHistory() { return State().history; }

void RecordSelection(std::int32_t result, std::int32_t code) { State().history.push_back({result, code}); }

bool IsReplayActive() { return State().active; }

bool NextReplayAnswer(SelectionRecord* answer) {
  ReplayState& r = State();
  const std::size_t at = r.index++;
  if (at >= r.history.size()) return false;
  if (answer) *answer = r.history[at];
  return true;
}

void AddReplayTime(double seconds) {
  if (std::isfinite(seconds) && seconds > 0.0) ReplayTime() += seconds;
}

void DeferReplayMusic(int track, int loopMode, int volume) {
  ReplayState& r = State();
  r.musicTrack = track;
  r.musicLoop = loopMode;
  r.musicVolume = volume;
}

void MarkSavePoint(bool hasPlace) {
  State().history.clear();
  Scenario().pageCounter = 0;
  Scenario().pageCounterValid = !hasPlace;
}

void ClearScriptState() {
  ReplayState& r = State();
  r = ReplayState{};
  Scenario().pageCounter = 0;
  Scenario().pageCounterValid = true;
}

std::uint32_t SaveScriptState(std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  const ScenarioState& s = Scenario();
  const bool counted = s.pageCounterValid && !GetSystemFlag(kSystemFlagManualSnapshots);
  PutU32(out, kScriptStateFormat);
  PutU32(out, counted ? static_cast<std::uint32_t>(std::max(0, s.pageCounter)) : 0u);
  const std::vector<SelectionRecord>& history = State().history;
  PutU32(out, static_cast<std::uint32_t>(history.size()));
  for (const SelectionRecord& record : history) {
    PutU32(out, static_cast<std::uint32_t>(record.result));
    PutU32(out, static_cast<std::uint32_t>(record.code));
  }
  return static_cast<std::uint32_t>(out.size() - start);
}

bool CheckScriptState(const std::uint8_t* block, std::size_t size, std::string* why) {
  auto fail = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (!block || size < kScriptStateHeader) return fail("the script state is shorter than its header");
  const std::uint64_t n = GetU32(block + 8);
  if (n * 8 > size - kScriptStateHeader) return fail("the script state holds fewer answers than it counts");
  return true;
}

void LoadScriptState(const std::uint8_t* block, std::size_t size) {
  if (!CheckScriptState(block, size)) return;
  ReplayState& r = State();
  r.target = GetU32(block + 4);
  const std::uint32_t n = GetU32(block + 8);
  r.history.clear();
  r.history.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* p = block + kScriptStateHeader + 8 * static_cast<std::size_t>(i);
    r.history.push_back({static_cast<std::int32_t>(GetU32(p)), static_cast<std::int32_t>(GetU32(p + 4))});
  }
  Scenario().pageCounter = static_cast<int>(std::min<std::uint32_t>(r.target, INT32_MAX));
}

std::uint32_t ReplayTargetPage() { return State().target; }

const std::uint8_t* LoadScriptData(const std::uint8_t* block, std::size_t size) {
  ScriptVarMap vars;
  if (!block || size < kScriptVarBlockHeaderSize || !LoadScriptVars(vars, block, size)) {
    LogPrint("%s:%s: error. Script::SetData", "script", "LoadScriptData");
    return nullptr;
  }
  const std::size_t used = GetU32(block + 8);
  ScriptVars().swap(vars);
  velmora::sound::play("se001", 1.0f, 0.0f);
  for (int flag : {0, 1, 2}) SetSystemFlagValue(flag, true);
  StopMusic();
  SetScenarioMusicRestart();
  SetSystemFlagValue(kSystemFlagScreenshotPosting, false);
  return block + used;
}

namespace {

// The process that holds the game: the topmost one other than the system menu (a load made
// from the menu runs under it). The frame loop runs the script only while this is the
// scenario's own; any other (the dungeon walking until the party meets something, a battle
// until it ends) holds the script until it hands the game back, which is the player's part.
const CProcess* ProcessHoldingTheGame() {
  for (std::size_t i = 0; i < ProcessCount(); ++i) {
    const CProcess* p = ProcessFromTop(i);
    if (p && p->Name() != "SystemMenu") return p;
  }
  return nullptr;
}

}  // namespace

void ResumeSilently() {
  ScenarioState& s = Scenario();
  if (s.pageWait && CurrentWindowShown()) {
    if (GetSystemFlag(kSystemFlagMessageWindowsOff)) {
      const int other = 1 - s.currentWindow;
      s.pageWait = 0;
      s.waitTime = 0;
      s.waitDeadline = 0.0;
      if (s.strictWaitState != 0) s.strictWaitState = -1;
      GetMessageWindow(other).lineIndex = -1;
    } else {
      EndPageByReader();
    }
  }
  SkipModeFlag = 0;
  AutoModeFlag = 0;
  s.wheelAccumulator = 0;
  // The window's geometry places the text laid out during the step, as a frame would set it up.
  SetupMessageFrame();
  ReplayTime() = 0.0;
  RunScript();
  const double steps = std::trunc(ReplayTime() / 0.1);
  if (steps >= 0.0)
    for (int i = 0, n = static_cast<int>(std::min(steps, kMaxCatchUpSteps)); i <= n; ++i) AdvanceScenarioItems(0.1);
}

bool ReplayToSavedPage() {
  if (!GetScriptStack()) return false;
  ReplayState& r = State();
  const std::uint32_t target = r.target;
  if (target == 0) return true;
  ScenarioState& s = Scenario();
  const LONG volume = g_directSound ? g_directSound->master : 0;
  if (g_directSound) g_directSound->SetMasterVolume(-10000);
  r.active = true;
  r.index = 0;
  ReplayTime() = 0.0;
  r.musicTrack = r.musicLoop = r.musicVolume = 0;
  s.pageCounter = 0;

  bool reached = false, handedOver = false;
  int idle = 0;
  // A script that waits on something the silent run never brings (its steps find no page)
  // would log the same lines at every step: of a run of steps without a page, one that logs
  // what the one before it logged is counted instead (steps that log nothing do not count).
  std::vector<std::string> lastLines;
  int repeats = 0;
  const auto tellRepeats = [&repeats] {
    if (repeats > 0)
      LogPrint("%s:%s: %d more silent steps logged the same lines", "saveload", "ReplayToSavedPage", repeats);
    repeats = 0;
  };
  while (static_cast<std::uint32_t>(std::max(0, s.pageCounter)) < target) {
    if (IsScriptStackEmpty() || ScriptErrorCount != 0) {
      tellRepeats();
      LogPrint("%s:%s: error. the script ended at page %d of %u", "saveload", "ReplayToSavedPage", s.pageCounter,
               target);
      break;
    }
    // The script has given the game to another process: the pages after that come of what the
    // player does there (a page of a dungeon event is shown after the party walked into it),
    // so the load ends here, with the game as the save point left it and that process playing.
    if (const CProcess* holder = ProcessHoldingTheGame(); holder && holder->Name() != "Script") {
      tellRepeats();
      LogPrint("%s:%s: the script gave the game to \"%s\" at page %d of %u; the load goes on from there",
               "saveload", "ReplayToSavedPage", holder->Name().c_str(), s.pageCounter, target);
      handedOver = true;
      break;
    }
    const int before = s.pageCounter;
    std::vector<std::string> lines;
    {
      LogLinesKept kept;
      ResumeSilently();
      lines = kept.Take();
    }
    const bool newPage = s.pageCounter != before;
    if (newPage) {
      tellRepeats();
      LogKeptLines(lines);
      lastLines.clear();
    } else if (!lines.empty()) {
      if (lines == lastLines) {
        ++repeats;
      } else {
        tellRepeats();
        LogKeptLines(lines);
        lastLines = std::move(lines);
      }
    }
    if (!newPage) {
      if (++idle >= kMaxStepsWithoutPage) {
        tellRepeats();
        LogPrint("%s:%s: error. no page after %d steps at page %d of %u", "saveload", "ReplayToSavedPage", idle,
                 s.pageCounter, target);
        break;
      }
      continue;
    }
    idle = 0;
    const bool atTarget = static_cast<std::uint32_t>(s.pageCounter) >= target;
    if (CurrentWindowHasLines()) {
      if (!atTarget) {
        // The pages replayed on the way are not recorded: the load's silent replay leaves the
        // backlog with the saved page alone.
        const bool recordingOff = GetSystemFlag(kSystemFlagBacklogRecordingOff);
        SetSystemFlagValue(kSystemFlagBacklogRecordingOff, true);
        CommitBacklogEntry();
        SetSystemFlagValue(kSystemFlagBacklogRecordingOff, recordingOff);
      } else {
        CommitBacklogEntry();
        ShowMessageWindow();
        // The saved page waits for the reader as it did when it was saved: its text is all
        // shown at once, so the typing that would show the page-end mark has nothing to do.
        SetEnterCursorVisible(true);
      }
    }
    if (atTarget) reached = true;
  }
  tellRepeats();

  r.active = false;
  if (r.musicTrack != 0)
    PlayScenarioMusic(r.musicTrack, r.musicLoop, r.musicVolume);
  else
    StopScenarioMusic();
  if (g_directSound) g_directSound->SetMasterVolume(volume);
  std::vector<KeptSound> named = NamedKeptSounds();
  StopScenarioSounds();
  for (const KeptSound& sound : named)
    PlayScenarioSound(sound.file.c_str(), sound.name.c_str(), sound.volume, 1);
  return reached || handedOver;
}
