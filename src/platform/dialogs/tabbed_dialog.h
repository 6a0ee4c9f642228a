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

namespace platform {

struct TabbedDialog {
  std::string caption;            // CP932
  std::vector<std::string> tabs;  // CP932 tab texts
  std::string close_label;        // CP932; empty: no close button (the page's buttons end it)
  int start_tab = 0;
  // The procedure of a tab's page; null leaves the tab empty.
  std::function<std::unique_ptr<DialogPageProc>(int tab)> make_page;
  // Told every tab that is shown, the start tab too.
  std::function<void(int tab)> on_tab;
  // A single page without its tab (a popup centred on the mouse cursor); its caption is the
  // window title.
  bool hide_tabs = false;
  // Whether controls show their tooltips now (asked whenever a page changes).
  std::function<bool()> tooltips_shown;
  // A button of the page that Escape and the window's close box press instead of closing the
  // dialog (0: they close it), as a dialog's IDCANCEL.
  int cancel_id = 0;
};

// The open dialog: what a player, the GTK view or a script does with it.
class TabbedDialogSession {
 public:
  explicit TabbedDialogSession(const TabbedDialog& dialog);
  ~TabbedDialogSession();
  TabbedDialogSession(const TabbedDialogSession&) = delete;
  TabbedDialogSession& operator=(const TabbedDialogSession&) = delete;

  const TabbedDialog& Dialog() const { return dialog_; }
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

 private:
  bool PageEnded() const { return page_ && page_->Controls().EndRequested(); }

  const TabbedDialog& dialog_;
  int tab_ = -1;
  std::unique_ptr<OpenPage> page_;
  bool closed_ = false;
  int result_ = 0;
};

// Shows the dialog and returns when it was closed, with the session's result.
int ShowTabbedDialog(const TabbedDialog& dialog);

// The driver gets the open dialog in place of a player; when it returns the dialog closes.
// Null restores the default. Returns the previous driver.
using TabbedDialogDriver = std::function<void(TabbedDialogSession&)>;
TabbedDialogDriver SetTabbedDialogDriver(TabbedDialogDriver driver);

// Where the GTK view writes a PNG of the dialog as it first appears (empty: nowhere).
void SetDialogCapturePath(const std::string& path);

}  // namespace platform
