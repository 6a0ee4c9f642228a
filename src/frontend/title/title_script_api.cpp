/*
 * Gives scripts their hold on the title through short bodies bound to script names in one table. A
 * screen is built by InitTitle, then item files are appended, then EndAddTitleItem makes the
 * cursor targets, and _ExecTitle starts the process. A page change brackets its additions with
 * BeginAddTitleItem and EndAddTitleItem, so the old items stay until the new ones are in. The
 * bodies work on the global item list and title data, and those touching the list do nothing while
 * there is none.
 */
#include "frontend/title/title_script_api.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_entry_menu.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_process.h"
#include "scenario/game_state.h"
#include "script/script_binding.h"
#include "script/script_stack.h"
#include "script/script_system.h"

double g_TitleInputDeadTime = 0.0;

// Guards the snprintf in FormatName, which passes exactly one int. "page%03d" and "100%%" pass;
// "%s", "%ld", "%*d", "%d%d" and a lone "%" at the end are refused.
bool IsTitleNameFormat(const char* format) {
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    if (*++p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // The test for the end comes first because strchr also finds the terminating zero and would
    // take it for a conversion.
    if (!*p || !std::strchr("diouxX", *p)) return false;
    // A second conversion would read an argument that is not passed.
    if (++conversions > 1) return false;
  }
  return true;
}

