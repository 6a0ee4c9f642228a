// The notepad disguise with a stand-in for the native notepad window: the window-mode
// notepad inside the game window, the full-screen notepad's own message loop, the memo
// kept between notepads, and the fallback where no notepad can be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/music.h"
#include "core/files/resource_path.h"
#include "core/icon_resources.h"
#include "core/menu_resources.h"
#include "core/scratch_folder.h"
#include "core/text_literal.h"
#include "core/window/window_fixture.h"
#include "frontend/disguise.h"
#include "frontend/disguise/disguise_host.h"
#include "frontend/memo_file.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/notepad_window.h"
#include "platform/video/window.h"
#include "platform/video/window_icon.h"

namespace {

// What the stand-in notepad saw and holds.
struct NotepadRecord {
  platform::NotepadWindowSpec spec;
  std::string text;
  std::optional<std::string> typed;  // replaces the text once the player has typed
  bool open = false;
  bool focused = false;
  int selections_cleared = 0;
};

// Reports everything to a NotepadRecord that the fixture owns, so a test can still look at it
// after the disguise has destroyed the notepad. The constructor and destructor keep record->open
// in step with the notepad's lifetime.
struct FakeNotepad : platform::NotepadWindow {
  explicit FakeNotepad(NotepadRecord* record) : record(record) { record->open = true; }
  ~FakeNotepad() override { record->open = false; }
  std::string Text() const override { return record->typed ? *record->typed : record->text; }
  void SetText(std::string_view text) override { record->text = text; }
  void ClearSelection() override { ++record->selections_cleared; }
  void Focus() override { record->focused = true; }
  // Not owned; the record has to outlive the notepad, because the destructor writes to it.
  NotepadRecord* record;
};

// Drives the real disguise with two hooks. The notepad factory records each notepad and queues the
// messages of script_ and game_script_, and the message box answerer notes each question and takes
// the next entry of answers_. Tests fill these queues before F1(), since the full-screen notepad
// runs its own loop and control returns only after it has closed.
class DisguiseNotepad : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    const char* data = std::getenv("XDG_DATA_HOME");
    // The optional keeps "not set" apart from "set to an empty string", so TearDown can restore
    // either.
    saved_data_ = data ? std::optional<std::string>(data) : std::nullopt;
    // Sends the saved memo to a scratch folder, away from the user's own data.
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    SetResourceFolders("PellumorWorks\\Vostrel");
    // The memo lives in globals, so text from an earlier test would otherwise turn up in this
    // one's first notepad.
    memo_pending = false;
    memo_text.clear();
    SetWindowHost(&disguise_host_);
    window_ = OpenFramedWindow();
    SetWindowTextA(window_, "Vostrel title");
    // 7000 differs both from the 0 used during a disguise and from the 10000 set in TearDown, so
    // finding it again proves that the old cap was restored and not a default.
    MusicVolumeCap = 7000;
    platform::SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
      questions_.push_back(r.text);
      // Whether the window can be moved is sampled at the moment of the question, because in
      // full-screen mode the test regains control only after the disguise has ended.
      moving_greyed_.push_back((GetMenuState(GetSystemMenu(window_, FALSE), SC_MOVE, MF_BYCOMMAND) & MF_GRAYED) != 0);
      // With no answer left the reply is No, so a question the test did not plan for neither ends
      // the disguise nor quits.
      if (answers_.empty()) return IDNO;
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
    platform::SetNotepadWindowFactory([this](const platform::NotepadWindowSpec& spec) {
      // The records are held by pointer, so their addresses stay valid for the notepads when the
      // vector grows.
      auto& record = records_.emplace_back(std::make_unique<NotepadRecord>());
      record->spec = spec;
      fullscreen_at_open_ = dynamic_cast<TDISGUISE_NOTEPAD_FULLSCREEN*>(g_activeDisguise) != nullptr;
      // The messages are posted, not sent: they wait in the queue until a message loop runs, by
      // which time the notepad exists. The dialog's messages go in before the game window's.
      for (auto& [message, wParam] : script_) PostMessageA(spec.dialog, message, wParam, 0);
      for (auto& [message, wParam] : game_script_) PostMessageA(spec.owner, message, wParam, 0);
      // Cleared so that a second notepad in the same test does not receive the same messages
      // again.
      script_.clear();
      game_script_.clear();
      record->typed = typed_;
      return std::make_unique<FakeNotepad>(record.get());
    });
  }
  void TearDown() override {
    // The disguise ends first, while the records its notepad writes to and the window it restores
    // still exist.
    if (g_activeDisguise) EndDisguise();
    platform::SetNotepadWindowFactory(nullptr);
    platform::SetMessageBoxAnswerer(nullptr);
    memo_pending = false;
    memo_text.clear();
    MusicVolumeCap = 10000;
    g_framed = true;
    if (saved_data_) setenv("XDG_DATA_HOME", saved_data_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // The window must not keep a pointer to disguise_host_, which is destroyed with this fixture;
    // the base fixture's host takes over for its own teardown.
    SetWindowHost(&host_);
    WindowFixture::TearDown();
  }
  std::string Title() {
    char buffer[256];
    GetWindowTextA(window_, buffer, sizeof buffer);
    return buffer;
  }
  std::string MenuText(int position) {
    char buffer[64] = {};
    GetMenuStringA(GetMenu(window_), static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
  }
  // SendMessage returns only when the command has been handled, so in full-screen mode this call
  // spans the notepad's whole life.
  void F1() { SendMessageA(window_, WM_COMMAND, kCmdDisguise, 0); }
  // The first queued message of the kind (taken without dispatching anything).
  MSG Find(UINT message) {
    MSG msg;
    // Messages ahead of the match are removed and lost. If nothing matches, the result is an empty
    // MSG, whose message of 0 fails the callers' checks.
    while (PeekMessageA(&msg, PM_REMOVE))
      if (msg.message == message) return msg;
    return MSG{};
  }

  ScratchFolder data_;
  std::optional<std::string> saved_data_;
  DisguiseHost disguise_host_;
  HWND window_ = nullptr;
  std::deque<int> answers_;
  std::vector<std::string> questions_;
  std::vector<std::unique_ptr<NotepadRecord>> records_;
  std::vector<std::pair<UINT, WPARAM>> script_;       // posted to the next notepad's dialog
  std::vector<std::pair<UINT, WPARAM>> game_script_;  // then to the game window
  std::optional<std::string> typed_;              // what the player types into it
  bool fullscreen_at_open_ = false;  // the full-screen notepad was current when it opened
  std::vector<bool> moving_greyed_;  // whether the game's window could be moved at each question
};

TEST_F(DisguiseNotepad, WindowModeCoversTheGameAndKeepsTheMemoForTheNextNotepad) {
  g_Settings.WindowDisguiseType = 1;
  // Kept for comparison, because the disguise gives the window the notepad's menu and has to put
  // this same one back.
  const HMENU game_menu = GetMenu(window_);
  F1();
  ASSERT_NE(dynamic_cast<TDISGUISE_NOTEPAD_WINDOW*>(g_activeDisguise), nullptr);
  ASSERT_EQ(records_.size(), 1u);
  NotepadRecord& first = *records_[0];
  EXPECT_FALSE(first.spec.framed);
  EXPECT_EQ(first.spec.owner, window_);
  EXPECT_TRUE(first.focused);
  EXPECT_EQ(Title(), Sjis("無題 - メモ帳"));
  EXPECT_EQ(GetClassIcon(window_), LoadIconResource(kNotepadIconResource));
  EXPECT_EQ(MenuText(0), Sjis("ファイル(&F)"));
  EXPECT_EQ(MenuText(4), Sjis("ヘルプ(&H)"));
  // While the notepad covers the window, the game must not present its frames over it.
  EXPECT_FALSE(g_activeDisguise->PresentAllowed());
  EXPECT_TRUE(FrameState().dialog_mode);
  EXPECT_EQ(MusicVolumeCap, 0);
  Drain();
  EXPECT_EQ(first.selections_cleared, 1);

  // Changes the text in the record directly, as if the player had typed; the disguise sees it
  // through Text().
  first.text = Sjis("買い物\r\n牛乳");
  // F1 pressed in the notepad reaches the game window; "No" keeps the notepad.
  answers_ = {IDNO};
  // The 1 in the high word marks a command that came from an accelerator key. It goes to the
  // notepad's dialog, and the question appears once the queue has been drained.
  SendMessageA(first.spec.dialog, WM_COMMAND, MAKEWPARAM(kCmdDisguise, 1), 0);
  Drain();
  EXPECT_EQ(questions_, std::vector<std::string>{Sjis("戻しますか？")});
  ASSERT_NE(g_activeDisguise, nullptr);
  EXPECT_TRUE(first.open);

  answers_ = {IDYES};
  SendMessageA(window_, WM_COMMAND, kCmdDisguiseMenu, 0);  // the notepad menu's "元に戻す"
  EXPECT_EQ(g_activeDisguise, nullptr);
  EXPECT_FALSE(first.open);
  EXPECT_EQ(Title(), "Vostrel title");
  // The class had no icon of its own before, so null is the restored state.
  EXPECT_EQ(GetClassIcon(window_), nullptr);
  EXPECT_EQ(GetMenu(window_), game_menu);
  EXPECT_EQ(MusicVolumeCap, 7000);
  EXPECT_FALSE(FrameState().dialog_mode);
  EXPECT_FALSE(FrameState().paused);
  EXPECT_FALSE(memo_pending);

  F1();
  ASSERT_EQ(records_.size(), 2u);
  // The first notepad is gone by now, so its text reached the second one through the kept memo.
  EXPECT_EQ(records_[1]->text, Sjis("買い物\r\n牛乳"));
}

TEST_F(DisguiseNotepad, WithoutANotepadTheBlackScreenIsUsed) {
  platform::SetNotepadWindowFactory(nullptr);  // offscreen: no notepad can be shown
  for (bool framed : {true, false}) {
    SCOPED_TRACE(framed ? "window mode" : "full-screen mode");
    g_framed = framed;
    // Both settings ask for the notepad, so the black screen can only come from the fallback, in
    // either mode.
    g_Settings.WindowDisguiseType = g_Settings.FullScreenDisguiseType = 1;
    F1();
    EXPECT_NE(dynamic_cast<TDISGUISE_BLACK*>(g_activeDisguise), nullptr);
    EXPECT_EQ(GetClassIcon(window_), LoadIconResource(kDisguiseIconResource));
    EXPECT_EQ(Title(), "");
    EXPECT_FALSE(FrameState().dialog_mode);
    // Called directly, so no question is asked, and the second round starts from a restored
    // window.
    EndDisguise();
    EXPECT_EQ(Title(), "Vostrel title");
    EXPECT_EQ(GetClassIcon(window_), nullptr);
  }
}

TEST_F(DisguiseNotepad, FullScreenRunsItsOwnLoopUntilRestoredAndSavesTheMemo) {
  g_framed = false;
  g_Settings.FullScreenDisguiseType = 1;
  // The notepad's "元に戻す" answered No, then F1 in the game window answered Yes.
  script_ = {{WM_COMMAND, kCmdDisguiseMenu}};
  // Posted after the dialog's command, so it meets the second answer: No keeps the notepad open,
  // then Yes closes it.
  game_script_ = {{WM_COMMAND, kCmdDisguise}};
  typed_ = Sjis("会議は三時");
  answers_ = {IDNO, IDYES};
  F1();  // returns once the notepad has closed
  ASSERT_EQ(records_.size(), 1u);
  const NotepadRecord& notepad = *records_[0];
  // Noted inside the factory, since g_activeDisguise is null again by the time F1() returns.
  EXPECT_TRUE(fullscreen_at_open_);
  EXPECT_TRUE(notepad.spec.framed);
  EXPECT_NE(notepad.spec.menu, nullptr);
  EXPECT_EQ(notepad.spec.icon, LoadIconResource(kNotepadIconResource));
  EXPECT_EQ(notepad.spec.title, Sjis("無題 - メモ帳"));
  EXPECT_EQ(questions_, (std::vector<std::string>{Sjis("戻しますか？"), Sjis("戻しますか？")}));
  // The game's window cannot be moved while the notepad covers it, and can again after.
  EXPECT_EQ(moving_greyed_, (std::vector<bool>{true, true}));
  EXPECT_EQ(GetMenuState(GetSystemMenu(window_, FALSE), SC_MOVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_FALSE(notepad.open);
  EXPECT_EQ(g_activeDisguise, nullptr);
  EXPECT_EQ(Title(), "Vostrel title");
  EXPECT_EQ(MusicVolumeCap, 7000);
  EXPECT_FALSE(FrameState().dialog_mode);
  EXPECT_FALSE(FrameState().paused);
  // Read back from the memo file, which shows that the typed text was saved and not just held in
  // memory.
  EXPECT_EQ(LoadMemo(), Sjis("会議は三時"));
}

TEST_F(DisguiseNotepad, FullScreenQuitDuringTheNotepadReachesTheGameLoop) {
  g_framed = false;
  g_Settings.FullScreenDisguiseType = 1;
  typed_ = Sjis("途中");
  // Setting a null factory returns the previous one, which is kept in inner. The new factory adds
  // the quit message and then opens the notepad as usual.
  platform::SetNotepadWindowFactory([this, inner = platform::SetNotepadWindowFactory(nullptr)](
                                        const platform::NotepadWindowSpec& spec) {
    PostQuitMessage(3);
    return inner(spec);
  });
  F1();
  EXPECT_EQ(g_activeDisguise, nullptr);
  EXPECT_FALSE(records_.at(0)->open);
  EXPECT_EQ(LoadMemo(), Sjis("途中"));
  // The notepad's own loop meets WM_QUIT first, and taking it from the queue uses it up. It must
  // therefore be posted again, with its exit code of 3, for the game's loop to end as well.
  const MSG msg = Find(WM_QUIT);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DisguiseNotepad, FullScreenCloseAsksToQuitAndQuitsOnlyOnYes) {
  g_framed = false;
  g_Settings.FullScreenDisguiseType = 1;
  // The close button: "No" keeps the notepad, then the file menu's "終了" and "Yes" quit.
  script_ = {{WM_CLOSE, 0}, {WM_COMMAND, kCmdQuit}};
  answers_ = {IDNO, IDYES};
  F1();
  // Both ways of closing ask whether to quit, not whether to restore the game as F1 does.
  EXPECT_EQ(questions_, (std::vector<std::string>{Sjis("終了しますか？"), Sjis("終了しますか？")}));
  EXPECT_EQ(g_activeDisguise, nullptr);
  // The accepted quit is handed to the game window as a posted message, so it is still waiting in
  // the queue after the notepad has closed.
  const MSG msg = Find(WM_APP_CLOSE_NOW);
  EXPECT_EQ(msg.message, WM_APP_CLOSE_NOW);
  EXPECT_EQ(msg.hwnd, window_);
}

}  // namespace
