// Saving and loading on the player's behalf: which requests ask first, which show a notice or
// a warning, and the result the caller gets; a save that cannot be written keeps the slot's
// previous save and says so; the quit and return-to-title questions.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/text_literal.h"
#include "frontend/save_notify.h"
#include "frontend/sysmenu/messagebox.h"
#include "frontend/system_menu.h"
#include "platform/dialogs/message_box.h"
#include "platform/menu/menu.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "scenario/system_flags.h"
#include "scenario/save/game_save.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/slot_menu_text.h"
#include "script/script_stack.h"
#include "script/script_system.h"
#include "frontend/save_point_fixture.h"
#include "scenario/scenario_fixture.h"
#include "scenario/script_state.h"

namespace {

class SaveNotifyTest : public SavePointTest {
 protected:

  // The boxes on the toplevel stack, oldest first, as their text lines joined by "|".
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& menu : ToplevelMenus()) {
      auto* box = dynamic_cast<messagebox_t*>(menu.get());
      if (!box) continue;
      std::string text;
      for (const menu2::CMenu2Item& c : *box->menu_widget->GetCurrentCells())
        if (c.value == 0) text += (text.empty() ? "" : "|") + c.caption;
      out.push_back(text);
    }
    return out;
  }
  // Answers the newest box.
  static void Answer(int result) {
    ASSERT_FALSE(ToplevelMenus().empty());
    auto box = std::dynamic_pointer_cast<messagebox_t>(ToplevelMenus().back());
    ASSERT_TRUE(box);
    box->finish(result);
  }
  // The quit messages taken off the queue, in order.
  static std::vector<UINT> Posted() {
    std::vector<UINT> out;
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE))
      if (msg.message == WM_APP_WAIT || msg.message == WM_APP_CLOSE_NOW) out.push_back(msg.message);
    return out;
  }
  // Saves the current game as `title` into `slot` directly.
  static void Occupy(int slot, const char* title) {
    save::PushGameData(title, nullptr, false);
    ASSERT_EQ(save::SaveGameData(save::kSaveSlotCommandBase + slot, false, true), 0);
    save::PushGameData("current game", nullptr, false);
  }
  std::string SlotDiskPath(int slot) {
    return folder_.File("home") + "/PellumorWorks/Vostrel/save/save" + std::string(slot + 1 < 10 ? "00" : "0") +
           std::to_string(slot + 1) + ".dat";
  }
};

