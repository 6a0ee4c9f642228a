// Saving and loading a running scenario: the slot rules of a save, a load that replays the
// script silently to the saved page with the saved answers, loads that refuse damaged sections
// before anything is reset, replays that cannot reach their page, and the global flags.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text_literal.h"
#include "platform/dialogs/message_box.h"
#include "scenario/backlog.h"
#include "scenario/save/game_save.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/slot_menu_text.h"
#include "scenario/script_state.h"
#include "scenario_fixture.h"
#include "script/script_vars.h"

namespace {

// A party section of our own: "PRTY" and a count that the load hands back.
bool g_writeBadParty = false;
int g_loadedParty = -1;
int g_partyCount = 0;

bool SaveParty(std::vector<std::uint8_t>& body) {
  const char* magic = g_writeBadParty ? "BAD!" : "PRTY";
  body.insert(body.end(), magic, magic + 4);
  body.push_back(static_cast<std::uint8_t>(g_partyCount));
  return true;
}
bool CheckParty(const std::uint8_t*, const std::uint8_t*& position, const std::uint8_t* end) {
  if (end - position < 5 || std::memcmp(position, "PRTY", 4) != 0) return false;
  position += 5;
  return true;
}
bool LoadParty(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end) {
  const std::uint8_t* at = position;
  if (!CheckParty(header, at, end)) return false;
  g_loadedParty = position[4];
  position = at;
  return true;
}

const char* kThreePages =
    "top = function()\n"
    "  _save('three pages', '', false)\n"
    "  _text('one') page(1)\n"
    "  _text('two') page(2)\n"
    "  progress = 'three'\n"
    "  _text('three') page(3)\n"
    "  progress = 'after'\n"
    "  while true do wait() end\n"
    "end,";

class GameSaveTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    save::GameSaveSections sections;
    sections.saveParty = SaveParty;
    sections.checkParty = CheckParty;
    sections.loadParty = LoadParty;
    save::SetGameSaveSections(sections);
    save::CurrentSaveImage() = save::SaveImage{};
    save::SaveSlots().ReadSlotHeaders(true);
    g_writeBadParty = false;
    g_loadedParty = -1;
    g_partyCount = 0;
    ClearScriptState();
  }
  void TearDown() override {
    save::SetGameSaveSections({});
    platform::SetMessageBoxAnswerer(nullptr);
    ScenarioTest::TearDown();
  }
  // Runs the three-page script to its third page.
  void PlayToThirdPage() {
    StartScript(kThreePages);
    SetSystemFlagValue(kSystemFlagSaveAllowed, true);
    Frame();
    Click();
    Click();
    ASSERT_EQ(Progress(), "three");
    ASSERT_EQ(Scenario().pageCounter, 3);
  }
  static int Save(int slot, bool confirm, bool force) {
    return save::SaveGameData(save::kSaveSlotCommandBase + slot, confirm, force);
  }
  static int Load(int slot) { return save::LoadGameData(save::kLoadSlotCommandBase + slot, false); }
  std::string SlotFile(int slot) { return ScratchFolder::Read(SlotDiskPath(slot)); }
  std::string SlotDiskPath(int slot) {
    return folder_.File("home") + "/PellumorWorks/Vostrel/save/save" + std::string(slot + 1 < 10 ? "00" : "0") +
           std::to_string(slot + 1) + ".dat";
  }
};