namespace {

using S = const char*;
using B = bool;

// Item and tween names are at most 263 characters.
constexpr std::size_t kNameSize = 264;

std::string DataPath(S name) { return GetResourcePath(10, name ? name : ""); }

bool LoadScramble(S name) { return LoadTitleScrambleCode(DataPath(name).c_str()); }

// Hands the result through unchanged, so a loader can log its failure and still return it to the
// script.
bool Logged(bool ok, const char* line) {
  if (!ok) LogPrint("%s", line);
  return ok;
}

bool LoadNames(S name) { return Logged(LoadTitleNames(DataPath(name).c_str()), "Title: LoadName error."); }
bool LoadBalloons(S name) {
  return Logged(LoadTitleBalloons(DataPath(name).c_str()), "Title: LoadBalloon error.");
}
bool LoadPages(S name) { return Logged(LoadTitlePages(DataPath(name).c_str()), "Title: LoadPage error."); }
bool LoadFlags(int number) {
  return Logged(LoadTitleFlags(GetResourcePath(6, number)), "Title: LoadFlag error.");
}

// The title's next update lets it go: it must run even when a script had put it to rest.
void ExitTitle() {
  if (g_TitleItemList) g_TitleItemList->exit = true;
  if (g_TitleProcess) g_TitleProcess->active = true;
}

void InitTitle() {
  // The release must come first: destroying the process also destroys the current item list, which
  // would otherwise be the new one.
  ReleaseTitleProcess();
  CreateTitleItemList();
}

void ExecTitle() { ExecTitleProcess(); }
void CaptureTitle() { CaptureTitleToLayer(); }

void ResetIndices() {
  if (g_TitleItemList) g_TitleItemList->ResetIndices();
}

void ActiveMouse() { ActivateTitleProcess(); }

void BeginAddItems() {
  if (g_TitleItemList) g_TitleItemList->mark = static_cast<int>(g_TitleItemList->items.size());
}

// The items added since BeginAddTitleItem take the place of those before it in one step.
void EndAddItems() {
  TitleItemList* list = g_TitleItemList;
  if (!list) return;
  // With 12 items at the mark and 20 now, the first 12 go and 8 stay. If nothing was added, the
  // mark equals the size and the old items remain, so a page whose files all failed does not leave
  // an empty screen.
  if (list->mark > 0 && static_cast<std::size_t>(list->mark) < list->items.size())
    list->items.erase(list->items.begin(), list->items.begin() + list->mark);
  list->mark = 0;
  // Built after the erase, so the cursor holds targets of the surviving items only.
  RebuildTitleCursor(*list);
  // The indices counted positions in the longer list; after the erase they would point at other
  // items or past the end.
  list->ResetIndices();
}

void EntryMenu(int entry, S t0, S t1, S t2, S t3, S t4, S t5, S t6, S t7) {
  const char* const texts[8] = {t0, t1, t2, t3, t4, t5, t6, t7};
  OpenTitleEntryMenu(entry, texts);
}

void EntryCall(int line, S label) { CallTitleEntryPicture(line, label); }

// Formats a name with n; false when the format is not a name format or the name is too long.
bool FormatName(S format, int n, char (&out)[kNameSize]) {
  const char* f = format ? format : "";
  // A negative n means a name without a number: it is copied as it stands, and percent signs in it
  // are plain characters.
  if (n < 0) {
    if (std::strlen(f) >= kNameSize) return false;
    std::strcpy(out, f);
    return true;
  }
  if (!IsTitleNameFormat(f)) {
    LogPrint("Title: AddItem: \"%s\" is not a name format", f);
    return false;
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int length = std::snprintf(out, kNameSize, f, n);
#pragma GCC diagnostic pop
  // A negative length is a formatting error, and one of 264 or more means the name was cut; both
  // are refused rather than opening a shortened name.
  return length >= 0 && static_cast<std::size_t>(length) < kNameSize;
}

void AddTitleItem(S itemFormat, int n, S tweenFormat) {
  if (!g_TitleItemList) return;
  char item[kNameSize], tween[kNameSize];
  // The tween name is formatted only after the item name succeeded, and both buffers are read only
  // when both calls did.
  bool ok = FormatName(itemFormat, n, item) && FormatName(tweenFormat, n, tween);
  if (ok) {
    const std::string itemPath = DataPath(item);
    // An empty name stays an empty path, which AppendTitleItems takes as no tween file; it must
    // not be resolved into a data path.
    const std::string tweenPath = *tween ? DataPath(tween) : std::string();
    // False does not mean an unchanged list: when single items are damaged, the others have been
    // appended.
    ok = !itemPath.empty() && AppendTitleItems(*g_TitleItemList, itemPath.c_str(), tweenPath.c_str());
  }
  if (!ok) LogPrint("Title: AddItem error.");
}

void CaptureVisual(int) {}

void CallVisual(int index, S, S, S) {
  CloseTitleBalloon();
  if (index < 0 || static_cast<std::size_t>(index) >= g_TitleData.names.size()) return;
  ScriptStack* stack = GetScriptStack();
  // The label "normal" has to exist even when the picture has one of its own, as it is the
  // fallback below.
  if (!stack || !stack->HasLabel("title_cg", "normal")) return;
  const std::string& entry = g_TitleData.names[index];
  // The part before the first '+' is the label: "a01+a02" gives "a01", and a name without '+' is
  // taken whole. It is a copy, so it holds even if the script reloads the names.
  const std::string first = entry.substr(0, entry.find('+'));
  CallScript("title_cg", stack->HasLabel("title_cg", first.c_str()) ? first.c_str() : "normal");
}

int GetFlag(int index) { return GetTitleFlagByte(index); }
void SetFlag(int index, int value) { SetTitleFlagByte(index, value); }
bool CheckFlag(S name) { return FindFlag(name); }
void SetMode(int section) { SetTitleSection(section); }
void SetPageMax(int count) { SetTitlePageMax(count); }
void SetPage(int page) { SetTitlePage(page); }
void BackPage() { StepTitlePage(-1); }
void NextPage() { StepTitlePage(1); }
int GetMode() { return GetTitleSection(); }
int GetPage() { return GetTitlePage(); }

// The string is the name scripts call and the pointer is its body; the two can differ, as with
// InitMouse, which runs ResetIndices.
constexpr ScriptApiEntry kTitleScriptApiBodies[] = {
    Function<"LoadTitleScranbleData", &LoadScramble>(),
    Function<"LoadTitleNameData", &LoadNames>(),
    Function<"LoadTitleBalloonData", &LoadBalloons>(),
    Function<"LoadTitlePageData", &LoadPages>(),
    Function<"LoadTitleFlagData", &LoadFlags>(),
    Function<"ExitTitle", &ExitTitle>(),
    Function<"InitTitle", &InitTitle>(),
    Function<"_ExecTitle", &ExecTitle>(),
    Function<"CaptureTitle", &CaptureTitle>(),
    Function<"InitMouse", &ResetIndices>(),
    Function<"ActiveMouse", &ActiveMouse>(),
    Function<"BeginAddTitleItem", &BeginAddItems>(),
    Function<"EndAddTitleItem", &EndAddItems>(),
    Function<"_AddTitleItem", &AddTitleItem>(),
    Function<"CaptureVisual", &CaptureVisual>(),
    Function<"_CallVisual", &CallVisual>(),
    Function<"_MeMenu", &EntryMenu>(),
    Function<"_MeCall", &EntryCall>(),
    Function<"GetSave99Flag", &GetFlag>(),
    Function<"SetSave99Flag", &SetFlag>(),
    Function<"CheckFlag", &CheckFlag>(),
    Function<"SetTitleMode", &SetMode>(),
    Function<"SetTitlePageMax", &SetPageMax>(),
    Function<"SetTitlePage", &SetPage>(),
    Function<"BackTitlePage", &BackPage>(),
    Function<"NextTitlePage", &NextPage>(),
    Function<"GetTitleMode", &GetMode>(),
    Function<"GetTitlePage", &GetPage>(),
};

}  // namespace

ScriptApiList TitleBodies() { return kTitleScriptApiBodies; }
