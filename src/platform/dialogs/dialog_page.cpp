/*
 * Keeps the state of a page's controls in memory and turns player actions into calls of the page
 * procedure. DialogPage finds controls by id, changes them and tells the observer, in most setters
 * only when a value really differs. OpenPage owns the procedure and the page: an action is first
 * checked against the control's kind and state, then stored in the page, and only then reported,
 * so the procedure reads the new value. The procedure's own writes go straight to DialogPage and
 * cause no further command or scroll report.
 */
#include "platform/dialogs/dialog_page.h"

#include <algorithm>

#include "platform/cp932.h"

namespace platform {

namespace {
const std::string kEmpty;
}  // namespace

DialogPage::DialogPage(std::vector<ControlSpec> layout) : layout_(std::move(layout)) {
  for (const ControlSpec& spec : layout_) {
    Control control;
    control.spec = spec;
    // Edits, lists, sliders and progress bars start with empty text even when their layout entry
    // has one; their content is set later.
    if (spec.kind != ControlKind::kEdit && spec.kind != ControlKind::kCombo && spec.kind != ControlKind::kSlider &&
        spec.kind != ControlKind::kProgress)
      control.text = spec.text;
    controls_.push_back(std::move(control));
  }
}

const DialogPage::Control* DialogPage::Find(int id) const {
  // The first match wins, so of several controls sharing an id only the first can be reached.
  for (const Control& c : controls_)
    if (c.spec.id == id) return &c;
  return nullptr;
}

DialogPage::Control* DialogPage::Find(int id) {
  return const_cast<Control*>(static_cast<const DialogPage*>(this)->Find(id));
}

ControlKind DialogPage::Kind(int id) const {
  const Control* c = Find(id);
  // A missing id reads as a label, so callers that must tell the two apart ask Has first, as
  // OpenPage::Active does.
  return c ? c->spec.kind : ControlKind::kLabel;
}

bool DialogPage::Checked(int id) const {
  const Control* c = Find(id);
  return c && c->checked;
}

void DialogPage::SetChecked(int id, bool checked) {
  Control* c = Find(id);
  // An unchanged value is not reported, which also stops an observer that writes the same value
  // back from going round in circles.
  if (!c || c->checked == checked) return;
  c->checked = checked;
  Changed(id);
}

bool DialogPage::Visible(int id) const {
  const Control* c = Find(id);
  return c && c->visible;
}

void DialogPage::SetVisible(int id, bool visible) {
  Control* c = Find(id);
  if (!c || c->visible == visible) return;
  c->visible = visible;
  Changed(id);
}

bool DialogPage::Enabled(int id) const {
  const Control* c = Find(id);
  return c && c->enabled;
}

void DialogPage::SetEnabled(int id, bool enabled) {
  Control* c = Find(id);
  if (!c || c->enabled == enabled) return;
  c->enabled = enabled;
  Changed(id);
}

const std::string& DialogPage::Text(int id) const {
  const Control* c = Find(id);
  return c ? c->text : kEmpty;
}

void DialogPage::SetText(int id, const std::string& text) {
  Control* c = Find(id);
  // With a limit of 3, two double-byte characters (4 bytes) are cut to the first one, 2 bytes. The
  // comparison comes after the cut, so text that differs only beyond the limit changes nothing.
  if (!c) return;
  // The limit counts bytes and never leaves half a double-byte character.
  std::string cut = c->limit > 0 && static_cast<int>(text.size()) > c->limit
                        ? text.substr(0, Cp932FitLength(text, static_cast<std::size_t>(c->limit)))
                        : text;
  if (c->text == cut) return;
  c->text = std::move(cut);
  Changed(id);
}

void DialogPage::SetTextLimit(int id, int characters) {
  // Applies to later SetText calls; text already held is not shortened. A negative limit becomes
  // 0, no limit.
  if (Control* c = Find(id)) c->limit = std::max(characters, 0);
}

int DialogPage::TextLimit(int id) const {
  const Control* c = Find(id);
  return c ? c->limit : 0;
}

int DialogPage::Position(int id) const {
  const Control* c = Find(id);
  return c ? c->position : 0;
}

void DialogPage::SetPosition(int id, int position) {
  Control* c = Find(id);
  if (!c) return;
  // Clamped before the comparison: at 100 in a range of 0 to 100, a request for 150 is no change
  // and is not reported.
  position = std::clamp(position, c->low, std::max(c->low, c->high));
  if (c->position == position) return;
  c->position = position;
  Changed(id);
}

void DialogPage::SetRange(int id, int low, int high) {
  Control* c = Find(id);
  if (!c) return;
  c->low = low;
  // A reversed range shrinks to its low end: 10 to 5 becomes 10 to 10. This keeps low <= high,
  // which std::clamp needs.
  c->high = std::max(low, high);
  // The position follows the range: 80 becomes 50 when the range shrinks to 0 to 50.
  c->position = std::clamp(c->position, c->low, c->high);
  Changed(id);
}

int DialogPage::RangeLow(int id) const {
  const Control* c = Find(id);
  return c ? c->low : 0;
}

int DialogPage::RangeHigh(int id) const {
  const Control* c = Find(id);
  return c ? c->high : 0;
}

void DialogPage::ClearItems(int id) {
  Control* c = Find(id);
  if (!c) return;
  c->items.clear();
  // The old index would point at nothing, or at a different item once the list is filled again.
  c->selection = -1;
  Changed(id);
}

void DialogPage::AddItem(int id, const std::string& text, long data) {
  Control* c = Find(id);
  if (!c) return;
  c->items.emplace_back(text, data);
  Changed(id);
}

int DialogPage::ItemCount(int id) const {
  const Control* c = Find(id);
  return c ? static_cast<int>(c->items.size()) : 0;
}

const std::string& DialogPage::ItemText(int id, int index) const {
  const Control* c = Find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return kEmpty;
  return c->items[index].first;
}

long DialogPage::ItemData(int id, int index) const {
  const Control* c = Find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return 0;
  return c->items[index].second;
}

int DialogPage::Selection(int id) const {
  const Control* c = Find(id);
  return c ? c->selection : -1;
}

void DialogPage::Select(int id, int index) {
  Control* c = Find(id);
  if (!c) return;
  if (index < 0 || index >= static_cast<int>(c->items.size())) index = -1;
  if (c->selection == index) return;
  c->selection = index;
  Changed(id);
}

const std::string& DialogPage::ToolTip(int id) const {
  const Control* c = Find(id);
  return c ? c->tooltip : kEmpty;
}

void DialogPage::SetToolTip(int id, const std::string& text) {
  Control* c = Find(id);
  if (!c || c->tooltip == text) return;
  c->tooltip = text;
  Changed(id);
}

HICON DialogPage::Icon(int id) const {
  const Control* c = Find(id);
  return c ? c->icon : nullptr;
}

void DialogPage::SetIcon(int id, HICON icon) {
  Control* c = Find(id);
  if (!c || c->spec.kind != ControlKind::kIcon || c->icon == icon) return;
  c->icon = icon;
  Changed(id);
}

void DialogPage::SetTimer(int id) {
  // An id is kept once, so setting a timer twice does not make it run twice in a tick.
  if (std::find(timers_.begin(), timers_.end(), id) == timers_.end()) timers_.push_back(id);
}

// Only records the request; whoever shows the page must look at EndRequested and close the dialog.
void DialogPage::EndDialog(int result) {
  if (end_requested_) return;
  end_requested_ = true;
  end_result_ = result;
}

void DialogPage::KillTimer(int id) { timers_.erase(std::remove(timers_.begin(), timers_.end(), id), timers_.end()); }

// proc_ must stay declared before page_, because members are built in that order and the page's
// layout comes from the procedure. The window is set before OnInit so that a box opened there
// already has its owner.
OpenPage::OpenPage(std::unique_ptr<DialogPageProc> proc, HWND window)
    : proc_(std::move(proc)), page_(proc_->Layout()) {
  page_.SetWindow(window);
  proc_->OnInit(page_);
}

OpenPage::~OpenPage() {
  // Cleared first, so changes OnDestroy makes to the controls no longer reach the view.
  page_.SetObserver(nullptr);
  proc_->OnDestroy(page_);
}

bool OpenPage::Active(int id, ControlKind kind) const {
  return page_.Has(id) && page_.Kind(id) == kind && page_.Enabled(id) && page_.Visible(id);
}

void OpenPage::Click(int id) {
  // A check box flips and then goes on to the report below; a button only reports, and other kinds
  // leave.
  if (Active(id, ControlKind::kCheck)) {
    page_.SetChecked(id, !page_.Checked(id));
  } else if (!Active(id, ControlKind::kButton)) {
    return;
  }
  proc_->OnCommand(page_, id, BN_CLICKED);
}

void OpenPage::Type(int id, const std::string& text) {
  if (!Active(id, ControlKind::kEdit)) return;
  page_.SetText(id, text);
  // Reported even when the text stayed the same, for example because the limit cut off what was
  // added.
  proc_->OnCommand(page_, id, EN_UPDATE);
}

void OpenPage::Leave(int id) {
  if (Active(id, ControlKind::kEdit)) proc_->OnCommand(page_, id, EN_KILLFOCUS);
}

void OpenPage::Choose(int id, int index) {
  // An index outside the list is ignored here, while Select would take it as "no selection".
  if (!Active(id, ControlKind::kCombo) || index < 0 || index >= page_.ItemCount(id)) return;
  page_.Select(id, index);
  proc_->OnCommand(page_, id, CBN_SELCHANGE);
}

void OpenPage::Drag(int id, const std::vector<int>& positions) {
  if (!Active(id, ControlKind::kSlider)) return;
  // Positions {10, 20} give TB_THUMBTRACK at 10 and at 20, then both closing codes at 20; an empty
  // list gives just the closing codes.
  for (int position : positions) {
    page_.SetPosition(id, position);
    proc_->OnScroll(page_, id, TB_THUMBTRACK);
  }
  proc_->OnScroll(page_, id, TB_THUMBPOSITION);
  proc_->OnScroll(page_, id, TB_ENDTRACK);
}

void OpenPage::Step(int id, int position) {
  if (!Active(id, ControlKind::kSlider)) return;
  // The direction must be taken before the position changes: from 50, a step to 40 is TB_LINEUP
  // and one to 60 TB_LINEDOWN.
  const int code = position < page_.Position(id) ? TB_LINEUP : TB_LINEDOWN;
  page_.SetPosition(id, position);
  proc_->OnScroll(page_, id, code);
  proc_->OnScroll(page_, id, TB_ENDTRACK);
}

void OpenPage::Scrolled(int id, int code) {
  if (Active(id, ControlKind::kSlider)) proc_->OnScroll(page_, id, code);
}

void OpenPage::Tick() {
  // A copy, because OnTimer may set or kill timers and would change the list under the loop. A
  // timer set during the round first runs in the next one.
  const std::vector<int> timers = page_.Timers();
  for (int id : timers) proc_->OnTimer(page_, id);
}

void OpenPage::Commanded(int id, int code) {
  // Unlike Active, takes any kind of control, since the code comes from the caller.
  if (page_.Has(id) && page_.Enabled(id) && page_.Visible(id)) proc_->OnCommand(page_, id, code);
}

void DialogPage::Navigate(int id, const std::string& url, std::vector<std::string> allowed) {
  Control* c = Find(id);
  if (!c || c->spec.kind != ControlKind::kWebView) return;
  c->allowed = std::move(allowed);
  // Written directly, past SetText's limit and comparison, so going to the same address again
  // still reports a change and loads anew.
  c->text = url;
  c->loading = true;
  Changed(id);
}

const std::vector<std::string>& DialogPage::AllowedPrefixes(int id) const {
  static const std::vector<std::string> none;
  const Control* c = Find(id);
  return c ? c->allowed : none;
}

bool DialogPage::Loading(int id) const {
  const Control* c = Find(id);
  return c && c->loading;
}

void DialogPage::SetLoading(int id, bool loading) {
  // Does not call the observer: this is the view's own report coming in. SetClientSize does the
  // same.
  if (Control* c = Find(id)) c->loading = loading;
}

int DialogPage::Zoom(int id) const {
  const Control* c = Find(id);
  return c ? c->zoom : 100;
}

void DialogPage::SetZoom(int id, int percent) {
  Control* c = Find(id);
  // Zero and negative percentages are ignored, so the zoom stays above 0.
  if (!c || percent <= 0 || c->zoom == percent) return;
  c->zoom = percent;
  Changed(id);
}

int DialogPage::ClientWidth(int id) const {
  const Control* c = Find(id);
  return c ? c->client_width : 0;
}

int DialogPage::ClientHeight(int id) const {
  const Control* c = Find(id);
  return c ? c->client_height : 0;
}

void DialogPage::SetClientSize(int id, int width, int height) {
  if (Control* c = Find(id)) {
    c->client_width = width;
    c->client_height = height;
  }
}

}  // namespace platform
