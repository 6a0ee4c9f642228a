// What a player (or a script) does to a page reaches the page's procedure as the controls
// would report it; greyed or missing controls take nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_page.h"
#include "platform/dialogs/tabbed_dialog.h"

namespace {

using namespace platform;

// Logs the calls it receives as text. The vector belongs to the test and must outlive the page,
// which owns this object and still calls OnDestroy while closing.
struct Recorder : DialogPageProc {
  std::vector<std::string>* events;
  explicit Recorder(std::vector<std::string>* e) : events(e) {}
  std::vector<ControlSpec> Layout() const override {
    return {{1, ControlKind::kCheck, "c"}, {2, ControlKind::kSlider}, {3, ControlKind::kEdit},
            {4, ControlKind::kCombo},     {5, ControlKind::kButton, "b"}};
  }
  // Sets the limits the test pushes against: slider positions 0 to 10, three characters of text,
  // and two combo items whose data differ from their indexes.
  void OnInit(DialogPage& page) override {
    page.SetRange(2, 0, 10);
    page.SetTextLimit(3, 3);
    page.AddItem(4, "a", 10);
    page.AddItem(4, "b", 20);
    events->push_back("init");
  }
  bool OnCommand(DialogPage& page, int id, int code) override {
    events->push_back("command " + std::to_string(id) + " " + std::to_string(code));
    return true;
  }
  // Logs the slider's position instead of its id, which shows that the page has stored the new
  // position before it reports the scroll.
  void OnScroll(DialogPage& page, int id, int code) override {
    events->push_back("scroll " + std::to_string(page.Position(id)) + " " + std::to_string(code));
  }
  void OnDestroy(DialogPage&) override { events->push_back("destroy"); }
};

TEST(DialogPage, ActionsReachTheProcedureAsTheControlsReportThem) {
  std::vector<std::string> events;
  {
    // The inner block closes the page before the log is compared, so that "destroy" is part of it.
    OpenPage page(std::make_unique<Recorder>(&events));
    page.Click(1);
    EXPECT_TRUE(page.Controls().Checked(1));
    // Each point gives a report with code 5, the second at 10 because 40 is past the range; codes
    // 4 and 8 then follow at the final position.
    page.Drag(2, {3, 40});  // kept inside the range
    // Moves the slider from 10 to 9 and reports code 0, then code 8.
    page.Step(2, 9);
    // The text is cut to its first three characters, and the whole entry gives a single command.
    page.Type(3, "12345");
    EXPECT_EQ(page.Controls().Text(3), "123");
    // Index 1 is the second item, whose data is 20. The refused index 7 below leaves no entry in
    // the log.
    page.Choose(4, 1);
    EXPECT_EQ(page.Controls().ItemData(4, page.Controls().Selection(4)), 20);
    page.Choose(4, 7);  // no such item
    page.Controls().SetEnabled(1, false);
    page.Click(1);  // greyed
    EXPECT_TRUE(page.Controls().Checked(1));
    page.Click(99);  // not on the page
    // Queries for an unknown id answer with neutral values: position 0, and -1 for no selection.
    EXPECT_EQ(page.Controls().Position(99), 0);
    EXPECT_EQ(page.Controls().Selection(99), -1);
    // A last accepted click shows that the refused actions before it did not stop the page from
    // taking input.
    page.Click(5);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"init", "command 1 0", "scroll 3 5", "scroll 10 5", "scroll 10 4",
                                              "scroll 10 8", "scroll 9 0", "scroll 9 8", "command 3 1024",
                                              "command 4 1", "command 5 0", "destroy"}));
}

// An icon control shows the icon it is given and takes no input; other controls hold none.
TEST(DialogPage, AnIconControlShowsItsIconAndTakesNoInput) {
  // OnInit is emptied as well as Layout replaced: the inherited one would set up controls this
  // page lacks and log "init", and the test expects an empty log.
  struct IconPage : Recorder {
    using Recorder::Recorder;
    std::vector<ControlSpec> Layout() const override { return {{6, ControlKind::kIcon}, {5, ControlKind::kButton, "b"}}; }
    void OnInit(DialogPage&) override {}
  };
  const std::uint32_t pixels[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0x00000000u};
  HICON icon = CreateIconFromPixels(2, 2, pixels);
  ASSERT_NE(icon, nullptr);
  // Declared before the page so that it is destroyed after it; closing the page still writes
  // "destroy" here.
  std::vector<std::string> events;
  OpenPage page(std::make_unique<IconPage>(&events));
  std::vector<int> changed;
  // Collects the id of each control that changes. Of the four SetIcon calls that follow, only the
  // first is reported: the second repeats the same icon, and the others name a button and an
  // unknown id.
  page.Controls().SetObserver([&](int id) { changed.push_back(id); });
  EXPECT_EQ(page.Controls().Icon(6), nullptr);
  page.Controls().SetIcon(6, icon);
  page.Controls().SetIcon(6, icon);  // no change
  page.Controls().SetIcon(5, icon);  // a button shows no icon
  page.Controls().SetIcon(99, icon);
  EXPECT_EQ(page.Controls().Icon(6), icon);
  EXPECT_EQ(page.Controls().Icon(5), nullptr);
  EXPECT_EQ(page.Controls().Icon(99), nullptr);
  EXPECT_EQ(changed, std::vector<int>{6});
  page.Click(6);
  page.Type(6, "x");
  EXPECT_TRUE(events.empty());
  page.Controls().SetIcon(6, nullptr);
  EXPECT_EQ(page.Controls().Icon(6), nullptr);
}

