// The journal of draw states: what a run wrote is read back in its order, a damaged or
// foreign file is ignored, a later run's new states go in after the state met before them,
// and what to draw ahead is the next states past the furthest one met.
#include "platform/gpu/draw_state_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fifo_writer.h"
#include "core/scratch_folder.h"
#include "platform/gpu/gl_program_cache.h"
#include "platform/gpu/private_cache_and_log.h"

namespace {

using platform::gpu::DecodeDrawStates;
using platform::gpu::DrawStateJournal;
using platform::gpu::DrawStateList;
using platform::gpu::DrawStateWords;
using platform::gpu::EffectTextId;
using platform::gpu::EncodeDrawStates;
using platform::gpu::MergeDrawStates;

const std::string kJournalDriver = "vendor\nrenderer\n3.3 driver 1";
const std::string kJournalEffect = "technique t { pass p {} }";

// A state of the fixed-function program with `tag` standing for the rest of its words.
DrawStateWords PlainState(std::uint32_t tag) { return {0, 0, 0, 0, tag}; }
DrawStateWords EffectState(std::uint32_t tag) {
  const std::uint64_t id = EffectTextId(kJournalEffect);
  return {static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32), 0, 1, tag};
}

DrawStateList StateListOf(std::vector<DrawStateWords> states) {
  DrawStateList list;
  list.states = std::move(states);
  for (const auto& s : list.states)
    if (s[0] || s[1]) list.effects[EffectTextId(kJournalEffect)] = kJournalEffect;
  return list;
}

std::vector<std::uint32_t> TagsOf(const DrawStateList& list) {
  std::vector<std::uint32_t> tags;
  for (const auto& s : list.states) tags.push_back(s.back());
  return tags;
}

TEST(DrawStateJournal, AFileReadsBackInItsOrderWithItsEffects) {
  const DrawStateList written = StateListOf({PlainState(3), EffectState(1), PlainState(2)});
  DrawStateList read;
  std::string why;
  ASSERT_TRUE(DecodeDrawStates(EncodeDrawStates(kJournalDriver, written), kJournalDriver, &read, &why)) << why;
  EXPECT_EQ(read.states, written.states);
  EXPECT_EQ(read.effects, written.effects);
}

TEST(DrawStateJournal, ADamagedOrForeignFileIsIgnored) {
  const std::vector<char> good = EncodeDrawStates(kJournalDriver, StateListOf({PlainState(3), EffectState(1), PlainState(2)}));
  struct Case {
    const char* what;
    std::vector<char> bytes;
    std::string driver;
  };
  std::vector<Case> cases = {
      {"another driver's", good, kJournalDriver + " 2"},
      {"empty", {}, kJournalDriver},
      {"with a byte more", good, kJournalDriver},
      {"another kind of file", good, kJournalDriver},
      {"an effect text changed", good, kJournalDriver},
      {"a state's length too large", good, kJournalDriver},
  };
  cases[2].bytes.push_back(0);
  cases[3].bytes[0] = 'X';
  const std::size_t text_at = std::string(good.begin(), good.end()).find(kJournalEffect);
  ASSERT_NE(text_at, std::string::npos);
  cases[4].bytes[text_at] ^= 1;
  // The last state's word count is 5, twenty bytes before the end.
  ASSERT_EQ(cases[5].bytes[good.size() - 24], 5);
  cases[5].bytes[good.size() - 24] = 6;
  for (std::size_t cut = 1; cut < good.size(); cut += 7) cases.push_back({"cut short", {good.begin(), good.begin() + cut}, kJournalDriver});
  for (const Case& c : cases) {
    DrawStateList read = StateListOf({PlainState(9)});
    std::string why;
    EXPECT_FALSE(DecodeDrawStates(c.bytes, c.driver, &read, &why)) << c.what << " (" << c.bytes.size() << " bytes)";
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_TRUE(read.states.empty()) << c.what;
  }
}

