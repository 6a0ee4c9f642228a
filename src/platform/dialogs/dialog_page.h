// One page of a modal dialog: its controls (check boxes, buttons, sliders, number and text
// edits, drop-down lists, labels, icons, read-only text views) named by control ids, the state of each, and the page
// procedure that is told what the player did. The state lives here whoever shows the page:
// the GTK view mirrors it on the screen, the scripted driver reads and changes it directly,
// so a page behaves the same with and without a display. Text is CP932. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/window_icon.h"
#include "platform/win_types.h"

namespace platform {

// Notification codes of the controls, in the numbering the pages expect.
constexpr int BN_CLICKED = 0;
constexpr int CBN_SELCHANGE = 1;
constexpr int EN_UPDATE = 0x400;
constexpr int EN_KILLFOCUS = 0x200;  // the keyboard left the edit
// Trackbar scroll codes.
constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;  // the dragged thumb was released
constexpr int TB_THUMBTRACK = 5;     // the thumb is being dragged
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;

// kTextView: a scrolled, read-only view of many lines of text (a log). kProgress: a progress
// bar showing its position within its range. kWebView: a web page (shown where the desktop's
// web engine is installed; an empty area elsewhere). kIcon: a picture of an icon, which takes
// no input.
enum class ControlKind { kLabel, kCheck, kButton, kSlider, kEdit, kCombo, kGroup, kTextView, kProgress, kWebView, kIcon };

// Where a control sits: cells of a grid, counted from the page's top left.
struct ControlSpec {
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  std::string text;  // caption of a label, check box, button or group
  int row = 0;
  int column = 0;
  int columns = 1;  // cells it spans
  bool masked = false;  // an edit whose text is shown as dots (a password)
};

class DialogPage {
 public:
  explicit DialogPage(std::vector<ControlSpec> layout);

  const std::vector<ControlSpec>& Layout() const { return layout_; }
  bool Has(int id) const { return Find(id) != nullptr; }
  ControlKind Kind(int id) const;

  // A control that is not on the page reads as 0 (or empty) and ignores writes.
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);
  bool Enabled(int id) const;
  void SetEnabled(int id, bool enabled);
  // A hidden control is not shown and takes no input; controls start visible.
  bool Visible(int id) const;
  void SetVisible(int id, bool visible);
  const std::string& Text(int id) const;
  void SetText(int id, const std::string& text);
  // The most bytes an edit holds (0: no limit), as an ANSI edit counts them; a cut never leaves
  // half a double-byte character.
  void SetTextLimit(int id, int characters);
  int TextLimit(int id) const;  // 0: none
  int Position(int id) const;
  void SetPosition(int id, int position);  // kept inside the range
  void SetRange(int id, int low, int high);
  int RangeLow(int id) const;
  int RangeHigh(int id) const;
  void ClearItems(int id);
  void AddItem(int id, const std::string& text, long data);
  int ItemCount(int id) const;
  const std::string& ItemText(int id, int index) const;
  long ItemData(int id, int index) const;  // 0 for no such item
  int Selection(int id) const;             // -1 when none
  void Select(int id, int index);          // -1 or an index past the items: none
  const std::string& ToolTip(int id) const;
  void SetToolTip(int id, const std::string& text);
  // The icon an icon control shows (null: none); whoever sets it keeps it alive while it shows.
  HICON Icon(int id) const;
  void SetIcon(int id, HICON icon);

  // A web view: the address it shows (Text) and the addresses it may go to by itself, as
  // prefixes (anything else a link asks for opens in the desktop's web browser, when it is an
  // http or https address, or is refused). Navigate starts loading.
  void Navigate(int id, const std::string& url, std::vector<std::string> allowed);
  const std::vector<std::string>& AllowedPrefixes(int id) const;
  // Whether the page is still loading (the view reports the end).
  bool Loading(int id) const;
  void SetLoading(int id, bool loading);
  // The zoom in percent (100: as laid out), and the size of the area it shows the page in
  // (0 × 0 until the view knows it).
  int Zoom(int id) const;
  void SetZoom(int id, int percent);
  int ClientWidth(int id) const;
  int ClientHeight(int id) const;
  void SetClientSize(int id, int width, int height);

  // Page timers: while one is set the view (or a script) ticks it about every 10 ms.
  void SetTimer(int id);
  void KillTimer(int id);
  const std::vector<int>& Timers() const { return timers_; }

