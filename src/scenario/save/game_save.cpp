/*
 * Builds the game's save image in memory, writes it to slots and restores the game from one. A
 * save point fills the shared image through PushGameData, and a later SaveGameData writes that
 * image with fresh script state, so the saved body dates from the save point and not from the
 * moment of saving. Loading checks a separate image first, then makes it the shared one and
 * rebuilds the game in a fixed order: variables, party, dungeon, global flags, script, replay. The
 * body sections have no separators, so they must be read in the order they were appended.
 */
#include "scenario/save/game_save.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp932.h"
#include "core/files/file_access.h"
#include "core/frame_tick.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/text_literal.h"
#include "core/timer.h"
#include "core/version.h"
#include "platform/dialogs/message_box.h"
#include "scenario/game_state.h"
#include "scenario/save/auto_slots.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/slot_menu_text.h"
#include "scenario/save/thumbnail_texture.h"
#include "scenario/save_slots.h"
#include "scenario/script_state.h"
#include "scenario/snapshots.h"
#include "scenario/system_flags.h"
#include "script/script_files.h"
#include "script/script_system.h"
#include "script/script_var_block.h"
#include "script/script_vars.h"

namespace save {

namespace {

GameSaveSections g_sections;
// Shared by saving and loading: a load reports its slot here, which can make the next auto save
// reuse that slot.
AutoSaveRotation g_rotation;
int g_loadedSlot = -1;

std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Adds a section entry at the body's end, lets `write` append to it and sets its length.
template <typename Write>
bool AppendSection(SaveImage& image, Write write) {
  // The entry is a start offset and a length, so `write` may only append. If the body holds 100
  // bytes and `write` adds 40, the entry becomes {100, 40}. When `write` fails, the entry and
  // whatever it appended stay in the image.
  const auto at = static_cast<std::uint32_t>(image.body.size());
  image.sections.emplace_back(at, 0);
  const bool ok = write(image.body);
  image.sections.back().second = static_cast<std::uint32_t>(image.body.size()) - at;
  return ok;
}

bool WriteScriptVariables(std::vector<std::uint8_t>& body) {
  SaveScriptVars(body);
  return true;
}

int AskBox(const char* text, const char* caption, UINT flags) {
  DialogModeScope scope;
  return MessageBoxA(g_mainWindow, text, caption, flags);
}

// The sections of a loaded body, checked one after another without changing any state.
// On success `scriptVarsEnd` is where the party section starts.
bool CheckBody(const SaveImage& image, std::string* why) {
  const std::uint8_t* position = image.body.data();
  const std::uint8_t* end = position + image.body.size();
  // The variables are decoded into a throwaway map, which leaves the running script's own
  // variables alone.
  ScriptVarMap vars;
  if (image.body.size() < kScriptVarBlockHeaderSize || !LoadScriptVars(vars, position, image.body.size())) {
    *why = "the script variables are damaged";
    return false;
  }
  // The block's length is stored at its offset 8, and stepping over it gives the start of the
  // party section. The party checker then moves `position` on to the dungeon, so the two checks
  // cannot be swapped.
  position += GetU32(position + 8);
  const auto* header = reinterpret_cast<const std::uint8_t*>(&image.header);
  if (g_sections.checkParty && !g_sections.checkParty(header, position, end)) {
    *why = "the party is damaged";
    return false;
  }
  if (g_sections.checkDungeon && !g_sections.checkDungeon(position, end)) {
    *why = "the dungeon state is damaged";
    return false;
  }
  // Images of version 1 carry no script-state block, so there is nothing to check.
  if (image.header.version > 1 && !CheckScriptState(image.scriptState.data(), image.scriptState.size(), why))
    return false;
  return true;
}

}  // namespace

void SetGameSaveSections(const GameSaveSections& sections) { g_sections = sections; }

SaveImage& CurrentSaveImage() {
  static SaveImage image;
  return image;
}

int LastLoadedSlot() { return g_loadedSlot; }

// A title means a new save point with a new header and a full body. Without one the header stays,
// and the script variables are kept as they were at the save point if the image still knows where
// their section ends; otherwise the whole body is rebuilt.
int PushGameData(const char* title, const char* label, bool saveNow) {
  SaveImage& image = CurrentSaveImage();
  bool keepScriptVariables = false;
  if (title) {
    SaveImageHeader& h = image.header;
    h.size = kSaveHeaderSize;
    h.version = kSaveVersion;
    h.reserved = 0;
    h.productVersion = GetPackedProductVersion();
    SetHeaderText(h.productName, kSaveProductName);
    SetHeaderText(h.build, kSaveBuild);
    // The header title is left untouched here, so the one from the previous save point carries
    // over.
    if (*title && *title != '*') SetHeaderText(h.title, title);
    const char* script = GetCurrentScriptName();
    SetHeaderText(h.scriptName, script ? script : "");
    const char* current = GetCurrentScriptLabel();
    SetHeaderText(h.label, label && *label ? label : current ? current : "");
  } else if (image.body.size() >= 4 && !image.sections.empty()) {
    // The first section is the script variables. With sections {0, 500}, {500, 80} and {580, 40}
    // the body is cut back to 500 bytes, and the party and dungeon are appended again below.
    image.body.resize(image.sections.front().first + image.sections.front().second);
    image.sections.resize(1);
    keepScriptVariables = true;
  }
  if (!keepScriptVariables) {
    image.body.clear();
    image.body.reserve(2048);
    image.sections.clear();
    if (!AppendSection(image, WriteScriptVariables)) {
      LogPrint("%s:%s: error. SaveVar", "script", "SaveScriptData");
      LogPrint("%s:%s: error. SaveScriptData", "saveload", "PushGameData");
      return 3;
    }
  }
  // A subsystem that installed no writer still gets an entry, of length 0, so the section order
  // stays the same.
  AppendSection(image, [](std::vector<std::uint8_t>& body) {
    return !g_sections.saveParty || g_sections.saveParty(body);
  });
  AppendSection(image, [](std::vector<std::uint8_t>& body) {
    return !g_sections.saveDungeon || g_sections.saveDungeon(body);
  });
  if (!saveNow) return 0;
  // `confirm` brings up no box here, because the boxes in SaveGameData are limited to regular
  // slots.
  return SaveGameData(kSaveSlotCommandBase + NextAutoSaveSlot(), true, false);
}

// Only looks and never advances the rotation. Until the first NextAutoSaveSlot the lookup result
// is not stored, so each call reads the slots again.
int CurrentAutoSaveSlot() {
  if (g_rotation.Current() < 0) return FindLatestAutoSaveSlot(SaveSlots());
  return g_rotation.Current();
}

// Each call can advance the rotation, so call it once per auto save and use CurrentAutoSaveSlot
// for mere display.
int NextAutoSaveSlot() { return g_rotation.Next(SaveSlots(), GetElapsedTime()); }

// The size becomes nonzero when PushGameData gets a title or when a loaded image replaces the
// current one.
bool HasSavePoint() { return CurrentSaveImage().header.size != 0; }

int SaveGameData(int command, bool confirm, bool force) {
  const int slot = SaveSlotFromCommand(command);
  if (slot < 0 || slot >= kSlotCount) return 4;
  // An image no save point has filled would replace the slot's save with an empty game.
  if (!HasSavePoint()) {
    LogPrint("%s:%s: error. no save point: slot %d is not saved", "saveload", "SaveGameData", slot);
    return 6;
  }
  SaveSlotList& slots = SaveSlots();
  slots.ReadSlotHeaders();
  SaveImage& image = CurrentSaveImage();
  const bool isAuto = slot >= kFirstAutoSlot;
  const SaveSlotEntry& entry = slots.Entry(slot);
  // Auto slots are overwritten without asking. A regular slot that holds a save or a damaged file
  // needs `force`, or `confirm` and the reader's OK. The texts show slot + 1, so slot 0 appears as
  // 001.
  if (!isAuto && (entry.used || entry.damaged) && !force) {
    if (!confirm) return 5;
    char text[512];
    if (entry.damaged) {
      const std::string format =
          Sjis("%03dのセーブデータは壊れていて読み込めません。\r\n   『%s』を\r\n上書き保存します。よろしいですか？\r\n"
               "（壊れたファイルは別の名前で残します）");
      std::snprintf(text, sizeof text, format.c_str(), slot + 1, image.header.title);
    } else {
      const std::string format = Sjis("   『%s』を\r\n%03d『%s』に\r\n上書き保存します。よろしいですか？");
      std::snprintf(text, sizeof text, format.c_str(), image.header.title, slot + 1, entry.header.title);
    }
    // Cancel is the default button, so pressing Enter alone does not overwrite a save.
    if (AskBox(text, Sjis("確認"), MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDOK) return 5;
  }
  // Script state is taken now, not at the save point, so that a load can replay from the save
  // point to the page being read.
  image.scriptState.clear();
  SaveScriptState(image.scriptState);
  if (!WriteSlotSave(slots, slot, image)) {
    if (!isAuto) {
      if (confirm) AskBox(Sjis("ゲームデータの保存に失敗しました。"), Sjis("警告！"), MB_OK | MB_ICONWARNING);
      return 2;
    }
    // A failed auto save keeps the slot's old entry and thumbnail.
    return 2;
  }
  if (!isAuto) {
    WriteSnapshotForSlot(slot);
  } else {
    // The old thumbnail shows the save that was just replaced, so it goes even when a replay
    // prevents a new one from being queued.
    DeleteSaveThumbnail(slot);
    if (!IsReplayActive()) QueueSnapshotSlot(slot);
  }
  if (slot == 0) g_quickSaveExists = 1;
  if (!isAuto && confirm) AskBox(Sjis("ゲームデータを保存しました。"), Sjis("お知らせ"), MB_OK | MB_ICONINFORMATION);
  return 0;
}

int LoadGameData(int command, bool warn) {
  const int slot = LoadSlotFromCommand(command);
  if (slot < 0 || slot >= kSlotCount) return 4;
  // Reading into a local image keeps the current one usable for saving if the file turns out to be
  // unfit.
  SaveImage loaded;
  std::string why;
  const std::string path = SlotSavePath(slot);
  if (ReadSaveImage(path.c_str(), loaded, &why) != SaveReadResult::ok || !IsLoadableSaveImage(loaded, &why)) {
    LogPrint("%s:%s: error. %s: %s", "saveload", "LoadGameData", path.c_str(), why.c_str());
    if (warn) AskBox("", Sjis("警告！"), MB_OK | MB_ICONWARNING);
    return 1;
  }
  // Every section is checked before anything of the running game is reset.
  if (!loaded.body.empty() && !CheckBody(loaded, &why)) {
    LogPrint("%s:%s: error. %s: %s", "saveload", "LoadGameData", path.c_str(), why.c_str());
    return 3;
  }
  SaveImage& image = CurrentSaveImage();
  image = std::move(loaded);
  // The file does not store section offsets. With the list empty, the next PushGameData without a
  // title rebuilds the whole body instead of cutting at unknown positions.
  image.sections.clear();

  // From here on a failure returns 3 with the previous game already reset.
  ResetScenario();
  if (!image.body.empty()) {
    const std::uint8_t* position = image.body.data();
    const std::uint8_t* end = position + image.body.size();
    position = LoadScriptData(position, image.body.size());
    if (!position) {
      LogPrint("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
      return 3;
    }
    const auto* header = reinterpret_cast<const std::uint8_t*>(&image.header);
    if (g_sections.loadParty && !g_sections.loadParty(header, position, end)) return 3;
    if (g_sections.loadDungeon && !g_sections.loadDungeon(position, end)) return 3;
  }
  // The loaded variables may hold older values of the global flags, so the global file is applied
  // after them and before the script starts.
  LoadGlobalFlags();
  int result = 0;
  if (ExecScript(ScriptResourcePath(image.header.scriptName).c_str(), image.header.label)) {
    if (ScriptStack* stack = GetScriptStack()) stack->lua.CallHook("load_init", nullptr);
    // The replay works from the script state loaded just before it, and that needs the script to
    // be running already.
    if (image.header.version > 1) {
      LoadScriptState(image.scriptState.data(), image.scriptState.size());
      if (!ReplayToSavedPage()) result = 3;
    }
  } else {
    LogPrint("%s:%s: error. ExecScript(%s, %s)", "saveload", "LoadGameData", image.header.scriptName,
             image.header.label);
    result = 3;
  }
  // Reached even when the script or the replay failed with 3, but not after the earlier returns.
  g_loadedSlot = slot;
  g_rotation.NoteLoaded(slot, GetElapsedTime());
  return result;
}

bool LoadGlobalFlags() {
  SaveImage global;
  const std::string path = SaveFilePath(kGlobalSaveNumber);
  bool inArchive = false;
  if (!LocateFile(path.c_str(), nullptr, &inArchive)) return false;  // no save yet: nothing to log
  if (ReadSaveImage(path.c_str(), global) != SaveReadResult::ok || global.body.empty()) return false;
  ScriptVarMap vars;
  if (!LoadScriptVars(vars, global.body.data(), global.body.size())) return false;
  for (const char* name : {"SystemFlag", "CompleteFlag"}) {
    const auto it = vars.find(name);
    // A flag missing from a readable global file is set to the zero cell, while an unreadable file
    // leaves both flags as they are.
    SetScriptVarRaw(name, it == vars.end() ? ScriptVarCell{0} : it->second);
  }
  return true;
}

void SavePointCommand(const char* title, const char* place, bool autoSave) {
  if (IsReplayActive()) return;
  ScriptStack* stack = GetScriptStack();
  // Inside a nested script call the save point is skipped with a warning and the earlier image
  // stays current.
  if (stack && stack->frames.size() >= 2) {
    const char* name = GetCurrentScriptName();
    LogPrint("Save: warning. save nest(%d) \"%s\"", static_cast<int>(stack->frames.size()), name ? name : "");
    return;
  }
  std::string description = title ? title : "";
  // "*Forest" becomes "Forest" and is stored as a new title, whereas "*" alone becomes empty and
  // keeps the previous title.
  if (!description.empty() && description[0] == '*') description.erase(0, 1);
  // 63 bytes plus the terminator fill the header's title field, and the cut falls between whole
  // characters.
  description.resize(Cp932FitLength(description, 63));
  const bool hasPlace = place && *place;
  // The point is marked even when the flag below forbids building an image.
  MarkSavePoint(hasPlace);
  if (GetSystemFlag(kSystemFlagSaveAllowed)) PushGameData(description.c_str(), hasPlace ? place : nullptr, autoSave);
}

}  // namespace save
