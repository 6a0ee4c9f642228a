// The state dump of Shift + Print Screen: what the current save would hold, the process and
// script stacks, and the screen's text.
#include <string>

#include "core/log.h"
#include "core/process.h"
#include "menu2/select_menu.h"
#include "scenario/backlog.h"
#include "scenario/save/game_save.h"
#include "scenario/script_state.h"
#include "script/script_system.h"

// Writes a snapshot to the log in three blocks: the header fields of the current save image, the
// process stack with the script frames merged into it, and the backlog with the choices of an open
// menu. A null script stack counts as zero frames, and without an active menu the choice list is
// left out.
void DumpScenarioState() {
  const std::string dashes(44, '-');
  const save::SaveImageHeader& h = save::CurrentSaveImage().header;
  LogPrint("%s", "");
  LogPrint("AutoSave   : %s", h.title);
  LogPrint("%s", dashes.c_str());
  LogPrint("size       : %u", h.size);
  LogPrint("version    : %u", h.version);
  // The packed version holds 8, 8 and 16 bits, so 0x01020003 prints as 1.2.3.
  LogPrint("ProductVer : %u.%u.%u", h.productVersion >> 24, (h.productVersion >> 16) & 0xFF,
           h.productVersion & 0xFFFF);
  LogPrint("ProductName: %s", h.productName);
  LogPrint("filename   : %s", h.scriptName);
  LogPrint("label      : %s", h.label);
  LogPrint("%s", "");

  ScriptStack* stack = GetScriptStack();
  const std::size_t frames = stack ? stack->frames.size() : 0;
  LogPrint("ProcessStack: %d", static_cast<int>(ProcessCount()));
  LogPrint("ScriptStack: %d", static_cast<int>(frames));
  LogPrint("%s", dashes.c_str());
  std::string indent;
  std::size_t frame = 0;
  // Counts down so that the bottom process prints first and each one above it is indented two
  // spaces more; with no processes the body never runs.
  for (std::size_t i = ProcessCount(); i-- > 0;) {
    const CProcess* p = ProcessFromTop(i);
    // Frames are dealt out in stack order to the processes named Script; once they run out, such a
    // process prints its name alone.
    if (p->Name() == "Script" && stack && frame < frames) {
      const ScriptFrame& f = stack->frames[frame++];
      LogPrint("%s|- %s \"%s\" [%s]", indent.c_str(), p->Name().c_str(), f.file_name.c_str(), f.label.c_str());
    } else {
      LogPrint("%s|- %s", indent.c_str(), p->Name().c_str());
    }
    indent += "  ";
  }
  LogPrint("%s", "");
  LogPrint("ScreenInfo");
  LogPrint("%s", dashes.c_str());
  DumpBacklog();
  if (CSelectMenu* menu = CSelectMenu::Active()) {
    LogPrint("<select>");
    for (std::int32_t i = 0; i < menu->Count(); ++i)
      if (const SelectMenuItem* item = menu->GetItem(i)) LogPrint("%s", item->caption ? item->caption : "");
  }
  LogPrint("%s", "");
}
