// Saving into a slot and loading from one on the player's behalf: the confirmation question,
// the scripts' system-voice hooks before and after, the save or load itself, and the notice or
// warning box that reports how it went. The result reaches the caller through `done`.
#pragma once

#include <functional>

// What `done` receives: -1 declined at the question, 0 saved or loaded, 1 the slot holds no
// readable save, 2 writing the save failed, 3 restoring the save failed, 4 no such slot, 5
// declined at the save's own overwrite question (never, as that question is not asked here),
// 6 nothing to save yet (no save point reached).
using saveload_done_t = std::function<void(int result)>;

// `command` 0 derives the slot's command from `slot`. `ask` below 0 saves without a question;
// otherwise a regular slot that holds a save (or a damaged file) is overwritten only after a
// yes. `notify` 0 or above shows the notice after a successful save. Returns at once; with a
// question the save happens when the player answers.
void SaveAndNotify(int slot, int command, bool user_opened, int ask, int notify, bool extra, saveload_done_t done);
// `ask` below 0 or an automatic slot loads without a question. `notify` 1 or above shows the
// notice after a successful load.
void LoadAndNotify(int slot, int command, bool user_opened, int ask, int notify, bool extra, saveload_done_t done,
                   bool extra2);
