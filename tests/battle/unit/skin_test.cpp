// Battle skins and motion files: the animation table of "btS<name>" and how motion names
// resolve through it, the motion records of "btU"/"btSch"/"btMotion" files with their
// defaults and fall-backs, and the factor lists that reach the model (opacity, grey filter,
// speed) as their holders keep or drop them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/unit/figure_fixture.h"
#include "battle/unit/motion_set.h"
#include "battle/unit/skin.h"
#include "battle/unit/test_figure.h"
#include "core/files/files_fixture.h"
#include "core/value/binary_value_parse.h"
#include "core/value/binary_value_writer.h"
#include "framework/graphic/monochrome.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/project_cache.h"

namespace {

using namespace velmora::battle::skin;
using binary_value::writer_t;

// A value tree written by `fill` (on the root object), with the bytes its leaves point into.
struct tree_t {
  // The bytes go into the member before parsing, because the leaves of `root` point into that
  // buffer; parsed from a local vector, they would dangle once the constructor returned.
  explicit tree_t(const std::function<void(writer_t&)>& fill) {
    writer_t w;
    fill(w);
    bytes = w.finish();
    const std::uint8_t* pos = bytes.data();
    binary_value::deserialize(root, pos, pos + bytes.size(), false);
  }
  std::vector<std::uint8_t> bytes;
  binary_value::document_t root;
};

std::string Text(const string_t& s) { return s.c_str(); }

// Tests that load skins or motion sets by name need the program folder and the test figure, so
// they use this fixture. The table and motion-record tests above parse trees in memory and do
// without it.
class BattleSkin : public TestFigureFixture {
 protected:
  // Writes the tree as data/<name>.dat, where the loaders look it up by its bare name. Call it
  // before the first load of that name, since loaded tables and sets are shared while something
  // holds them.
  void PutValue(const std::string& name, const std::function<void(writer_t&)>& fill) const {
    writer_t w;
    fill(w);
    const std::vector<std::uint8_t> bytes = w.finish();
    Put("data/" + name + ".dat", std::string(bytes.begin(), bytes.end()));
  }
  // Runs one frame of the skin with the clock running. The factor tests call it after each push,
  // change or drop, because the model takes the combined values during the advance and not at the
  // push.
  static void Advance(skin_t& skin, double seconds = 0.1) {
    velmora::advancer::advance_context_t context;
    context.flags = velmora::advancer::advance_context_t::kClockRuns;
    context.elapsed = seconds;
    skin.advance(context);
  }
};

TEST(BattleSkinTable, MotionNamesResolveThroughTheTableWithTheirFallBacks) {
  const tree_t tree([](writer_t& w) {
    w.write_type(9);
    {
      // Each nested writer lives in its own block, so it is gone before the next sibling is
      // written. Keep that nesting when adding members.
      writer_t names = w.begin_member_object("@name");
      {
        writer_t pair = names.begin_member_array("damage_01");
        pair.write_string("");  // an empty pack: the default one
        pair.write_string("hit");
      }
      {
        writer_t pair = names.begin_member_array("damage_03");
        pair.write_string("other");  // only a pack: the motion's own name
      }
      names.begin_member_array("ignored");  // an empty array
      names.begin_member_object("object");  // neither text nor array
    }
  });
  anime_table_t table;
  read_anime_table(tree.root, "ch001", table);
  EXPECT_EQ(Text(table.pack), "ch001");  // no "@pack": the skin's name
  // Resolving a name needs only the table, so this skin has no model. It is given the address of a
  // local table, which therefore has to outlive the calls to resolve.
  skin_t skin(nullptr, 1.0f);
  skin.table = &table;
  // Pack and name fall back separately: "damage_01" has an empty pack and takes "ch001" but keeps
  // "hit", while "damage_03" keeps "other" and uses its own name. A motion without a usable entry
  // falls back on both.
  const struct {
    const char* motion;
    const char* pack;
    const char* anime;
  } cases[] = {
      {"damage_01", "ch001", "hit"},
      {"damage_03", "other", "damage_03"},
      {"stand", "ch001", "stand"},
      {"ignored", "ch001", "ignored"},
      {"object", "ch001", "object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.motion);
    const motion_ref_t ref = skin.resolve(c.motion);
    EXPECT_EQ(Text(ref.pack), c.pack);
    EXPECT_EQ(Text(ref.anime), c.anime);
  }
  EXPECT_EQ(table.names.count("ignored"), 0u);

  const tree_t packed([](writer_t& w) {
    // A member is written as its key and then its value; the comma operator guarantees that order.
    // With "@pack" present the default pack is "body", not the skin's name "ch002".
    w.write_string("@pack"), w.write_string("body");  // key, value
  });
  anime_table_t second;
  read_anime_table(packed.root, "ch002", second);
  skin.table = &second;
  const motion_ref_t ref = skin.resolve("stand");
  EXPECT_EQ(Text(ref.pack), "body");
  skin.table = nullptr;  // no table at all: the name alone
  EXPECT_EQ(Text(skin.resolve("run").pack), "");
  EXPECT_EQ(Text(skin.resolve("run").anime), "run");
}

TEST(BattleMotionSet, EntriesFillTheRecordsWithTheirDefaults) {
  const tree_t tree([](writer_t& w) {
    {
      // Each entry is an array that starts with its code. For code 1 the next number is the
      // motion's length; for codes 4, 5, 6, 7 and 10 it is the time the record is filed under,
      // followed by that record's own values.
      writer_t m = w.begin_member_array("timed");
      {
        writer_t e = m.begin_array();
        e.write_int(1), e.write_double(1.2);
      }
      {
        writer_t e = m.begin_array();  // code 7 with three items: skipped
        e.write_int(7), e.write_double(0.1), e.write_double(2.0);
      }
      {
        writer_t e = m.begin_array();
        e.write_int(7), e.write_double(0.2), e.write_string("x"), e.write_float(3.0f);
      }
      {
        // A code 4 entry without a third item is still kept, with a null record, so code that
        // walks the effect entries has to expect null. The next entry, with 1234, gives a real
        // one.
        writer_t e = m.begin_array();
        e.write_int(4), e.write_double(0.3);
      }
      {
        writer_t e = m.begin_array();
        e.write_int(4), e.write_double(0.4), e.write_int(1234);
      }
      {
        writer_t e = m.begin_array();
        e.write_int(5), e.write_double(0.5), e.write_string("se001");
      }
      {
        writer_t e = m.begin_array();
        e.write_int(6), e.write_double(0.6), e.write_int(91);
      }
      {
        writer_t e = m.begin_array();
        e.write_int(10), e.write_double(0.7), e.write_string("cue"), e.write_bool(true), e.write_double(2.5);
      }
      {
        writer_t e = m.begin_array();
        e.write_int(12), e.write_double(1), e.write_double(2), e.write_double(3);
      }
      {
        writer_t e = m.begin_array();  // an unknown code
        e.write_int(99), e.write_double(1);
      }
      m.write_int(3);  // not an array: skipped
    }
    {
      writer_t m = w.begin_member_array("hits");
      writer_t e = m.begin_array();
      // Code 3 takes every number after the code as a hit time and passes over the text: 0.25, 0.1
      // and 0.25 remain, and the multiset sorts them.
      e.write_int(3), e.write_double(0.25), e.write_string("no"), e.write_double(0.1), e.write_double(0.25);
    }
    w.begin_member_array("empty");
    {
      writer_t skill = w.begin_member_array("@skill");
      writer_t e = skill.begin_array();
      e.write_int(1), e.write_double(9);
    }
    w.write_string("@pack"), w.write_string("ignored too");
  });
  motion_set_t set;
  read_motion_set(tree.root, set);
  EXPECT_EQ(set.motions.size(), 3u);  // "@skill" and the non-array member are skipped

  const motion_info_t* timed = set.find("timed");
  ASSERT_NE(timed, nullptr);
  EXPECT_DOUBLE_EQ(timed->length, 1.2);
  // Half of 1.2 gives the single hit at 0.6.
  EXPECT_EQ(timed->hit_times, (std::multiset<double>{0.6}));  // no code 3: half the length
  ASSERT_EQ(timed->pairs.size(), 1u);
  EXPECT_DOUBLE_EQ(timed->pairs.begin()->first, 0.2);
  EXPECT_DOUBLE_EQ(timed->pairs.begin()->second.first, 1.0);  // a text where a number goes
  EXPECT_FLOAT_EQ(timed->pairs.begin()->second.second, 3.0f);
  ASSERT_EQ(timed->effect_entries.size(), 2u);
  EXPECT_EQ(timed->effect_entries.begin()->second, nullptr);
  ASSERT_NE(std::next(timed->effect_entries.begin())->second, nullptr);
  EXPECT_EQ(std::next(timed->effect_entries.begin())->second->id, 1234);
  EXPECT_EQ(Text(timed->sounds.begin()->second), "se001");
  EXPECT_EQ(timed->voices.begin()->second, 91);
  ASSERT_EQ(timed->cues.size(), 1u);
  EXPECT_EQ(Text(timed->cues.begin()->second.name), "cue");
  EXPECT_TRUE(timed->cues.begin()->second.flag);
  EXPECT_DOUBLE_EQ(timed->cues.begin()->second.value, 2.5);
  // Code 12 fills only the second range, so the first stays null; its three numbers end in c = 3.
  EXPECT_EQ(timed->range_a, nullptr);
  ASSERT_NE(timed->range_b, nullptr);
  EXPECT_FLOAT_EQ(timed->range_b->c, 3.0f);

  const motion_info_t* hits = set.find("hits");
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ(hits->hit_times, (std::multiset<double>{0.1, 0.25, 0.25}));  // duplicates kept

  const motion_info_t* empty = set.find("empty");
  ASSERT_NE(empty, nullptr);
  // A motion without entries gets a tiny length above zero, 2 to the power -52, and its default
  // hit lies at half of that. Halving a power of two is exact, so plain equality holds here.
  EXPECT_EQ(empty->length, 0x1p-52);
  EXPECT_EQ(empty->hit_times, (std::multiset<double>{0x1p-53}));
}

TEST_F(BattleSkin, AUnitsMotionSetFallsBackToItsCharacterThenToTheShared) {
  PutValue("btSch007", [](writer_t& w) {
    writer_t m = w.begin_member_array("slash");
    writer_t e = m.begin_array();
    e.write_int(1), e.write_double(0.8);
  });
  PutValue("btMotion", [](writer_t& w) {
    // This "slash" is empty and would have the tiny default length, so finding 0.8 below proves
    // that the character's set is asked first.
    w.begin_member_array("slash");
    writer_t m = w.begin_member_array("cast");
    writer_t e = m.begin_array();
    e.write_int(1), e.write_double(2.0);
  });
  velmora::unit_row_t row{};
  row.kind = 77;  // no "btU00077": its place is taken by the character's set
  row.character = 7;
  // The unit gets a set of its own that holds no motions, and find passes on to the fallbacks:
  // first "btSch007", from character 7, then "btMotion".
  const std::shared_ptr<motion_set_t> set = motion_set_for(row);
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->motions.empty());
  ASSERT_NE(set->find("slash"), nullptr);
  EXPECT_DOUBLE_EQ(set->find("slash")->length, 0.8);  // the character's, before the shared one
  ASSERT_NE(set->find("cast"), nullptr);
  EXPECT_DOUBLE_EQ(set->find("cast")->length, 2.0);
  EXPECT_EQ(set->find("missing"), nullptr);
  EXPECT_EQ(motion_set_for(row), set);  // cached while held
  // Loading the character's set by name gives the very object the unit's set falls back to, so
  // units of one character share it.
  EXPECT_EQ(load_motion_set("btSch007"), set->fallback_a);
  EXPECT_EQ(LogText().find("btU00077"), std::string::npos);  // a missing file is silent
}

TEST_F(BattleSkin, TheSkinLoadsItsFigureAndTable) {
  // The table's file name is "btS" followed by the skin's name, so "ch900" reads "btSch900". It
  // has to be in place before make_skin runs.
  PutValue("btSch900", [](writer_t& w) {
    writer_t names = w.begin_member_object("@name");
    writer_t pair = names.begin_member_array("hurt");
    pair.write_string("");
    pair.write_string("damage");
  });
  EXPECT_EQ(make_skin(nullptr, "", 3, 1.0f), nullptr);
  EXPECT_EQ(make_skin(nullptr, "ch404", 3, 1.0f), nullptr);
  const std::shared_ptr<skin_t> skin = make_skin(nullptr, "ch900", 3, 1.5f);
  ASSERT_NE(skin, nullptr);
  EXPECT_FLOAT_EQ(skin->model->transform.referenceSizeX, 1.5f);
  EXPECT_EQ(Text(skin->resolve("hurt").anime), "damage");
  EXPECT_EQ(Text(skin->resolve("hurt").pack), "ch900");
  // The length is looked up after resolving: "hurt" becomes "damage", whose motion in the test
  // figure lasts 0.8. An unknown name gives 0 and cannot be played.
  EXPECT_DOUBLE_EQ(skin->length_of_name("hurt"), 0.8);
  EXPECT_EQ(skin->length_of_name("missing"), 0.0);
  EXPECT_FALSE(skin->play(0.0, skin->resolve("missing"), false));
  EXPECT_TRUE(skin->play(0.0, skin->resolve("hurt"), false));
  EXPECT_TRUE(skin->playing());
  EXPECT_FALSE(skin->looping());

  // A pending callback runs once, with a stopped model, before the next motion starts.
  int calls = 0;
  // "hurt" is still playing when this is set, so the check for a stopped model shows that play
  // halts the old motion before it calls back. The second play of "stand" leaves the count at 1,
  // as the callback is used up.
  skin->pending_callback = [&](const std::shared_ptr<articulated::CArticulated>& model, double t) {
    ++calls;
    EXPECT_FALSE(model->Running());
    EXPECT_EQ(t, 0.0);
  };
  EXPECT_TRUE(skin->play(0.0, skin->resolve("stand"), true));
  EXPECT_TRUE(skin->play(0.0, skin->resolve("stand"), true));
  EXPECT_EQ(calls, 1);

  // A second skin of the figure shares the cached table.
  const std::shared_ptr<skin_t> other = make_skin(nullptr, "ch900", 3, 1.0f);
  EXPECT_EQ(other->table, skin->table);
  EXPECT_EQ(other->table_cache, skin->table_cache);
}

TEST_F(BattleSkin, FactorsMultiplyWhileHeldAndLeaveTheFrameAfterTheyAreDropped) {
  const std::shared_ptr<skin_t> skin = make_skin(nullptr, "ch900", 3, 1.0f);
  ASSERT_NE(skin, nullptr);
  // The caller's pointer keeps a factor alive, and the skin only multiplies what is still held:
  // 0.5 × 0.5 = 0.25, then 0.5 once `b` is dropped.
  std::shared_ptr<float> a = skin->push_alpha(0.5f), b = skin->push_alpha(0.5f);
  Advance(*skin);
  EXPECT_FLOAT_EQ(skin->alpha, 0.25f);
  EXPECT_FLOAT_EQ(skin->model->Alpha(), 0.25f);
  b.reset();
  Advance(*skin);
  EXPECT_FLOAT_EQ(skin->model->Alpha(), 0.5f);
  EXPECT_EQ(skin->alpha_factors.size(), 1u);  // the dropped one left the list

  // An exact 0 stops the scan: what lies behind stays until a later frame.
  *a = 0.0f;
  // This factor is listed behind `a`. The scan ends at the 0 of `a` and never reaches the dropped
  // entry, so the list still counts two.
  std::shared_ptr<float> behind = skin->push_alpha(0.5f);
  behind.reset();
  Advance(*skin);
  EXPECT_EQ(skin->alpha, 0.0f);
  EXPECT_EQ(skin->alpha_factors.size(), 2u);

  // The opacity factor is still 0 here, yet the colour keeps its full alpha byte: opacity and
  // colour reach the model separately.
  const std::shared_ptr<D3DXCOLOR> tint = skin->push_color(D3DXCOLOR(1, 0.5f, 0, 1));
  Advance(*skin);
  EXPECT_EQ(skin->model->Color(), 0xFFFF8000u);  // 0.5 × 255 + 0.5 → 128

  // The result must be kept in a variable; a discarded one would drop the factor before the next
  // advance.
  const std::shared_ptr<double> slow = skin->push_speed(0.5);
  Advance(*skin);
  EXPECT_DOUBLE_EQ(skin->model->speed, 0.5);
}

TEST_F(BattleSkin, TheGreyFilterLivesWhileTheSaturationIsAtMost254Of255) {
  const std::shared_ptr<skin_t> skin = make_skin(nullptr, "ch900", 3, 1.0f);
  ASSERT_NE(skin, nullptr);
  std::shared_ptr<float> full = skin->push_saturation(1.0f);
  Advance(*skin);
  EXPECT_EQ(skin->grey_filter, nullptr);
  // `full` is still held, so the product is 1 × 0.99. That is about 252.5 of 255, low enough for
  // the filter, whose strength is what is missing from 1, here 0.01.
  std::shared_ptr<float> dim = skin->push_saturation(0.99f);
  Advance(*skin);
  ASSERT_NE(skin->grey_filter, nullptr);
  EXPECT_NEAR(skin->grey_filter->strength(), 0.01f, 1e-6f);
  EXPECT_TRUE(skin->model->blendHook);
  *dim = 0.5f;
  Advance(*skin);
  EXPECT_NEAR(skin->grey_filter->strength(), 0.5f, 1e-6f);
  // The byte is cut and not rounded: 0.5 × 255 = 127.5 gives 127, whereas the colour above rounds
  // to 128.
  EXPECT_EQ(skin->grey_filter->strength_byte(), 127);
  *dim = 254.5f / 255.0f;
  // 254.5 of 255 lies above the limit of 254, so the filter is released although the saturation is
  // not quite 1, and the model's blend hook goes with it.
  Advance(*skin);
  EXPECT_EQ(skin->grey_filter, nullptr);
  EXPECT_FALSE(skin->model->blendHook);
}

}  // namespace