TEST_F(SaveNotifyTest, TheTableOfSlotAskNotifyAndOccupiedGivesQuestionNoticeAndResult) {
  const std::string overwrite = Sjis("   『current game』を|%03d『older game』に|上書き保存します。よろしいですか？");
  const std::string saved = Sjis("ゲームデータを保存しました。"), save_failed = Sjis("ゲームデータの保存に失敗しました。");
  const std::string loaded = Sjis("ゲームデータをロードしました。"), load_failed = Sjis("ゲームデータのロードに失敗しました。");
  struct Case {
    bool save;
    int slot, ask, notify;
    bool occupied;
    std::optional<int> answer;  // the answer to the question; none: no question expected
    const char* question;       // the question's text ("%03d" takes slot + 1)
    std::string notice;         // the box after the answer ("" none)
    int result;
  };
  const std::string load_older = Sjis("『older game』を|ロードします。よろしいですか？");
  const std::string load_empty = Sjis("『』を|ロードします。よろしいですか？");
  const Case cases[] = {
      // quick save: slot 0 written silently even when it holds a save
      {true, 0, -1, -1, true, std::nullopt, "", "", 0},
      // a menu save into an empty slot: no question, the notice
      {true, 3, 0, 0, false, std::nullopt, "", saved, 0},
      // an occupied regular slot asks; yes saves, no declines
      {true, 4, 0, 0, true, IDYES, overwrite.c_str(), saved, 0},
      {true, 5, 0, -1, true, IDYES, overwrite.c_str(), "", 0},
      {true, 6, 0, 0, true, IDNO, overwrite.c_str(), "", -1},
      // an occupied automatic slot never asks
      {true, 100, 0, 0, true, std::nullopt, "", saved, 0},
      // a slot out of range: the warning and 4
      {true, 110, -1, -1, false, std::nullopt, "", save_failed, 4},
      // quick load asks; a load shows its notice only for notify 1
      {false, 0, 1, -1, true, IDYES, load_older.c_str(), "", 0},
      {false, 7, 0, 0, true, IDYES, load_older.c_str(), "", 0},
      {false, 8, -1, 1, true, std::nullopt, "", loaded, 0},
      {false, 9, 0, 0, true, IDNO, load_older.c_str(), "", -1},
      // an empty regular slot asks with an empty label, then fails with 1
      {false, 10, 0, 0, false, IDYES, load_empty.c_str(), load_failed, 1},
      // an automatic slot never asks
      {false, 101, 0, 1, false, std::nullopt, "", load_failed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.save ? "save " : "load ") + std::to_string(c.slot));
    CloseAllToplevelMenus();
    if (c.occupied) Occupy(c.slot, "older game");
    save::SaveSlots().ReadSlotHeaders(true);
    const std::string before = ScratchFolder::Read(SlotDiskPath(c.slot));
    std::vector<int> results;
    auto done = [&results](int r) { results.push_back(r); };
    if (c.save)
      SaveAndNotify(c.slot, 0, false, c.ask, c.notify, false, done);
    else
      LoadAndNotify(c.slot, 0, false, c.ask, c.notify, false, done, false);
    if (c.answer) {
      char question[256];
      std::snprintf(question, sizeof question, c.question, c.slot + 1);
      ASSERT_EQ(Boxes(), std::vector<std::string>{question});
      EXPECT_TRUE(results.empty());  // nothing happens before the answer
      Answer(*c.answer);
    }
    ASSERT_EQ(results, std::vector<int>{c.result});
    EXPECT_EQ(Boxes(), c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
    if (c.save && c.result == -1) { EXPECT_EQ(ScratchFolder::Read(SlotDiskPath(c.slot)), before); }
    if (c.save && c.result == 0) {
      const save::SaveSlotEntry& entry = save::SaveSlots().Entry(c.slot);
      EXPECT_STREQ(entry.header.title, "current game");
    }
  }
}

TEST_F(SaveNotifyTest, AFailedWriteKeepsThePreviousSaveWholeAndWarns) {
  Occupy(2, "older game");
  const std::string before = ScratchFolder::Read(SlotDiskPath(2));
  ASSERT_FALSE(before.empty());
  const std::filesystem::path folder = std::filesystem::path(SlotDiskPath(2)).parent_path();
  struct Failure {
    const char* name;
    std::function<bool()> set;  // false: this failure cannot be staged here
    std::function<void()> undo;
  };
  rlimit saved_limit{};
  getrlimit(RLIMIT_FSIZE, &saved_limit);
  const Failure failures[] = {
      // a full disk: no write may grow a file past a few bytes
      {"full disk",
       [&] {
         signal(SIGXFSZ, SIG_IGN);
         rlimit tiny = saved_limit;
         tiny.rlim_cur = 16;
         return setrlimit(RLIMIT_FSIZE, &tiny) == 0;
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &saved_limit);
         signal(SIGXFSZ, SIG_DFL);
       }},
      // a read-only save folder (the superuser writes through it, so only for others)
      {"read-only folder",
       [&] {
         if (geteuid() == 0) return false;
         std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
         return true;
       },
       [&] {
         std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
       }},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    CloseAllToplevelMenus();
    if (!f.set()) continue;
    std::vector<int> results;
    SaveAndNotify(2, 0, false, -1, 0, false, [&results](int r) { results.push_back(r); });
    f.undo();
    EXPECT_EQ(results, std::vector<int>{2});
    EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("ゲームデータの保存に失敗しました。")});
    EXPECT_EQ(ScratchFolder::Read(SlotDiskPath(2)), before);
    save::SaveSlots().ReadSlotHeaders(true);
    EXPECT_STREQ(save::SaveSlots().Entry(2).header.title, "older game");
    // Nothing is left half-written beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind("save003", 0) == 0) ++files;
    EXPECT_EQ(files, 1);
  }
  // With room again the same save goes through.
  CloseAllToplevelMenus();
  std::vector<int> results;
  SaveAndNotify(2, 0, false, -1, -1, false, [&results](int r) { results.push_back(r); });
  EXPECT_EQ(results, std::vector<int>{0});
}