TEST_F(GameSaveTest, ALoadReplaysSilentlyToTheSavedPageWithTheSavedAnswers) {
  g_partyCount = 4;
  PlayToThirdPage();
  // The save point was pushed before the pages: the party of that moment and the header.
  const save::SaveImageHeader& h = save::CurrentSaveImage().header;
  EXPECT_EQ(h.size, save::kSaveHeaderSize);
  EXPECT_STREQ(h.title, "three pages");
  EXPECT_STREQ(h.scriptName, "start");
  EXPECT_STREQ(h.label, "top");
  RecordSelection(2, 7);
  RecordSelection(-1, -1);
  ASSERT_EQ(Save(5, false, true), 0);
  EXPECT_TRUE(save::SaveSlots().Entry(5).used);

  Click();
  ASSERT_EQ(Progress(), "after");
  ASSERT_EQ(Load(5), 0);
  // The replay stopped on the saved page: its text is shown and the script waits there.
  EXPECT_EQ(Progress(), "three");
  EXPECT_EQ(Scenario().pageCounter, 3);
  EXPECT_EQ(Scenario().pageWait, 1);
  EXPECT_EQ(GetMessageWindow(0).state, 2);
  EXPECT_FALSE(IsReplayActive());
  EXPECT_EQ(g_loadedParty, 4);
  ASSERT_EQ(SelectionHistory().size(), 2u);
  EXPECT_EQ(SelectionHistory()[0].result, 2);
  EXPECT_EQ(SelectionHistory()[0].code, 7);
  EXPECT_EQ(SelectionHistory()[1].code, -1);
  EXPECT_EQ(save::LastLoadedSlot(), 5);
  // The reader goes on from there.
  Click();
  EXPECT_EQ(Progress(), "after");
}

// The answers, the music and the backlog of a replay: a choice short of a saved answer logs it
// and keeps "Result" and "Code"; only the last music request is carried out; the replay is
// silent for the backlog too: the pages passed on the way (the first answer, page one) are not
// recorded, the saved page is.
TEST_F(GameSaveTest, AReplayAnswersChoicesDefersMusicAndRecordsTheSavedPageAlone) {
  StartScript(
      "top = function()\n"
      "  _save('choices', '', false)\n"
      "  _playmusic(1, 1, 100) _stopmusic() _playmusic(2, 1, 100)\n"
      "  local r, c = choose(4, false, 0, 'a', 'b', 'c')\n"
      "  first = r .. ',' .. c\n"
      "  _text('one') page(1)\n"
      "  r, c = choose(5, false, 0, 'x', 'y')\n"
      "  second = r .. ',' .. c\n"
      "  _text('two') page(2)\n"
      "  while true do wait() end\n"
      "end,");
  SetSystemFlagValue(kSystemFlagSaveAllowed, true);
  Frame();
  // The reader's answers stand in the history as the choices would put them.
  ClearScriptState();
  MarkSavePoint(false);
  RecordSelection(2, 2);
  Scenario().pageCounter = 2;
  ASSERT_EQ(Save(4, false, true), 0);
  ASSERT_EQ(Load(4), 0);
  lua_State* L = GetScriptStack()->lua.State();
  auto global = [&](const char* name) {
    lua_getglobal(L, name);
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  };
  EXPECT_EQ(global("first"), "2,2");
  EXPECT_EQ(global("second"), "2,2");  // no answer left: "Result" and "Code" stay
  EXPECT_NE(LogText().find("Script Loading Error. select(5)"), std::string::npos) << LogText();
  EXPECT_EQ(GetScriptVar("MusicNo"), 2);
  const char* const read[] = {"two"};
  ASSERT_EQ(BacklogEntries().size(), std::size(read));
  for (std::size_t i = 0; i < std::size(read); ++i) {
    ASSERT_FALSE(BacklogEntries()[i].lines.empty()) << i;
    EXPECT_EQ(BacklogEntries()[i].lines[0], read[i]) << i;
  }
}

