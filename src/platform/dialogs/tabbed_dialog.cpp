/*
 * Runs a modal dialog as a session with at most one page open, worked by an installed driver or
 * else by the GTK view. Both act on the same session, whose result goes back to the caller. The
 * view learns of tab and close button changes through one observer.
 */
#include "platform/dialogs/tabbed_dialog.h"

#include <utility>

#include "platform/dialogs/tabbed_dialog_gtk.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/video/window.h"

namespace platform {

namespace {

TabbedDialogDriver& Driver() {
  static TabbedDialogDriver driver;
  return driver;
}

}  // namespace

TabbedDialogSession::TabbedDialogSession(const TabbedDialog& dialog)
    : dialog_(dialog),
      window_(CreateMessageWindow("dialog", DefWindowProcA)),
      close_label_(dialog.close_label),
      close_enabled_(dialog.close_enabled) {
  int start = dialog.start_tab;
  // A start of 5 with three tabs becomes 0; with no tabs SelectTab ignores 0 as well and the tab
  // stays -1.
  if (start < 0 || start >= static_cast<int>(dialog.tabs.size())) start = 0;
  SelectTab(start);
}

TabbedDialogSession::~TabbedDialogSession() {
  // The page was opened on window_, so it has to go first.
  Close();
  DestroyWindow(window_);
}

void TabbedDialogSession::SelectTab(int tab) {
  if (closed_ || tab < 0 || tab >= static_cast<int>(dialog_.tabs.size())) return;
  page_.reset();  // saves what the page edits
  tab_ = tab;
  if (dialog_.on_tab) dialog_.on_tab(tab);
  if (dialog_.make_page)
    if (auto proc = dialog_.make_page(tab)) page_ = std::make_unique<OpenPage>(std::move(proc), window_);
  // Told last, so that the observer finds the new tab and page in place.
  if (observer_) observer_();
}

void TabbedDialogSession::Close(int result) {
  if (closed_) return;
  // Read before the reset below, which destroys the page that holds this result.
  if (PageEnded()) result = page_->Controls().EndResult();
  closed_ = true;
  result_ = result;
  page_.reset();
}

void TabbedDialogSession::Cancel() {
  if (dialog_.cancel_id != 0 && page_ && !closed_)
    page_->Click(dialog_.cancel_id);
  else
    Close(0);
}

bool TabbedDialogSession::PressClose() {
  if (closed_ || !close_enabled_) return false;
  // A refusing callback may have closed the session itself, which still counts as closed.
  if (dialog_.on_close && !dialog_.on_close(*this)) return closed_;
  Close(1);
  return true;
}

void TabbedDialogSession::SetCloseButton(const std::string& label, bool enabled) {
  if (label == close_label_ && enabled == close_enabled_) return;
  close_label_ = label;
  close_enabled_ = enabled;
  if (observer_) observer_();
}

void TabbedDialogSession::Tick() {
  if (!closed_ && dialog_.on_tick) dialog_.on_tick(*this);
}

int ShowTabbedDialog(const TabbedDialog& dialog) {
  TabbedDialogSession session(dialog);
  bool shown = true;
  if (session.Closed()) {
    // The page ended the dialog while it opened: nothing is shown.
  } else if (auto& driver = Driver()) {
    driver(session);
  } else if (!HasInteractiveDisplay() || !ShowTabbedDialogGtk(session)) {
    LogLine("Dialog: no display; \"%s\" closed", dialog.caption.c_str());
    shown = false;
  }
  // Does nothing when already closed; otherwise the result is 0 or the page's own.
  session.Close();
  return shown ? session.Result() : -1;
}

TabbedDialogDriver SetTabbedDialogDriver(TabbedDialogDriver driver) {
  return std::exchange(Driver(), std::move(driver));
}

}  // namespace platform