TEST(DrawStateJournal, ALaterRunsNewStatesGoAfterTheStateItMetBeforeThem) {
  struct Case {
    std::vector<std::uint32_t> known, run, merged;
  };
  const Case cases[] = {
      {{}, {1, 2, 3}, {1, 2, 3}},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {{1, 3}, {1, 2, 3}, {1, 2, 3}},       // a state between two known ones
      {{2, 3}, {1, 2}, {1, 2, 3}},          // the run's first state goes first
      {{1, 2}, {2, 5, 6, 1}, {1, 2, 5, 6}}, // an order of its own: after the state met before
      {{1, 2, 3}, {3, 4, 1, 7}, {1, 7, 2, 3, 4}},
      {{1}, {4, 4, 1, 4}, {4, 1}},          // met twice, kept once
  };
  for (const Case& c : cases) {
    auto states = [](const std::vector<std::uint32_t>& tags) {
      std::vector<DrawStateWords> s;
      for (auto t : tags) s.push_back(PlainState(t));
      return s;
    };
    DrawStateList known = StateListOf(states(c.known));
    MergeDrawStates(&known, StateListOf(states(c.run)));
    EXPECT_EQ(TagsOf(known), c.merged) << ::testing::PrintToString(c.known) << " + " << ::testing::PrintToString(c.run);
  }
  // An effect's text comes along with its new state.
  DrawStateList known = StateListOf({PlainState(1)});
  MergeDrawStates(&known, StateListOf({PlainState(1), EffectState(2)}));
  EXPECT_EQ(TagsOf(known), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(known.effects.count(EffectTextId(kJournalEffect)), 1u);
}

TEST(DrawStateJournal, TwoRunsMergeInTheFileAndTheNextRunDrawsAheadWhatComesNext) {
  ScratchFolder folder;
  const std::string path = folder.File("cache/draw-states");
  {
    DrawStateJournal first;
    first.Load(path, kJournalDriver);
    EXPECT_EQ(first.LoadedCount(), 0u);
    first.NoteEffect(EffectTextId(kJournalEffect), kJournalEffect);
    for (std::uint32_t t : {1, 2, 3, 4}) first.Note(PlainState(t));
    first.Note(EffectState(5));
    ASSERT_TRUE(first.Save(path, kJournalDriver));
  }
  {
    DrawStateJournal second;
    second.Load(path, kJournalDriver);
    ASSERT_EQ(second.LoadedCount(), 5u);
    second.Note(PlainState(1));
    second.Note(PlainState(9));  // new: goes after 1
    EXPECT_EQ(second.NewCount(), 1u);
    ASSERT_TRUE(second.Save(path, kJournalDriver));
  }
  DrawStateJournal third;
  third.Load(path, kJournalDriver);
  ASSERT_EQ(third.LoadedCount(), 6u);
  auto tags = [&](const std::vector<std::size_t>& positions) {
    std::vector<std::uint32_t> t;
    for (auto p : positions) t.push_back(third.State(p).back());
    return t;
  };
  EXPECT_EQ(tags(third.Ahead(3)), (std::vector<std::uint32_t>{1, 9, 2}));
  third.Note(PlainState(9));
  EXPECT_EQ(tags(third.Ahead(3)), (std::vector<std::uint32_t>{2, 3, 4})) << "past the furthest state met";
  third.MarkWarmed(third.Ahead(1).front());
  EXPECT_EQ(tags(third.Ahead(3)), (std::vector<std::uint32_t>{3, 4})) << "a state drawn ahead is not taken again";
  third.Note(PlainState(4));
  EXPECT_EQ(tags(third.Ahead(3)), (std::vector<std::uint32_t>{5}));
  ASSERT_NE(third.EffectText(EffectTextId(kJournalEffect)), nullptr);
  EXPECT_EQ(*third.EffectText(EffectTextId(kJournalEffect)), kJournalEffect);
  // A state of an effect whose text the run does not have is not kept.
  DrawStateJournal fourth;
  fourth.Note(EffectState(6));
  EXPECT_EQ(fourth.NewCount(), 0u);
}

TEST(DrawStateJournal, ADamagedFileIsWrittenAnew) {
  ScratchFolder folder;
  const std::string path = folder.File("draw-states");
  {
    std::vector<char> junk(100, 'x');
    ASSERT_TRUE(platform::gpu::WriteCacheFileAtomically(folder.File(""), "draw-states", junk));
  }
  DrawStateJournal journal;
  journal.Load(path, kJournalDriver);
  EXPECT_EQ(journal.LoadedCount(), 0u);
  journal.Note(PlainState(1));
  ASSERT_TRUE(journal.Save(path, kJournalDriver));
  DrawStateJournal again;
  again.Load(path, kJournalDriver);
  EXPECT_EQ(again.LoadedCount(), 1u);
}

// A player's journal that cannot be read is removed when it is found, also when the run adds
// nothing to write in its place (the game's journal held every state met): the next start
// does not meet it again. Another driver's journal stays until this driver's replaces it.
TEST(DrawStateJournal, AnUnreadablePlayersJournalIsRemovedWhenFound) {
  const std::vector<char> seed = EncodeDrawStates("the build's driver", StateListOf({PlainState(7)}));
  const std::vector<char> own = EncodeDrawStates(kJournalDriver, StateListOf({PlainState(1)}));
  struct Case {
    const char* what;
    std::vector<char> file;
    bool stays;
  } cases[] = {
      {"damaged", {own.begin(), own.end() - 3}, false},
      {"another kind of file", std::vector<char>(100, 'x'), false},
      {"another driver's", EncodeDrawStates("another", StateListOf({PlainState(1)})), true},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    ASSERT_TRUE(platform::gpu::WriteCacheFileAtomically(folder.File(""), "draw-states", c.file));
    DrawStateJournal journal;
    journal.Load(folder.File("draw-states"), kJournalDriver, seed);
    journal.Note(PlainState(7));
    ASSERT_TRUE(journal.Save(folder.File("draw-states"), kJournalDriver));
    EXPECT_EQ(std::filesystem::exists(folder.File("draw-states")), c.stays) << c.what;
  }
}

// What is not a regular file under a cache file's name (a FIFO, whose blocking open would
// wait for a writer for good; a folder) is not read; the journal loads as if it were missing.
TEST(DrawStateJournal, CacheFilesThatAreNotRegularFilesAreNotRead) {
  ScratchFolder folder;
  const std::vector<std::string> fifos = {folder.File("draw-states"), folder.File("draw-states-drawn"),
                                          folder.File("0123456789abcdef.bin")};
  for (const std::string& fifo : fifos) ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
  std::filesystem::create_directory(folder.File("fedcba9876543210.bin"));
  FifoWriter writer(fifos);
  for (const std::string& path : {fifos[0], fifos[1], fifos[2], folder.File("fedcba9876543210.bin")}) {
    std::vector<char> bytes;
    EXPECT_FALSE(platform::gpu::ReadCacheFile(path, &bytes)) << path;
  }
  DrawStateJournal journal;
  journal.Load(fifos[0], kJournalDriver, EncodeDrawStates("the build's driver", StateListOf({PlainState(7)})));
  EXPECT_EQ(journal.LoadedCount(), 1u);
  EXPECT_FALSE(writer.Stop()) << "a FIFO held the reader";
}

// A journal (or a drawn-ahead list) whose name is a link that loops, or a folder, is not read
// and the log says why; the journal loads as if it were missing and its save replaces the link.
TEST(DrawStateJournal, ACacheFileThatCannotBeReadIsNamedInTheLog) {
  PrivateCacheAndLog home;
  std::filesystem::create_directories(home.File("programs"));
  const std::string loop = home.File("programs/draw-states"), other = home.File("programs/loop-b");
  std::filesystem::create_symlink(other, loop);
  std::filesystem::create_symlink(loop, other);
  std::filesystem::create_directory(home.File("programs/draw-states-drawn"));
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {loop, "Too many levels of symbolic links"},
      {home.File("programs/draw-states-drawn"), "Is a directory"},
  };
  for (const Case& c : cases) {
    std::vector<char> bytes;
    EXPECT_FALSE(platform::gpu::ReadCacheFile(c.path, &bytes)) << c.path;
    EXPECT_NE(home.LogText().find("cache: " + c.path + " cannot be read (" + c.why + "); it is not used"),
              std::string::npos)
        << home.LogText();
  }
  DrawStateJournal journal;
  journal.Load(loop, kJournalDriver, EncodeDrawStates("the build's driver", StateListOf({PlainState(7)})));
  EXPECT_EQ(journal.LoadedCount(), 1u);
  journal.Note(PlainState(5));
  ASSERT_TRUE(journal.Save(loop, kJournalDriver));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(loop)));
}