TEST_F(GameSaveTest, ReplaysThatCannotReachTheSavedPageFail) {
  struct Case {
    const char* what;
    const char* script;  // the script as it reads when the game is loaded
    const char* log;
  };
  const Case cases[] = {
      {"fewer pages, then waiting for ever",
       "top = function() _text('one') page(1) while true do wait() end end,", "no page after"},
      {"the script ends", "top = function() _text('one') page(1) end,", "the script ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearScenario();
    PlayToThirdPage();
    ASSERT_EQ(Save(6, false, true), 0);
    Put("script/start.scb", std::string("define_labels(\"start\", {") + c.script + "})");
    EXPECT_EQ(Load(6), 3);
    EXPECT_FALSE(IsReplayActive());
    EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
  }
}

TEST_F(GameSaveTest, ADamagedSectionRefusesTheLoadBeforeAnythingIsReset) {
  PlayToThirdPage();
  g_writeBadParty = true;
  save::PushGameData("bad party", nullptr, false);
  ASSERT_EQ(Save(7, false, true), 0);
  Click();
  ASSERT_EQ(Progress(), "after");
  const int pages = Scenario().pageCounter;
  EXPECT_EQ(Load(7), 3);
  // The running game is untouched.
  EXPECT_EQ(Progress(), "after");
  EXPECT_EQ(Scenario().pageCounter, pages);
  EXPECT_EQ(g_loadedParty, -1);
  // A missing slot, a slot of no save and a command of no slot.
  EXPECT_EQ(Load(8), 1);
  ScratchFolder::Write(SlotDiskPath(9), "not a save at all");
  EXPECT_EQ(Load(9), 1);
  EXPECT_EQ(save::LoadGameData(41000, false), 4);
  EXPECT_EQ(Progress(), "after");
}

// Before any save point there is no game to save: the slot keeps what it held.
TEST_F(GameSaveTest, NoSavePointMeansNothingIsSaved) {
  std::filesystem::create_directories(std::filesystem::path(SlotDiskPath(0)).parent_path());
  ScratchFolder::Write(SlotDiskPath(0), "an older save");
  EXPECT_FALSE(save::HasSavePoint());
  EXPECT_EQ(Save(0, false, true), 6);
  EXPECT_EQ(Save(104, false, false), 6);
  EXPECT_EQ(SlotFile(0), "an older save");
  EXPECT_NE(ScratchFolder::Read(logPath_).find("saveload:SaveGameData: error. no save point: slot 0 is not saved"),
            std::string::npos);
}

TEST_F(GameSaveTest, AUsedRegularSlotIsOverwrittenOnlyWithForceOrAConfirmation) {
  PlayToThirdPage();
  ASSERT_EQ(Save(2, false, false), 0);  // unused: no question
  const std::string first = SlotFile(2);
  save::PushGameData("second title", nullptr, false);
  EXPECT_EQ(Save(2, false, false), 5);
  EXPECT_EQ(SlotFile(2), first);
  std::vector<std::string> boxes;
  int answer = IDCANCEL;
  platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    boxes.push_back(r.caption);
    return answer;
  });
  EXPECT_EQ(Save(2, true, false), 5);
  EXPECT_EQ(SlotFile(2), first);
  ASSERT_EQ(boxes.size(), 1u);  // the overwrite question only
  answer = IDOK;
  EXPECT_EQ(Save(2, true, false), 0);
  EXPECT_NE(SlotFile(2), first);
  EXPECT_EQ(boxes.size(), 3u);  // the question and the notice
  EXPECT_EQ(Save(2, false, true), 0);
  EXPECT_EQ(save::SaveGameData(40399, false, true), 4);
  EXPECT_EQ(save::SaveGameData(40400 + 110, false, true), 4);
}