TEST(TabbedDialog, OnlyTheShownTabsPageIsOpen) {
  std::vector<std::string> events;
  std::vector<int> shown;
  TabbedDialog dialog;
  dialog.caption = "x";
  dialog.tabs = {"a", "b", "c"};
  dialog.start_tab = 7;  // outside: the first tab
  dialog.make_page = [&](int tab) -> std::unique_ptr<DialogPageProc> {
    // A tab may have no page: it is still selected and reported through on_tab, but the session's
    // Page is null.
    if (tab == 1) return nullptr;
    return std::make_unique<Recorder>(&events);
  };
  dialog.on_tab = [&](int tab) { shown.push_back(tab); };
  // The driver plays the user while ShowTabbedDialog runs. The one it replaces is kept and put
  // back afterwards, so other tests are not affected.
  auto previous = SetTabbedDialogDriver([&](TabbedDialogSession& s) {
    EXPECT_NE(s.Page(), nullptr);
    s.SelectTab(1);
    EXPECT_EQ(s.Page(), nullptr);
    // A tab outside the list is ignored: tab 1 stays selected and on_tab is not called.
    s.SelectTab(5);
    EXPECT_EQ(s.Tab(), 1);
    s.SelectTab(2);
  });
  ShowTabbedDialog(dialog);
  SetTabbedDialogDriver(previous);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  // The pairs do not overlap: the page of tab 0 is destroyed before that of tab 2 opens, and the
  // latter is gone once the dialog returns.
  EXPECT_EQ(events, (std::vector<std::string>{"init", "destroy", "init", "destroy"}));
}

// A page that ends its dialog: at once when asked to (nothing is shown), from its OK button,
// or from its cancel button, which Escape and the close box press.
struct Ending : DialogPageProc {
  bool endAtOnce;
  std::vector<std::string>* events;
  Ending(bool atOnce, std::vector<std::string>* e) : endAtOnce(atOnce), events(e) {}
  std::vector<ControlSpec> Layout() const override {
    return {{1, ControlKind::kButton, "OK"}, {2, ControlKind::kButton, "Cancel"}, {3, ControlKind::kProgress}};
  }
  // The range and position are set even when the dialog ends at once; otherwise the driver reads
  // the 400 back through the session.
  void OnInit(DialogPage& page) override {
    page.SetRange(3, 0, 1000);
    page.SetPosition(3, 400);
    if (endAtOnce) page.EndDialog(-1);
  }
  bool OnCommand(DialogPage& page, int id, int) override {
    events->push_back("command " + std::to_string(id));
    // OK gives 7 and the cancel button -1. The 99 that follows would show up as the result if a
    // later request could replace the first.
    page.EndDialog(id == 1 ? 7 : -1);
    page.EndDialog(99);  // only the first request counts
    return true;
  }
  void OnScroll(DialogPage&, int, int) override {}
  void OnDestroy(DialogPage&) override { events->push_back("destroy"); }
};

TEST(TabbedDialog, APageEndsItsDialogWithItsOwnResult) {
  // The "at once" case expects no driver call and no command, yet its page is still destroyed and
  // its result returned.
  struct Case {
    const char* name;
    bool endAtOnce;
    int press;  // 1: OK, 2: Escape, 0: none
    int result;
    std::vector<std::string> events;
    bool driven;
  } cases[] = {
      {"at once", true, 0, -1, {"destroy"}, false},
      {"OK", false, 1, 7, {"command 1", "destroy"}, true},
      {"Escape", false, 2, -1, {"command 2", "destroy"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> events;
    TabbedDialog dialog;
    dialog.caption = "x";
    dialog.tabs = {""};
    dialog.hide_tabs = true;
    // Names the button that Cancel presses, which is why the Escape case logs "command 2" before
    // "destroy".
    dialog.cancel_id = 2;
    dialog.make_page = [&](int) -> std::unique_ptr<DialogPageProc> {
      return std::make_unique<Ending>(c.endAtOnce, &events);
    };
    // Records whether the driver ran at all, since the checks inside it would otherwise be skipped
    // without notice.
    bool driven = false;
    auto previous = SetTabbedDialogDriver([&](TabbedDialogSession& s) {
      driven = true;
      EXPECT_EQ(s.Page()->Controls().Position(3), 400);
      EXPECT_EQ(s.Page()->Controls().Kind(3), ControlKind::kProgress);
      EXPECT_FALSE(s.Closed());
      if (c.press == 1) s.Page()->Click(1);
      if (c.press == 2) s.Cancel();
      // The session counts as closed, with its result set, as soon as the press returns and while
      // the driver is still running.
      EXPECT_TRUE(s.Closed());
      EXPECT_EQ(s.Result(), c.result);
    });
    EXPECT_EQ(ShowTabbedDialog(dialog), c.result) << c.name;
    SetTabbedDialogDriver(previous);
    EXPECT_EQ(driven, c.driven) << c.name;
    EXPECT_EQ(events, c.events) << c.name;
  }
}

}  // namespace
