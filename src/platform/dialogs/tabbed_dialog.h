// A modal dialog of tabbed pages with a close button. Only the shown tab's page is open:
// leaving a tab closes its page (which saves what it edits) and opens the next one. With a
// display GTK shows it; a scripted driver (tests, automated runs) can take the player's
// place; without either it opens its start page and closes at once (logged). Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_page.h"
#include "platform/video/window_icon.h"

namespace platform {

class TabbedDialogSession;

struct TabbedDialog {
  std::string caption;            // CP932
  // The window the dialog belongs to (a dialog it was opened from): it stays above that
  // window. Null: the desktop.
  HWND owner = nullptr;
  HICON icon = nullptr;           // the window's icon (null: the desktop's default)
  std::vector<std::string> tabs;  // CP932 tab texts
  std::string close_label;        // CP932; empty: no close button (the page's buttons end it)
  bool close_enabled = true;      // whether the close button can be pressed at first
  // CP932; a button beside the close button that leaves the dialog as Escape does (empty: none)
  std::string cancel_label;
  int start_tab = 0;
  // The procedure of a tab's page; null leaves the tab empty.
  std::function<std::unique_ptr<DialogPageProc>(int tab)> make_page;
  // Told every tab that is shown, the start tab too.
  std::function<void(int tab)> on_tab;
  // A single page without its tab (a popup centred on the mouse cursor); its caption is the
  // window title.
  bool hide_tabs = false;
  // Whether controls show their tooltips now, and how long (in milliseconds, the low 16
  // bits) the pointer rests on a control before its tooltip appears (null: half a second).
  std::function<bool()> tooltips_shown;
  std::function<int()> tooltip_delay_ms;
  // A button of the page that Escape and the window's close box press instead of closing the
  // dialog (0: they close it), as a dialog's IDCANCEL.
  int cancel_id = 0;
  // Asked when the close button is pressed; false keeps the dialog open (it may ask the
  // player first). Escape and the close box are never refused (with a cancel_id they press
  // that button instead).
  std::function<bool(TabbedDialogSession&)> on_close;
  // Called about every 100 ms while the dialog shows (the scripted driver calls Tick).
  std::function<void(TabbedDialogSession&)> on_tick;
};

// The open dialog: what a player, the GTK view or a script does with it.
class TabbedDialogSession {
 public:
  explicit TabbedDialogSession(const TabbedDialog& dialog);
  ~TabbedDialogSession();
  TabbedDialogSession(const TabbedDialogSession&) = delete;
  TabbedDialogSession& operator=(const TabbedDialogSession&) = delete;

  const TabbedDialog& Dialog() const { return dialog_; }
  // The dialog's window handle while it is open: the owner of the boxes its pages open
  // (DialogPage::Window).
  HWND Window() const { return window_; }
  int Tab() const { return tab_; }
  // Closes the open page and opens the tab's; an index outside the tabs does nothing.
  void SelectTab(int tab);
  // The open page, or null (a tab without a page, or the dialog closed).
  OpenPage* Page() { return page_.get(); }
  // Ends the dialog with a result (1: its close button, which a one-page popup labels OK;
  // 0: Escape or the window's close box): the open page closes. Only the first call counts,
  // and a page that asked to end the dialog (DialogPage::EndDialog) gives its own result.
  void Close(int result = 0);
  // Closed, or the open page asked to end the dialog.
  bool Closed() const { return closed_ || PageEnded(); }
  int Result() const { return closed_ || !PageEnded() ? result_ : page_->Controls().EndResult(); }
  // Escape or the close box: presses the dialog's cancel button when it has one, else closes.
  void Cancel();
  // The close button as the player presses it: it closes with 1 unless it is disabled or
  // on_close refuses. True when the dialog closed.
  bool PressClose();
  // The close button's text (at first the dialog's close_label) and whether it can be
  // pressed; the GTK view follows changes.
  const std::string& CloseLabel() const { return close_label_; }
  bool CloseEnabled() const { return close_enabled_; }
  void SetCloseButton(const std::string& label, bool enabled);
  // Told when the close button or the shown tab changed (the GTK view follows them).
  void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }
  // The dialog's own timer ran out (on_tick).
  void Tick();

 private:
  bool PageEnded() const { return page_ && page_->Controls().EndRequested(); }

  const TabbedDialog& dialog_;
  HWND window_ = nullptr;
  int tab_ = -1;
  std::unique_ptr<OpenPage> page_;
  bool closed_ = false;
  int result_ = 0;
  std::string close_label_;
  bool close_enabled_ = true;
  std::function<void()> observer_;
};

// Shows the dialog and returns when it was closed, with the session's result; -1 when
// nobody could be shown it (no display, no GTK, no driver).
int ShowTabbedDialog(const TabbedDialog& dialog);

// The driver gets the open dialog in place of a player; when it returns the dialog closes.
// Null restores the default. Returns the previous driver.
using TabbedDialogDriver = std::function<void(TabbedDialogSession&)>;
TabbedDialogDriver SetTabbedDialogDriver(TabbedDialogDriver driver);

// Where the GTK view writes a PNG of each dialog as it first appears, over the one before
// (empty: nowhere).
void SetDialogCapturePath(const std::string& path);
// Why the first of those pictures that could not be written failed (the system's reason);
// empty while none failed.
std::string DialogCaptureFailure();

}  // namespace platform