TEST_F(SaveNotifyTest, SlotCommandsReturnToTitleAndTheQuitQuestion) {
  // Neither a save nor a load command: nothing is asked, no load started.
  EXPECT_FALSE(ExecuteSlotCommand(40399, 0, 0));
  EXPECT_TRUE(Boxes().empty());
  // Quick save is silent; quick load asks and reports that a load was started.
  EXPECT_FALSE(ExecuteSlotCommand(40400, -1, -1));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(ExecuteSlotCommand(40200, 1, -1));
  ASSERT_EQ(Boxes().size(), 1u);
  Answer(IDNO);
  EXPECT_TRUE(Boxes().empty());

  // Return to title: No leaves the game alone; Yes resets and runs "start" from "restart".
  Put("script/start.scb",
      "define_labels(\"start\", { top = function() progress = 'top' while true do wait() end end,"
      " restart = function() progress = 'restart' while true do wait() end end })");
  EXPECT_TRUE(ReturnToTitle());
  ASSERT_EQ(Boxes(), std::vector<std::string>{Sjis("タイトルに戻ってもよろしいですか？")});
  Answer(IDNO);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(Progress(), "restart");
  ReturnToTitle();
  Answer(IDYES);
  Frame();
  EXPECT_EQ(Progress(), "restart");

  // The quit question is asked once however often the window is closed; No keeps the game.
  Posted();
  QuitGame();
  QuitGame();
  ASSERT_EQ(Boxes(), std::vector<std::string>{Sjis("本当に終了してもよろしいですか？")});
  EXPECT_NE(FindToplevelMenu(IsEndMessageBoxMenu), nullptr);
  Answer(IDNO);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Posted(), std::vector<UINT>{});
  // Yes without a farewell voice closes at once, without a wait (the demo's scripts give one).
  const std::string silent = "system_voice = { post_quit = function() return false end }";
  ASSERT_TRUE(GetScriptStack()->lua.DoBuffer(silent.c_str(), silent.size(), "voices"));
  QuitGame();
  Answer(IDYES);
  EXPECT_EQ(Posted(), std::vector<UINT>{WM_APP_CLOSE_NOW}) << LogText();
}

TEST_F(SaveNotifyTest, TheQuitQuestionGreysTheCloseItemAndAFarewellShrinksTheWindowToAPixel) {
  // A window of the desktop's in place of the fixture's message window.
  const HWND messages = g_mainWindow;
  g_mainWindow = platform::CreateNativeWindow("quit", 64, 48, DefWindowProcA, true);
  ASSERT_NE(g_mainWindow, nullptr);
  auto close_greyed = [] {
    return (GetMenuState(GetSystemMenu(g_mainWindow, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  RECT box{};
  const struct {
    int answer;
    bool farewell;  // the "post_quit" entry reports a voice
    bool framed;
    bool shrunk;
  } cases[] = {{IDNO, true, true, false}, {IDYES, false, true, false}, {IDYES, true, false, false}, {IDYES, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer == IDYES ? "yes" : "no") + (c.farewell ? ", a farewell" : "") +
                 (c.framed ? ", framed" : ", full screen"));
    ASSERT_NE(GetScriptStack(), nullptr);
    const std::string code =
        std::string("system_voice = { post_quit = function() return ") + (c.farewell ? "true" : "false") + " end }";
    ASSERT_TRUE(GetScriptStack()->lua.DoBuffer(code.c_str(), code.size(), "voices"));
    g_framed = c.framed;
    QuitGame();
    EXPECT_TRUE(close_greyed());
    Answer(c.answer);
    EXPECT_FALSE(close_greyed());
    EXPECT_EQ(GetWindowRgnBox(g_mainWindow, &box) == SIMPLEREGION, c.shrunk);
    if (c.shrunk) {
      EXPECT_EQ(box.right - box.left, 1) << box.left << " " << box.right;
    }
    Posted();
    SetWindowRgn(g_mainWindow, nullptr, TRUE);
  }
  g_framed = true;
  DestroyWindow(g_mainWindow);
  g_mainWindow = messages;
}

}  // namespace
