/*
 * Runs a save or load in two halves: the entry functions decide whether a question is needed, and
 * the answer functions do the work and report it. Without a question the answer function is called
 * at once with IDYES, so both ways share one path. With one, a copy of the request waits in the
 * box's handler until the player answers. The outcome goes to `done` first, then come the sounds,
 * voices and boxes.
 */
#include "frontend/save_notify.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/sysmenu/messagebox.h"
#include "frontend/sysmenu/system_sound.h"
#include "platform/dialogs/message_box.h"
#include "scenario/save/game_save.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/slot_menu_text.h"

namespace {

// The question's type word: yes/no, and no cancel sound of its own (a decline plays "se002").
constexpr UINT kQuestion = 0x10000004u;

// All that an answer needs, held by value: the question's handler runs after the entry function
// has returned, so it captures a copy.
struct process_t {
  int slot;
  int command;
  bool user_opened;
  int notify;
  bool extra;
  saveload_done_t done;
};

void PushBox(bool user_opened, const std::string& text, const std::string& caption, UINT type,
             std::function<void(int)> on_result = nullptr) {
  PushToplevelMenu(std::make_shared<messagebox_t>(user_opened, text.c_str(), caption.c_str(), type, std::move(on_result)));
}

// An explicit command wins over the slot. Otherwise slot 4 gives base + 4, and a slot outside the
// list gives 0.
int SlotCommand(int base, int slot, int command) {
  if (command != 0) return command;
  return slot >= 0 && slot < save::kSlotCount ? base + slot : 0;
}

// Anything but IDYES counts as a decline: `done` receives -1, nothing is written and no box opens.
void AnswerSave(const process_t& request, int answer) {
  if (answer != IDYES) {
    if (request.done) request.done(-1);
    PlaySystemSound("se002");
    return;
  }
  const int result = save::SaveGameData(request.command, false, true);
  LogPrint("SaveAndNotify: slot %d: %d", request.slot, result);
  if (request.done) request.done(result);
  if (result == 0) {
    CallSystemVoice("post_save", "se001");
    // Only the notice of success depends on `notify`; the warning about a failure below is shown
    // whatever its value.
    if (request.notify >= 0) PushBox(request.user_opened, Sjis("ゲームデータを保存しました。"), Sjis("お知らせ"), MB_OK);
    return;
  }
  PlaySystemSound("se003");
  PushBox(request.user_opened, Sjis("ゲームデータの保存に失敗しました。"), Sjis("警告！"), MB_OK);
}

// Mirrors AnswerSave, but the notice of success needs `notify` 1 or above, so 0 reports a save and
// stays quiet about a load.
void AnswerLoad(const process_t& request, int answer) {
  if (answer != IDYES) {
    if (request.done) request.done(-1);
    PlaySystemSound("se002");
    return;
  }
  const int result = save::LoadGameData(request.command, false);
  LogPrint("LoadAndNotify: slot %d: %d", request.slot, result);
  if (request.done) request.done(result);
  if (result == 0) {
    CallSystemVoice("post_load", nullptr);
    if (request.notify >= 1) PushBox(request.user_opened, Sjis("ゲームデータをロードしました。"), Sjis("お知らせ"), MB_OK);
    return;
  }
  PlaySystemSound("se003");
  PushBox(request.user_opened, Sjis("ゲームデータのロードに失敗しました。"), Sjis("警告！"), MB_OK);
}

// A label of a save header (its field need not end in a zero byte).
std::string Label(const char (&title)[64]) { return std::string(title, strnlen(title, sizeof title)); }

// The stored entry of a regular slot, or null for an automatic or invalid one.
const save::SaveSlotEntry* RegularEntry(int slot) {
  // The range check comes before Entry, so callers must be ready for null. The headers are read
  // again on each call, ahead of looking at the entry.
  if (slot < 0 || slot >= save::kFirstAutoSlot) return nullptr;
  save::SaveSlotList& slots = save::SaveSlots();
  slots.ReadSlotHeaders();
  return &slots.Entry(slot);
}

}  // namespace

void SaveAndNotify(int slot, int command, bool user_opened, int ask, int notify, bool extra, saveload_done_t done) {
  process_t request{slot, SlotCommand(save::kSaveSlotCommandBase, slot, command), user_opened, notify, extra,
                    std::move(done)};
  // With `ask` below 0 the entry stays null, which takes the same branch as an empty slot: save at
  // once.
  const save::SaveSlotEntry* entry = ask >= 0 ? RegularEntry(slot) : nullptr;
  // A damaged file is not empty either: it is kept aside by the save, but only after a yes.
  if (!entry || !(entry->used || entry->damaged)) {
    CallSystemVoice("pre_save_no_ask", nullptr);
    AnswerSave(request, IDYES);
    return;
  }
  CallSystemVoice("pre_save", nullptr);
  PlaySystemSound("se001");
  char text[512];
  const std::string format = Sjis("   『%s』を\r\n%03d『%s』に\r\n上書き保存します。よろしいですか？");
  // Slots count from 0 but are shown from 1, so slot 4 reads 005. A damaged entry that is not
  // marked used is named by an empty title.
  std::snprintf(text, sizeof text, format.c_str(), Label(save::CurrentSaveImage().header.title).c_str(),
                slot + 1, entry->used ? Label(entry->header.title).c_str() : "");
  PushBox(user_opened, text, GetProductDescription(), kQuestion,
          [request](int answer) { AnswerSave(request, answer); });
}

void LoadAndNotify(int slot, int command, bool user_opened, int ask, int notify, bool extra, saveload_done_t done,
                   bool) {
  process_t request{slot, SlotCommand(save::kLoadSlotCommandBase, slot, command), user_opened, notify, extra,
                    std::move(done)};
  // Slots outside the regular range have no entry to name in a question, so they are loaded
  // directly even when `ask` is 0 or above.
  if (ask < 0 || slot >= save::kFirstAutoSlot || slot < 0) {
    CallSystemVoice("pre_load_no_ask", nullptr);
    AnswerLoad(request, IDYES);
    return;
  }
  // An empty regular slot is still asked about, with an empty label; the load's result is reported
  // only after a yes.
  const save::SaveSlotEntry* entry = RegularEntry(slot);
  const std::string label = entry && entry->used ? Label(entry->header.title) : std::string();
  CallSystemVoice("pre_load", nullptr);
  PlaySystemSound("se001");
  char text[512];
  const std::string format = Sjis("『%s』を\r\nロードします。よろしいですか？");
  std::snprintf(text, sizeof text, format.c_str(), label.c_str());
  PushBox(user_opened, text, GetProductDescription(), kQuestion,
          [request](int answer) { AnswerLoad(request, answer); });
}