// A slot whose file cannot be read is listed as damaged (with a log line naming the file), not
// as empty; a save into it asks first and keeps the damaged file aside under a new name.
TEST_F(GameSaveTest, DamagedSaveFilesAreListedAsDamagedAndKeptAsideByASave) {
  PlayToThirdPage();
  ASSERT_EQ(Save(0, false, true), 0);
  const std::string good = SlotFile(0);
  ASSERT_GT(good.size(), 40u);
  std::string flipped = good;
  for (std::size_t i = 12; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x24);
  std::string lengths = good;
  lengths[4] = static_cast<char>(lengths[4] ^ 0x7F);  // the block's stored length
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than a block header", good.substr(0, 5)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"last byte cut", good.substr(0, good.size() - 1)},
      {"bits flipped", flipped},
      {"a wrong length", lengths},
      {"no save at all", "not a save at all, only text"},
  };
  constexpr int kFirst = 10;
  for (const Case& c : cases) ScratchFolder::Write(SlotDiskPath(kFirst + static_cast<int>(&c - cases)), c.bytes);
  save::SaveSlots().ReadSlotHeaders(true);
  const std::string log = LogText();
  for (const Case& c : cases) {
    const int slot = kFirst + static_cast<int>(&c - cases);
    const save::SaveSlotEntry& entry = save::SaveSlots().Entry(slot);
    EXPECT_TRUE(entry.damaged) << c.what;
    EXPECT_FALSE(entry.used) << c.what;
    const std::string name = "save0" + std::to_string(slot + 1) + ".dat: damaged save: ";
    EXPECT_NE(log.find(name), std::string::npos) << c.what << "\n" << log;
    EXPECT_NE(save::SlotMenuText(entry).find(Sjis("破損データ")), std::string::npos) << c.what;
  }
  EXPECT_FALSE(save::SaveSlots().Entry(0).damaged);
  EXPECT_FALSE(save::SaveSlots().Entry(kFirst + 20).damaged);  // no file: empty

  // Saving into a damaged slot asks; cancelled, the file stays as it was.
  const int slot = kFirst + 2;
  const std::string damaged = SlotFile(slot);
  EXPECT_EQ(Save(slot, false, false), 5);
  std::vector<std::string> questions;
  int answer = IDCANCEL;
  platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    questions.push_back(r.text);
    return answer;
  });
  EXPECT_EQ(Save(slot, true, false), 5);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find(Sjis("壊れて")), std::string::npos);
  EXPECT_EQ(SlotFile(slot), damaged);
  answer = IDOK;
  EXPECT_EQ(Save(slot, true, false), 0);
  EXPECT_EQ(ScratchFolder::Read(SlotDiskPath(slot) + ".damaged"), damaged);
  EXPECT_NE(SlotFile(slot), damaged);
  EXPECT_TRUE(save::SaveSlots().Entry(slot).used);
  EXPECT_FALSE(save::SaveSlots().Entry(slot).damaged);
  EXPECT_NE(LogText().find("is kept as "), std::string::npos);
  // A forced save keeps the next damaged file aside too, under a free name.
  ScratchFolder::Write(SlotDiskPath(slot) + ".damaged1", "taken");
  ScratchFolder::Write(SlotDiskPath(slot), "damaged again");
  save::SaveSlots().ReadSlotHeaders(true);
  EXPECT_EQ(Save(slot, false, true), 0);
  EXPECT_EQ(ScratchFolder::Read(SlotDiskPath(slot) + ".damaged2"), "damaged again");
  EXPECT_EQ(ScratchFolder::Read(SlotDiskPath(slot) + ".damaged1"), "taken");
  EXPECT_EQ(ScratchFolder::Read(SlotDiskPath(slot) + ".damaged"), damaged);
}

TEST_F(GameSaveTest, TheHeaderKeepsItsTitleForStarTitlesAndOnlyTheSectionsAreRebuiltWithoutOne) {
  PlayToThirdPage();
  save::SaveImage& image = save::CurrentSaveImage();
  ASSERT_EQ(image.sections.size(), 3u);
  const std::vector<std::uint8_t> variables(image.body.begin(), image.body.begin() + image.sections[0].second);
  SetScriptVar("LaterVariable", 1);
  g_partyCount = 9;
  EXPECT_EQ(save::PushGameData(nullptr, nullptr, false), 0);
  EXPECT_STREQ(image.header.title, "three pages");
  ASSERT_EQ(image.sections.size(), 3u);
  // The script variables stay as the save point had them; the party is new.
  EXPECT_EQ(std::vector<std::uint8_t>(image.body.begin(), image.body.begin() + image.sections[0].second), variables);
  EXPECT_EQ(image.body[image.sections[1].first + 4], 9);
  EXPECT_EQ(save::PushGameData("*kept", "elsewhere", false), 0);
  EXPECT_STREQ(image.header.title, "three pages");
  EXPECT_STREQ(image.header.label, "elsewhere");
}

