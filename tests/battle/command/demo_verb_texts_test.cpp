// The demo's verb menu, from its staged battle texts: every verb a player can choose has a
// label, and its help balloon (which opens over the rows above the highlighted one) tells
// more than the label it points at.
#include <gtest/gtest.h>

#include "battle/command/command_labels.h"
#include "gamedata/bt_text.h"
#include "gamedata/game_tables_fixture.h"

namespace demo_verb_texts_test {

using namespace velmora;
using namespace velmora::battle;

class DemoVerbTexts : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  }
};

TEST_F(DemoVerbTexts, EveryVerbHasALabelAndAHelpThatSaysMore) {
  verb_state_t state;
  state.knows_skill = true;
  state.item_left = true;
  const std::vector<menu_cell_t> cells = verb_cells(state);
  ASSERT_EQ(cells.size(), 6u);
  for (const menu_cell_t& cell : cells) {
    SCOPED_TRACE(cell.value);
    EXPECT_FALSE(cell.label.empty());
    EXPECT_FALSE(cell.help.empty());
    EXPECT_NE(cell.help, cell.label);
  }
}

}  // namespace demo_verb_texts_test