// The game's journal (of any driver) stands in for the player's until the player has one of
// this driver; a damaged one is ignored.
TEST(DrawStateJournal, TheGamesJournalStandsInForAMissingOrUnusablePlayersJournal) {
  const std::vector<char> seed = EncodeDrawStates("the build's driver", StateListOf({PlainState(7), PlainState(8)}));
  const std::vector<char> own = EncodeDrawStates(kJournalDriver, StateListOf({PlainState(1)}));
  struct Case {
    const char* what;
    std::vector<char> file;  // the player's journal (none when empty)
    std::vector<char> seed;
    std::vector<std::uint32_t> loaded;
  };
  const Case cases[] = {
      {"no journal of the player's", {}, seed, {7, 8}},
      {"the player's own", own, seed, {1}},
      {"the player's of another driver", EncodeDrawStates("another", StateListOf({PlainState(1)})), seed, {7, 8}},
      {"the player's damaged", {own.begin(), own.end() - 3}, seed, {7, 8}},
      {"a damaged seed", {}, {seed.begin(), seed.end() - 1}, {}},
      {"no seed", {}, {}, {}},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (!c.file.empty()) {
      ASSERT_TRUE(platform::gpu::WriteCacheFileAtomically(folder.File(""), "draw-states", c.file));
    }
    DrawStateJournal journal;
    journal.Load(folder.File("draw-states"), kJournalDriver, c.seed);
    std::vector<std::uint32_t> loaded;
    for (std::size_t i = 0; i < journal.LoadedCount(); ++i) loaded.push_back(journal.State(i).back());
    EXPECT_EQ(loaded, c.loaded) << c.what;
    // What the run met goes into the player's own journal, after the seed's states.
    journal.Note(PlainState(5));
    ASSERT_TRUE(journal.Save(folder.File("draw-states"), kJournalDriver)) << c.what;
    DrawStateJournal next;
    next.Load(folder.File("draw-states"), kJournalDriver);
    EXPECT_EQ(next.LoadedCount(), c.loaded.size() + 1) << c.what;
  }
}

}  // namespace
