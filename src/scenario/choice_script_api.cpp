// The script commands of choices, click selections, branches, included files, save points
// and snapshots, the message box and the backlog's extra entries.
#include "core/log.h"
#include "scenario/backlog.h"
#include "scenario/choice_menu.h"
#include "scenario/click_selection.h"
#include "scenario/message_box.h"
#include "scenario/scenario_script_api.h"
#include "script/script_binding.h"
#include "script/script_files.h"
#include "script/script_system.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

// Without a script stack nothing is loaded and the script gets false; otherwise the result of
// LoadScript is handed back.
B Include(S name) {
  if (!GetScriptStack()) return false;
  return LoadScript(ScriptResourcePath(name).c_str());
}

void Param(S text, int code, S note) { ChoiceParam(text, code, note); }

// Takes sixteen separate string parameters and gathers them in order into the one array that
// ChoiceSelect reads.
void Select(int number, B cancellable, int cursor, S t1, S t2, S t3, S t4, S t5, S t6, S t7, S t8, S t9, S t10,
            S t11, S t12, S t13, S t14, S t15, S t16) {
  const char* const texts[16] = {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16};
  ChoiceSelect(number, cancellable, cursor, texts);
}

void Branch(int index, S l0, S l1, S l2, S l3, S l4, S l5, S l6, S l7, S l8, S l9, S l10, S l11, S l12, S l13,
            S l14, S l15) {
  const char* const labels[16] = {l0, l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15};
  // The range check has to come before labels is indexed: only 0 to 15 are valid, and another
  // index is logged and the command ends without a jump.
  if (index < 0 || index > 15) {
    LogPrint("Branch(%d): error no. (%d)", 16, index);
    return;
  }
  // A null or empty label means no jump. With labels "a", "b" and "", index 1 jumps to "b", while
  // index 2 does nothing here.
  if (labels[index] && *labels[index]) JumpScript(labels[index]);
}

// The position of an animation is its key, 0 to 4, in AddSelectionTarget, which stops at the first
// null or empty name. With a0 and a3 given but a1 empty, only key 0 is kept.
void SetLink(S sprite, int code, S a0, S a1, S a2, S a3, S a4) {
  const char* const animations[5] = {a0, a1, a2, a3, a4};
  AddSelectionTarget(sprite, code, animations);
}
void StartLink(B cancellable, S target) { StartClickSelection(cancellable, target); }


// The script's order is text, modal, y, while ShowMessageBox takes y first.
void Message(S text, B modal, D y) { ShowMessageBox(y, text, modal); }
void SetMenuPos(D x, D y) { SetChoiceMenuPos(x, y); }
void SetMenuColor(int a, int r, int g, int b) { SetChoiceMenuColour(a, r, g, b); }
void RecordLog(S text, S speaker, S voice, S face) { AddBacklogEntry(text, speaker, voice, face); }

constexpr ScriptApiEntry kCommandEntries[] = {
    Function<"_include", &Include>(),
    Function<"_setlink", &SetLink>(),
    Function<"_startlink", &StartLink>(),
    Function<"_select", &Select>(),
    Function<"_param", &Param>(),
    Function<"_branch", &Branch>(),
};

constexpr ScriptApiEntry kTextEntries[] = {
    Function<"_RecordLog", &RecordLog>(),
    Function<"_Message", &Message>(),
    Function<"_SetMenuPos", &SetMenuPos>(),
    Function<"_SetMenuColor", &SetMenuColor>(),
};

}  // namespace

ScriptApiList ScenarioChoiceBodies() { return kCommandEntries; }
ScriptApiList ScenarioMessageBoxBodies() { return kTextEntries; }