TEST_F(GameSaveTest, FlagsOfTheGlobalFileOutliveTheLoadedSlotAndVersionOneSkipsTheReplay) {
  PlayToThirdPage();
  SetScriptVar("SystemFlag", 5);
  SetScriptVar("CompleteFlag", 6);
  // An auto save also writes the global file.
  ASSERT_EQ(save::PushGameData("auto", nullptr, true), 0);
  const int autoSlot = save::CurrentAutoSaveSlot();
  EXPECT_GE(autoSlot, save::kFirstAutoSlot);
  SetScriptVar("SystemFlag", 9);
  SetScriptVar("CompleteFlag", 9);
  save::PushGameData("regular", nullptr, false);
  ASSERT_EQ(Save(1, false, true), 0);
  ASSERT_EQ(Load(1), 0);
  EXPECT_EQ(GetScriptVar("SystemFlag"), 5);
  EXPECT_EQ(GetScriptVar("CompleteFlag"), 6);

  // A version-1 file has no script state: the load enters the label and replays nothing.
  save::SaveImage old;
  ASSERT_EQ(save::ReadSaveImage(save::SlotSavePath(1).c_str(), old), save::SaveReadResult::ok);
  old.header.version = 1;
  old.scriptState.clear();
  ASSERT_TRUE(save::WriteSaveImage(save::SlotSavePath(3).c_str(), old));
  ASSERT_EQ(Load(3), 0);
  EXPECT_EQ(Scenario().pageCounter, 0);
  EXPECT_EQ(Progress(), "");
}

TEST_F(GameSaveTest, TheStateDumpShowsTheSaveHeaderAndTheStacks) {
  PlayToThirdPage();
  DumpScenarioState();
  const std::string log = LogText();
  for (const char* line : {"AutoSave   : three pages\r\n", "version    : 5\r\n", "ProductName: Vostrel\r\n",
                           "filename   : start\r\n", "label      : top\r\n", "ProcessStack: 1\r\n",
                           "ScriptStack: 1\r\n", "|- Script \"start\" [top]\r\n", "ScreenInfo\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  EXPECT_NE(log.find(std::string(44, '-')), std::string::npos);
}

TEST(ScriptStateBlock, TheBlockRoundTripsAndCountsAreBoundedByItsSize) {
  ClearScriptState();
  Scenario().pageCounter = 12;
  RecordSelection(1, 2);
  RecordSelection(-1, -1);
  std::vector<std::uint8_t> block;
  EXPECT_EQ(SaveScriptState(block), 28u);
  ClearScriptState();
  ASSERT_TRUE(CheckScriptState(block.data(), block.size()));
  LoadScriptState(block.data(), block.size());
  EXPECT_EQ(ReplayTargetPage(), 12u);
  ASSERT_EQ(SelectionHistory().size(), 2u);
  EXPECT_EQ(SelectionHistory()[1].result, -1);
  struct Case {
    std::size_t size;
    std::uint32_t n;
    bool ok;
  };
  const Case cases[] = {{0, 0, false}, {11, 0, false}, {12, 0, true}, {12, 1, false},
                        {19, 1, false}, {20, 1, true},  {28, 0xFFFFFFFF, false}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b(std::max<std::size_t>(c.size, 12), 0);
    for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<std::uint8_t>(c.n >> (8 * i));
    EXPECT_EQ(CheckScriptState(b.data(), c.size), c.ok) << c.size << " " << c.n;
  }
  // A save point with a place of its own, or manual snapshots, store no page to replay to.
  MarkSavePoint(true);
  Scenario().pageCounter = 4;
  block.clear();
  SaveScriptState(block);
  EXPECT_EQ(block[4], 0);
  ClearScriptState();
}

}  // namespace
