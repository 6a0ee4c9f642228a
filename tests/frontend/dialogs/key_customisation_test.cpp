// The key customisation: its page lists a key and a pad button for each function and writes
// what the player chose into the two tables the game reads; stored values outside the
// tables' ranges read as none; the pad attached is the one whose table is written; the
// start-up dialog's entry starts the program beside the game's and notices its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/registry.h"
#include "core/settings_fixture.h"
#include "core/text_literal.h"
#include "frontend/dialogs/key_customisation.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/files/base_folders.h"
#include "platform/input/input_injection.h"
#include "platform/input/key_codes.h"

namespace {

class KeyCustomisation : public SettingsFixture {
 protected:
  void TearDown() override {
    platform::SetTabbedDialogDriver(nullptr);
    platform::SetMessageBoxAnswerer(nullptr);
    platform::SetProgramFolder("");
    ResetInputAssignments();
    SettingsFixture::TearDown();
  }
  static int IndexOfData(platform::DialogPage& page, int id, long data) {
    for (int i = 0; i < page.ItemCount(id); ++i)
      if (page.ItemData(id, i) == data) return i;
    return -1;
  }
};

TEST_F(KeyCustomisation, StoredTablesAreReadAndValuesOutsideTheirRangesReadAsNone) {
  InputTables t = ReadInputTables("{PAD}");
  EXPECT_EQ(t.keys, kDefaultKeyAssignment);
  EXPECT_EQ(t.pads, kDefaultPadAssignment);
  std::array<std::int32_t, kInputFunctionCount> keys{}, pads{};
  keys.fill(0), pads.fill(-1);
  keys[4] = DIK_Z, keys[9] = 300, keys[10] = -5;
  pads[11] = 9, pads[3] = 128, pads[2] = -7;
  ASSERT_TRUE(WriteRegistryValue("custom", "KeyCustom", REG_BINARY, keys.data(), sizeof keys));
  ASSERT_TRUE(WriteRegistryValue("custom", "{PAD}", REG_BINARY, pads.data(), sizeof pads));
  t = ReadInputTables("{PAD}");
  EXPECT_EQ(t.keys[4], DIK_Z);
  EXPECT_EQ(t.keys[9], 0);
  EXPECT_EQ(t.keys[10], 0);
  EXPECT_EQ(t.pads[11], 9);
  EXPECT_EQ(t.pads[3], -1);
  EXPECT_EQ(t.pads[2], -1);
  // Another pad has no table: its defaults.
  EXPECT_EQ(ReadInputTables("{OTHER}").pads, kDefaultPadAssignment);
}

TEST_F(KeyCustomisation, ThePageWritesTheChosenKeyAndButtonWhereTheGameReadsThem) {
  InputTables t = ReadInputTables("{PAD}");
  t.padGuid.Data1 = 0x1234;
  platform::OpenPage page(std::make_unique<KeyCustomisationPage>(&t));
  platform::DialogPage& c = page.Controls();
  EXPECT_EQ(c.ItemData(kKeyListBase + 4, c.Selection(kKeyListBase + 4)), 0);     // no key
  EXPECT_EQ(c.ItemData(kPadListBase + 5, c.Selection(kPadListBase + 5)), 1);     // button 2
  EXPECT_EQ(c.ItemData(kPadListBase + 11, c.Selection(kPadListBase + 11)), -1);  // none
  EXPECT_TRUE(c.Enabled(kPadListBase + 11));
  page.Choose(kKeyListBase + 4, IndexOfData(c, kKeyListBase + 4, DIK_F12));
  page.Choose(kPadListBase + 11, IndexOfData(c, kPadListBase + 11, 6));
  page.Choose(kPadListBase + 6, IndexOfData(c, kPadListBase + 6, -1));
  ASSERT_TRUE(WriteInputTables(t));
  Restart();
  EXPECT_EQ(GetKeyAssignment(4), DIK_F12);
  const InputTables back = ReadInputTables("{PAD}");
  EXPECT_EQ(back.pads[11], 6);
  EXPECT_EQ(back.pads[6], -1);
  EXPECT_EQ(back.pads[5], 1);
  GUID stored{};
  ASSERT_TRUE(ReadRegistryValue("custom", "PadGUID", &stored, sizeof stored));
  EXPECT_EQ(stored.Data1, 0x1234u);
}

// A row for each function the game reads, named by what it does, with a key list where the
// game reads the function's key and a button list where it reads its button; what the page
// does not show is written back as it was stored.
TEST_F(KeyCustomisation, ThePageShowsOnlyTheFunctionsTheGameReads) {
  std::array<std::int32_t, kInputFunctionCount> keys{}, pads{};
  pads.fill(-1);
  keys[9] = DIK_A, keys[11] = DIK_B, pads[0] = 7, pads[4] = 3;
  ASSERT_TRUE(WriteRegistryValue("custom", "KeyCustom", REG_BINARY, keys.data(), sizeof keys));
  ASSERT_TRUE(WriteRegistryValue("custom", "{PAD}", REG_BINARY, pads.data(), sizeof pads));
  InputTables t = ReadInputTables("{PAD}");
  platform::OpenPage page(std::make_unique<KeyCustomisationPage>(&t));
  platform::DialogPage& c = page.Controls();
  const struct {
    int function;
    const char* name;
    bool key, pad;
  } rows[] = {{1, "メッセージ送り", true, false}, {4, "決定", true, false},        {5, "キャンセル", true, true},
              {6, "早送り", true, true},          {7, "スキップの切り替え", false, true}, {11, "システムメニュー", false, true}};
  int shown = 0;
  for (const platform::ControlSpec& spec : c.Layout())
    if (spec.kind == platform::ControlKind::kLabel && spec.id >= 1100 && spec.id < 1100 + kInputFunctionCount) {
      ++shown;
      EXPECT_EQ(spec.text.find(Sjis("機能")), std::string::npos) << spec.id;
    }
  EXPECT_EQ(shown, 6);
  for (const auto& r : rows) {
    EXPECT_EQ(c.Text(1100 + r.function), Sjis(r.name)) << r.function;
    EXPECT_EQ(c.Has(kKeyListBase + r.function), r.key) << r.function;
    EXPECT_EQ(c.Has(kPadListBase + r.function), r.pad) << r.function;
  }
  for (int f : {0, 2, 3, 8, 9, 10}) EXPECT_FALSE(c.Has(1100 + f) || c.Has(kKeyListBase + f) || c.Has(kPadListBase + f)) << f;
  page.Choose(kKeyListBase + 5, IndexOfData(c, kKeyListBase + 5, DIK_X));
  ASSERT_TRUE(WriteInputTables(t));
  const InputTables back = ReadInputTables("{PAD}");
  EXPECT_EQ(back.keys[5], DIK_X);
  EXPECT_EQ(back.keys[9], DIK_A);
  EXPECT_EQ(back.keys[11], DIK_B);
  EXPECT_EQ(back.pads[0], 7);
  EXPECT_EQ(back.pads[4], 3);
}

TEST_F(KeyCustomisation, WithoutAPadOnlyTheKeysAreOffered) {
  InputTables t = ReadInputTables("");
  platform::OpenPage page(std::make_unique<KeyCustomisationPage>(&t));
  EXPECT_FALSE(page.Controls().Enabled(kPadListBase + 5));
  EXPECT_TRUE(page.Controls().Enabled(kKeyListBase + 5));
  ASSERT_TRUE(WriteInputTables(t));
  EXPECT_FALSE(HasRegistryValue("custom", "PadGUID"));
}

// The program's dialog with the attached pad: OK writes the pad's table under its name and
// the pad as "PadGUID"; cancelling writes nothing.
TEST_F(KeyCustomisation, TheDialogWritesTheAttachedPadsTableOnOkOnly) {
  ASSERT_TRUE(platform::input::AttachScriptedPad());
  std::string name;
  GUID guid{};
  const bool found = FindConfiguredPad(&name, &guid);
  auto choose = [](platform::TabbedDialogSession& s, bool ok) {
    ASSERT_NE(s.Page(), nullptr);
    platform::DialogPage& c = s.Page()->Controls();
    for (int i = 0; i < c.ItemCount(kPadListBase + 11); ++i)
      if (c.ItemData(kPadListBase + 11, i) == 3) s.Page()->Choose(kPadListBase + 11, i);
    if (ok)
      s.PressClose();
    else
      s.Cancel();
  };
  platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& s) { choose(s, false); });
  EXPECT_EQ(RunKeyCustomisation(), 0);
  EXPECT_FALSE(HasRegistryValue("custom", "KeyCustom"));
  platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& s) { choose(s, true); });
  EXPECT_EQ(RunKeyCustomisation(), 0);
  platform::input::DetachScriptedPad();
  ASSERT_TRUE(found);
  EXPECT_EQ(ReadInputTables(name).pads[11], 3);
  GUID stored{};
  ASSERT_TRUE(ReadRegistryValue("custom", "PadGUID", &stored, sizeof stored));
  EXPECT_EQ(std::memcmp(&stored, &guid, sizeof guid), 0);
}

