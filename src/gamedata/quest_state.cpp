/*
 * Keeps the progress of quests and feats in one g_state, and a separate weighted lottery in
 * g_lots. Scripts change the state through the setters, which refuse bad input before they touch
 * anything; readers get it as a const reference. SaveQuestState writes the members in a fixed
 * order that ReadQuestState follows word for word, and loading replaces g_state only after the
 * whole section has passed. The lottery is used in sequence: InitLots empties it, AddLot fills it,
 * DrawLot picks from it.
 */
#include "gamedata/quest_state.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>

#include "core/log.h"
#include "core/random.h"
#include "gamedata/dun_tables.h"
#include "script/script_system.h"

namespace gamedata {

namespace {

quest_state_t g_state;

struct lot_t {
  std::int32_t weight, value;
};
constexpr std::size_t kMaxLots = 32;
lot_t g_lots[kMaxLots];
std::size_t g_lotCount = 0;

std::atomic<DungeonStateClearer> g_dungeonStateClearer{nullptr};

bool is_identifier(const char* name) {
  // The scan stops at the buffer's 32 bytes, so a result of 32 means there is no room for the
  // terminator and the name is refused.
  const std::size_t n = strnlen(name, sizeof g_state.script);
  if (n == 0 || n >= sizeof g_state.script) return false;
  // The cast matters: isalpha and isalnum are undefined for negative values, which a plain char
  // may hold for bytes above 127.
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::all_of(name, name + n, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Takes names the identifier rule would refuse, provided a quest row carries them. The tables are
// requested first because the answer depends on their rows, and a name that fills the whole column
// without a terminator does not match.
bool names_quest_script(const char* name) {
  LoadDunTables(false);
  for (const dun_quest_row_t& row : quest_rows())
    if (strncmp(row.script, name, sizeof row.script) == 0 && strnlen(name, sizeof row.script + 1) < sizeof row.script)
      return true;
  return false;
}

// The empty name is accepted because it stands for no quest script.
bool acceptable_script(const char* name) { return name[0] == '\0' || is_identifier(name) || names_quest_script(name); }

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The count goes first, then the values; reader_t::list expects exactly this form.
void put_list(std::vector<std::uint8_t>& out, const std::vector<std::int32_t>& list) {
  put_u32(out, static_cast<std::uint32_t>(list.size()));
  for (std::int32_t v : list) put_u32(out, static_cast<std::uint32_t>(v));
}

// Reads little-endian words, failing once the bytes run out.
struct reader_t {
  const std::uint8_t* pos;
  const std::uint8_t* end;
  bool word(std::int32_t& v) {
    if (end - pos < 4) return false;
    // The top byte is widened to unsigned before the shift, since a byte of 128 or more would move
    // into the sign bit of an int.
    v = static_cast<std::int32_t>(pos[0] | pos[1] << 8 | pos[2] << 16 | static_cast<std::uint32_t>(pos[3]) << 24);
    pos += 4;
    return true;
  }
  bool list(std::vector<std::int32_t>& out) {
    std::int32_t n = 0;
    // The count is checked against the bytes left before the resize, so a damaged count cannot ask
    // for a huge allocation. It also means the reads in the loop below cannot run short.
    if (!word(n) || n < 0 || static_cast<std::uint64_t>(n) * 4 > static_cast<std::uint64_t>(end - pos)) return false;
    out.resize(static_cast<std::size_t>(n));
    for (std::int32_t& v : out) word(v);
    return true;
  }
};

}  // namespace

const quest_state_t& QuestState() { return g_state; }

void SetClearQuest(std::int32_t quest) {
  if (!IsClearQuest(quest)) g_state.cleared.push_back(quest);
}

bool IsClearQuest(std::int32_t quest) {
  return std::find(g_state.cleared.begin(), g_state.cleared.end(), quest) != g_state.cleared.end();
}

void InitQuestParam() { g_state.params.clear(); }

bool SetQuestParam(std::int32_t index, std::int32_t value) {
  if (index < 0) return false;
  const auto at = static_cast<std::size_t>(index);
  // The index limit applies only when the list has to grow. With three entries, setting index 5
  // makes six, and entries 3 and 4 read as 0.
  if (g_state.params.size() <= at) {
    if (index > kMaxQuestParamIndex) return false;
    g_state.params.resize(at + 1, 0);
  }
  g_state.params[at] = value;
  return true;
}

std::int32_t GetQuestParam(std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < g_state.params.size() ? g_state.params[static_cast<std::size_t>(index)] : 0;
}

bool SetQuestScript(const char* name) {
  if (!name || name[0] == '*') name = GetCurrentScriptName();
  if (!name) name = "";
  // The check comes before the buffer is cleared, so a refused name leaves the previous script in
  // place.
  if (!acceptable_script(name)) {
    LogPrint("quest script name refused: %.64s", name);
    return false;
  }
  std::memset(g_state.script, 0, sizeof g_state.script);
  // At most 31 bytes are copied over the zeroed buffer, which keeps its last byte as the
  // terminator.
  std::memcpy(g_state.script, name, strnlen(name, sizeof g_state.script - 1));
  return true;
}

void AwardFeat(std::int32_t feat) {
  if (IsAwardFeat(feat)) return;
  if (!FindFeat(feat)) {
    LogPrint("error. invalid feat-id %d", feat);
    return;
  }
  g_state.feats.push_back(feat);
  // Restores the file order after each award; the position comes from GetFeatIndex, not from the
  // feat's id.
  std::stable_sort(g_state.feats.begin(), g_state.feats.end(),
                   [](std::int32_t a, std::int32_t b) { return GetFeatIndex(a) < GetFeatIndex(b); });
}

void RevokeFeat(std::int32_t feat) {
  auto it = std::find(g_state.feats.begin(), g_state.feats.end(), feat);
  if (it != g_state.feats.end()) g_state.feats.erase(it);
}

bool IsAwardFeat(std::int32_t feat) {
  return std::find(g_state.feats.begin(), g_state.feats.end(), feat) != g_state.feats.end();
}

void ResetQuestState(bool also_feats) {
  LoadDunTables(false);
  g_state.cleared.clear();
  g_state.params.clear();
  std::memset(g_state.script, 0, sizeof g_state.script);
  // Awards outlive a reset unless the caller asks for them to go as well.
  if (also_feats) g_state.feats.clear();
}

void InitData() {
  LoadDunTables(false);
  ResetQuestState(true);
  ClearDungeonStateKept(true);
}

void SetDungeonStateClearer(DungeonStateClearer clearer) { g_dungeonStateClearer = clearer; }

void ClearDungeonStateKept(bool clear_boxes) {
  // The pointer is read once into a local, so the test and the call use the same value even if
  // another clearer is installed meanwhile.
  if (DungeonStateClearer clearer = g_dungeonStateClearer) clearer(clear_boxes);
}

bool SaveQuestState(std::vector<std::uint8_t>& out) {
  put_u32(out, 1);
  put_list(out, g_state.cleared);
  put_list(out, g_state.params);
  put_u32(out, sizeof g_state.script);
  out.insert(out.end(), g_state.script, g_state.script + sizeof g_state.script);
  put_list(out, g_state.feats);
  return true;
}

namespace {

// Decodes a section into a local state and moves it to out only when every check has passed, so a
// refusal leaves out unchanged. The order of reads must match SaveQuestState. The result is the
// position after the section, or null.
const std::uint8_t* ReadQuestState(const std::uint8_t* pos, const std::uint8_t* end, quest_state_t* out) {
  if (!pos || !end || pos > end) return nullptr;
  reader_t r{pos, end};
  quest_state_t next;
  std::int32_t version = 0, b = 0;
  const auto refuse = [](const char* why) {
    LogPrint("quest progress in the save is refused: %s", why);
    return nullptr;
  };
  if (!r.word(version)) return refuse("the section ends before its version");
  if (!r.list(next.cleared)) return refuse("the cleared quests' count runs past the section");
  if (!r.list(next.params)) return refuse("the quest parameters' count runs past the section");
  if (!r.word(b)) return refuse("the section ends before the quest script's size");
  if (b < 0 || b > static_cast<std::int32_t>(sizeof next.script) || end - r.pos < b) {
    LogPrint("quest progress in the save is refused: bad quest script size %d", b);
    return nullptr;
  }
  std::memcpy(next.script, r.pos, static_cast<std::size_t>(b));
  // The stored bytes may fill the buffer without a zero, and the name check and later readers need
  // a terminated string.
  next.script[sizeof next.script - 1] = '\0';
  r.pos += b;
  if (!r.list(next.feats)) return refuse("the awarded feats' count runs past the section");
  if (!acceptable_script(next.script)) return refuse("quest script name refused");
  *out = std::move(next);
  return r.pos;
}

}  // namespace

const std::uint8_t* CheckQuestState(const std::uint8_t* pos, const std::uint8_t* end) {
  // The decoded state is thrown away; only the verdict and the end position are wanted.
  quest_state_t scratch;
  return ReadQuestState(pos, end, &scratch);
}

const std::uint8_t* LoadQuestState(const std::uint8_t* pos, const std::uint8_t* end) {
  quest_state_t next;
  const std::uint8_t* after = ReadQuestState(pos, end, &next);
  if (after) g_state = std::move(next);
  return after;
}

void InitLots() { g_lotCount = 0; }

bool AddLot(std::int32_t weight, std::int32_t value) {
  if (g_lotCount >= kMaxLots || weight < 0) return false;
  // The position is taken before the count goes up, so a negative value in the third entry draws
  // as 2.
  if (value < 0) value = static_cast<std::int32_t>(g_lotCount);
  g_lots[g_lotCount++] = {weight, value};
  return true;
}

std::int32_t GetTotalLots() {
  // Thirty-two large weights overflow 32 bits, so the sum is kept in 64 and capped at the end.
  std::int64_t total = 0;
  for (std::size_t i = 0; i < g_lotCount; ++i) total += g_lots[i].weight;
  return static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
}

// Walks the running sum until it passes r. With weights 10, 0 and 30, draws 0 to 9 give the first
// value and 10 to 39 the third; an entry of weight 0 is never drawn. A draw at or past the sum
// gives -1.
std::int32_t LotForDraw(std::uint32_t r) {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < g_lotCount; ++i) {
    if (g_lots[i].weight == 0) continue;
    sum += g_lots[i].weight;
    if (sum > static_cast<std::int64_t>(r)) return g_lots[i].value;
  }
  return -1;
}

std::int32_t DrawLot() {
  const std::int32_t total = GetTotalLots();
  // An empty lottery, or one of zero weights only, ends here, which also keeps the modulo below
  // from dividing by zero.
  if (total <= 0) return -1;
  return LotForDraw((g_Random.Next() >> 1) % static_cast<std::uint32_t>(total));
}

}  // namespace gamedata
