// The party casts its spells in a battle of its own: a probe start script sets the stones of
// fire and thunder in Ari's long sword and those of ice, healing light and the arrow in
// Mina's staff, and meets a dragon (group 16). Over three turns, by keyboard, Ari casts the
// fire, the thunder and the fire again, Mina the ice, the healing light on herself and the
// arrow. Each spell's effect is launched from the battle's effect table and reaches the effect
// library: the log names each number and no stand-in marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

constexpr const char* kSpellProbeStart = R"(function btl_off_guard() end
function btl_lapis_spall() return 0 end
function btl_escape() return true end

define_labels("start", { top = function()
    print("probe: spells")
    local party = user_data()
    party:set_exist_player(1, true)
    party:set_exist_player(2, true)
    -- Ari takes the long sword, whose two holes carry his stones.
    party:add_item_count(0x01000002, 1)
    print("probe: sword", tostring(party:get_player(1):set_weapon(0x01000002)))
    for _, l in ipairs({{1, 0, 0x03000006}, {1, 1, 0x03000008}, {2, 0, 0x03000007}, {2, 1, 0x03000009},
                        {2, 2, 0x0300000A}}) do
      party:add_item_count(l[3], 1)
      print("probe: stone", l[1], l[2], tostring(party:get_player(l[1]):set_lapis(l[2], l[3])))
    end
    local made = btl_initialize_(16, 1)
    print("probe: battle made", tostring(made))
    if not made then return end
    btl_set_visible(true)
    btl_set_active(true)
    print("probe: battle run", tostring(btl_run_()))
    wait()
  end })
)";

// One unit's command, a key every 16 frames: Return takes the next unit, down to "すきる"
// and Return, down to the skill and Return; the pointer is moved once the target camera has
// come down, and Return gives the command. `*frame` ends 6 frames past the last key.
void CastSkill(std::vector<std::string>* lines, int* frame, int downs, const std::vector<const char*>& pointer) {
  std::vector<const char*> keys = {"RETURN", "DOWN", "RETURN"};
  for (int i = 0; i < downs; ++i) keys.push_back("DOWN");
  keys.push_back("RETURN");
  keys.push_back(nullptr);  // the wait for the target camera
  keys.insert(keys.end(), pointer.begin(), pointer.end());
  keys.push_back("RETURN");
  for (const char* key : keys) {
    if (key) {
      lines->push_back(std::to_string(*frame) + " key " + key + " down");
      lines->push_back(std::to_string(*frame + 1) + " key " + key + " up");
    }
    *frame += 16;
  }
  *frame += 6;
}

std::filesystem::path WriteSpellInput(const std::filesystem::path& path) {
  // The dragon stands two cells right of where the pointer comes onto the enemies' grid; any
  // arrow key puts the healing light's pointer on its caster. The party's turns open by
  // frames 120, 640 and 1200 (the dragon gathers its strength in its first turn and strikes
  // in its second).
  const std::vector<const char*> dragon = {"RIGHT", "RIGHT"};
  std::vector<std::string> lines;
  int frame = 120;
  CastSkill(&lines, &frame, 1, dragon);  // Ari: fire
  CastSkill(&lines, &frame, 1, dragon);  // Mina: ice
  frame = 640;
  CastSkill(&lines, &frame, 2, dragon);  // Ari: thunder
  CastSkill(&lines, &frame, 2, {"LEFT"});  // Mina: healing light on herself
  frame = 1200;
  CastSkill(&lines, &frame, 1, dragon);  // Ari: fire
  CastSkill(&lines, &frame, 3, dragon);  // Mina: arrow
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << "\n";
  return path;
}

TEST(BattleSpellsRun, ThePartyCastsFireIceThunderHealingAndAnArrowThroughTheLibrary) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto input = WriteSpellInput(scratch.path() / "input.txt");
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "game", kSpellProbeStart) + " --frames 1600 --input " +
                    input.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"probe: sword\ttrue\r\n", "probe: stone\t1\t0\ttrue\r\n", "probe: stone\t1\t1\ttrue\r\n",
                               "probe: stone\t2\t0\ttrue\r\n", "probe: stone\t2\t1\ttrue\r\n",
                               "probe: stone\t2\t2\ttrue\r\n", "probe: battle run\ttrue\r\n",
                               "pc_command: 2 commands 2:0x6000050 2:0x6000051\r\n",
                               "battle hit effect: 13730 from unit 1 on unit 259\r\n",
                               "battle hit effect: 1200 from unit 2 on unit 259\r\n",
                               "pc_command: 2 commands 2:0x6000052 2:0x6000053\r\n",
                               "battle hit effect: 1400 from unit 1 on unit 259\r\n",
                               "battle hit effect: 2000 from unit 2 on unit 2\r\n",
                               "pc_command: 2 commands 2:0x6000050 2:0x6000054\r\n",
                               "battle hit effect: 703 from unit 2 on unit 259\r\n"}),
            "")
      << run.Report(80);
  EXPECT_EQ(log.find("is not built yet"), std::string::npos) << log;
  EXPECT_EQ(log.find("no effect has the number"), std::string::npos) << log;
  EXPECT_EQ(log.find("btEffect"), std::string::npos) << log;  // no entry skipped or damaged
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  // Every picture and cue of the spells is among the demo's files. The only files missing
  // are the cues of the dragon's own blow (the impact hit), which is no spell of the party.
  const std::set<std::string> dragon_blow = {"sb001", "sb002", "sb005"};
  for (std::size_t at = log.find(" is not found"); at != std::string::npos; at = log.find(" is not found", at + 1)) {
    const std::size_t start = log.rfind('\n', at) + 1;
    const std::string line = log.substr(start, at - start);
    const std::size_t slash = line.find_last_of("\\/");
    const std::string file = line.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string stem = file.substr(0, file.rfind('.'));
    EXPECT_TRUE(dragon_blow.count(stem)) << line;
  }
}

}  // namespace