// The entry starts the program in the game's folder with the dialog's window as its argument;
// once it has ended, the game reads its tables afresh.
TEST_F(KeyCustomisation, TheEntryStartsTheProgramBesideTheGameAndNoticesItsEnd) {
  const std::filesystem::path game = folder_.File("game");
  std::filesystem::create_directories(game);
  const std::filesystem::path program = game / "vostrel-padconfig";
  std::ofstream(program) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/argument.txt\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ASSERT_TRUE(platform::SetProgramFolder(game.string()));
  // A key table read before the program ran is read again after it.
  std::array<std::int32_t, kInputFunctionCount> keys{};
  keys[11] = DIK_F11;
  ASSERT_TRUE(WriteRegistryValue("custom", "KeyCustom", REG_BINARY, keys.data(), sizeof keys));
  EXPECT_EQ(GetKeyAssignment(11), DIK_F11);
  keys[11] = DIK_F12;
  ASSERT_TRUE(WriteRegistryValue("custom", "KeyCustom", REG_BINARY, keys.data(), sizeof keys));
  EXPECT_EQ(GetKeyAssignment(11), DIK_F11);
  ASSERT_TRUE(StartKeyCustomisationProgram(77));
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {  // the program ends at once; ten seconds at most
    ended = PollKeyCustomisationProgram();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(ScratchFolder::Read((game / "argument.txt").string()), "77\n");
  EXPECT_EQ(GetKeyAssignment(11), DIK_F12);
  EXPECT_NE(LogText().find("StartKeyCustomisation: the key customisation ended"), std::string::npos) << LogText();
  EXPECT_FALSE(PollKeyCustomisationProgram());

  // Without the program: the player is told.
  std::filesystem::remove(program);
  std::vector<std::string> boxes;
  platform::SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  EXPECT_FALSE(StartKeyCustomisationProgram(0));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Sjis("キーカスタマイズを起動できませんでした。"));
}

}  // namespace