  // The page ends its dialog with a result (as EndDialog does): the dialog closes once the
  // page's procedure returns. Only the first request counts.
  void EndDialog(int result);
  bool EndRequested() const { return end_requested_; }
  int EndResult() const { return end_result_; }

  // The handle of the dialog that shows the page (null: none), the owner of every box the
  // page opens, so that the box stays above the dialog.
  HWND Window() const { return window_; }
  void SetWindow(HWND window) { window_ = window; }

  // A page of many rows shows them in a scrolled area of the dialog's usual size instead of
  // making the dialog as tall as they are.
  bool Scrolled() const { return scrolled_; }
  void SetScrolled(bool scrolled) { scrolled_ = scrolled; }

  // Told the id of every control whose state the page changed (the GTK view follows it).
  void SetObserver(std::function<void(int id)> observer) { observer_ = std::move(observer); }

  struct Control {
    ControlSpec spec;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    std::string text;
    int limit = 0;
    int position = 0, low = 0, high = 100;
    std::vector<std::pair<std::string, long>> items;
    int selection = -1;
    std::string tooltip;
    HICON icon = nullptr;
    // A web view's state.
    std::vector<std::string> allowed;
    bool loading = false;
    int zoom = 100;
    int client_width = 0, client_height = 0;
  };

 private:
  const Control* Find(int id) const;
  Control* Find(int id);
  void Changed(int id) {
    if (observer_) observer_(id);
  }
  std::vector<ControlSpec> layout_;
  std::vector<Control> controls_;
  std::function<void(int)> observer_;
  std::vector<int> timers_;
  HWND window_ = nullptr;
  bool scrolled_ = false;
  bool end_requested_ = false;
  int end_result_ = 0;
};

// A page's behaviour: it sets its controls up, reacts to the player and saves on closing.
class DialogPageProc {
 public:
  virtual ~DialogPageProc() = default;
  virtual std::vector<ControlSpec> Layout() const = 0;
  virtual void OnInit(DialogPage& page) = 0;
  // A click, a new selection or an edited text; false when the page did not handle it.
  virtual bool OnCommand(DialogPage& page, int id, int code) = 0;
  // A slider moved (scroll code TB_*).
  virtual void OnScroll(DialogPage& page, int id, int code) = 0;
  // A timer the page set has run out.
  virtual void OnTimer(DialogPage& page, int id) {
    (void)page;
    (void)id;
  }
  // The page closes (its tab was left or the dialog ended).
  virtual void OnDestroy(DialogPage& page) = 0;
};

// A page that is open: the controls and the procedure. What the player does goes through
// here, from the screen or from a script; disabled or missing controls ignore it.
class OpenPage {
 public:
  // `window`: the handle of the dialog that shows the page (DialogPage::Window).
  explicit OpenPage(std::unique_ptr<DialogPageProc> proc, HWND window = nullptr);
  ~OpenPage();  // the procedure's OnDestroy
  OpenPage(const OpenPage&) = delete;
  OpenPage& operator=(const OpenPage&) = delete;

  DialogPage& Controls() { return page_; }
  // A check box flips and reports BN_CLICKED; a button reports BN_CLICKED.
  void Click(int id);
  // The edit takes the text (cut to its limit) and reports EN_UPDATE.
  void Type(int id, const std::string& text);
  // The keyboard leaves the edit (EN_KILLFOCUS).
  void Leave(int id);
  // The list selects the item and reports CBN_SELCHANGE.
  void Choose(int id, int index);
  // The thumb is dragged through the positions (TB_THUMBTRACK each) and released there
  // (TB_THUMBPOSITION, then TB_ENDTRACK).
  void Drag(int id, const std::vector<int>& positions);
  // One move by the keyboard or a click beside the thumb (TB_LINEUP/TB_LINEDOWN…, then
  // TB_ENDTRACK); no dragging.
  void Step(int id, int position);
  // Reports a scroll code for the position the slider already shows (the GTK view).
  void Scrolled(int id, int code);
  // Every timer the page has set runs out once.
  void Tick();
  // Reports a command as it is (the GTK view, after it changed the state itself).
  void Commanded(int id, int code);

 private:
  bool Active(int id, ControlKind kind) const;
  std::unique_ptr<DialogPageProc> proc_;
  DialogPage page_;
};

}  // namespace platform
