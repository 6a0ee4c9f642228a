/*
 * Encodes, checks and merges lists of draw states, and keeps the record of one run. Load fills the
 * loaded list from a file or a seed; Note then records each state met, while Ahead and MarkWarmed
 * work on loaded positions past the furthest one met. Save merges both lists and writes the
 * result. A position in the loaded list is the key shared by position_, done_ and furthest_, so
 * that list must not change after Load. An effect's text has to be noted before the states that
 * name it, or Note drops them.
 */
#include "platform/gpu/draw_state_journal.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/gl_program_cache.h"
#include "platform/log_sink.h"

namespace platform::gpu {

namespace {

constexpr char kMagic[4] = {'V', 'D', 'S', 'J'};
// 2: a state's words end with the slots and worlds of a batch's program.
constexpr std::uint32_t kLayout = 2;
// Bounds of what a file may hold: a whole road meets a few hundred states of a few dozen words.
constexpr std::size_t kMaxStates = 4096;
constexpr std::size_t kMaxWords = 1024;
constexpr std::size_t kMaxEffects = 64;
// NoteEffect refuses a longer text, as DecodeDrawStates would reject a file holding one.
constexpr std::size_t kMaxText = 1u << 20;

// Copies the value in the machine's own byte order, and Reader takes it back the same way.
void Put(std::vector<char>* out, std::uint32_t value) {
  const char* p = reinterpret_cast<const char*>(&value);
  out->insert(out->end(), p, p + sizeof value);
}

// The offset must not pass the end, or the subtractions below would wrap. A Take that fails moves
// nothing and leaves its target as it was.
struct Reader {
  const std::vector<char>& bytes;
  std::size_t at = 0;
  bool Take(std::uint32_t* value) {
    if (bytes.size() - at < sizeof *value) return false;
    std::memcpy(value, bytes.data() + at, sizeof *value);
    at += sizeof *value;
    return true;
  }
  bool Take(std::size_t size, std::string* text) {
    if (bytes.size() - at < size) return false;
    text->assign(bytes.data() + at, size);
    at += size;
    return true;
  }
};

// The effect a state names (0: the fixed-function program): its first two words.

}  // namespace

std::uint64_t DrawStateEffect(const DrawStateWords& state) {
  // The first word is the low half: words 1 and 2 give 1 + 2 * 2^32 = 8589934593. A state of fewer
  // than two words counts as fixed-function.
  return state.size() < 2 ? 0 : state[0] | static_cast<std::uint64_t>(state[1]) << 32;
}

// Each word is mixed in turn, so order matters. The values are also stored in the drawn-ahead
// file: with another formula its hashes would no longer match.
std::size_t DrawStateWordsHash::operator()(const DrawStateWords& words) const {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint32_t w : words) h = (h ^ w) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

std::uint64_t EffectTextId(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  // unsigned char gives bytes above 127 the same value whether or not plain char is signed; stored
  // ids depend on that.
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h ? h : 1;  // 0 names no effect
}

// Each length precedes its data, and effects precede states so that the decoder can check a
// state's effect at once. Driver "ab", no effects and one state of two words take 34 bytes.
std::vector<char> EncodeDrawStates(const std::string& driver, const DrawStateList& list) {
  std::vector<char> out(kMagic, kMagic + sizeof kMagic);
  Put(&out, kLayout);
  Put(&out, static_cast<std::uint32_t>(driver.size()));
  out.insert(out.end(), driver.begin(), driver.end());
  Put(&out, static_cast<std::uint32_t>(list.effects.size()));
  for (const auto& [id, text] : list.effects) {
    Put(&out, static_cast<std::uint32_t>(id));
    Put(&out, static_cast<std::uint32_t>(id >> 32));
    Put(&out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }
  Put(&out, static_cast<std::uint32_t>(list.states.size()));
  for (const DrawStateWords& state : list.states) {
    Put(&out, static_cast<std::uint32_t>(state.size()));
    for (std::uint32_t w : state) Put(&out, w);
  }
  return out;
}

// Reads into a local list and moves it out at the end, so a failure leaves the output empty, never
// half filled.
bool DecodeDrawStates(const std::vector<char>& bytes, const std::string& driver, DrawStateList* out,
                      std::string* why, bool any_driver) {
  *out = {};
  DrawStateList read;
  DrawStateList* list = &read;
  Reader r{bytes};
  std::uint32_t layout = 0, size = 0, count = 0;
  std::string text;
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    *why = "not a journal of draw states";
    return false;
  }
  r.at = sizeof kMagic;
  if (!r.Take(&layout) || layout != kLayout) {
    *why = "a journal of another layout";
    return false;
  }
  // Load compares this reason word for word to decide whether the file is deleted, so the two
  // texts must change together. A name cut short gets the same reason.
  if (!r.Take(&size) || !r.Take(size, &text) || (text != driver && !any_driver)) {
    *why = "a journal of another driver";
    return false;
  }
  *why = "a damaged journal";
  if (!r.Take(&count) || count > kMaxEffects) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t low = 0, high = 0;
    if (!r.Take(&low) || !r.Take(&high) || !r.Take(&size) || size > kMaxText || !r.Take(size, &text)) return false;
    const std::uint64_t id = low | static_cast<std::uint64_t>(high) << 32;
    // The id is computed again from the text, so a text that changed on disk is noticed.
    if (EffectTextId(text) != id) return false;
    list->effects[id] = text;
  }
  if (!r.Take(&count) || count > kMaxStates) return false;
  list->states.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Dividing the bytes left avoids an overflow and ensures that each Take below succeeds: 10
    // bytes hold 2 words, so a size of 3 is refused.
    if (!r.Take(&size) || size > kMaxWords || (bytes.size() - r.at) / 4 < size) return false;
    DrawStateWords state(size);
    for (auto& w : state) r.Take(&w);
    const std::uint64_t effect = DrawStateEffect(state);
    if (effect && !list->effects.count(effect)) return false;
    list->states.push_back(std::move(state));
  }
  // Bytes left over mean damage too.
  if (r.at != bytes.size()) return false;
  why->clear();
  *out = std::move(read);
  return true;
}

// With known A, B, C and a run of A, X, C, Y, Z, X goes after A, and Y and Z after C: A, X, B, C,
// Y, Z.
void MergeDrawStates(DrawStateList* known, const DrawStateList& run) {
  std::unordered_map<DrawStateWords, std::size_t, DrawStateWordsHash> position;
  for (std::size_t i = 0; i < known->states.size(); ++i) position.emplace(known->states[i], i);
  // The new states that go at the start, and after each known state.
  std::vector<std::vector<const DrawStateWords*>> after(known->states.size() + 1);
  // Keeps a new state that the run lists twice from being added twice.
  std::unordered_map<DrawStateWords, bool, DrawStateWordsHash> new_states;
  std::size_t slot = 0, added = 0;
  for (const DrawStateWords& state : run.states) {
    if (auto it = position.find(state); it != position.end()) {
      // Only a known state moves the slot, so new states in a row share one and keep their order.
      slot = it->second + 1;
    } else if (known->states.size() + added < kMaxStates && new_states.emplace(state, true).second) {
      after[slot].push_back(&state);
      ++added;
      if (const std::uint64_t effect = DrawStateEffect(state); effect && !known->effects.count(effect))
        if (auto text = run.effects.find(effect); text != run.effects.end()) known->effects.insert(*text);
    }
  }
  if (!added) return;
  std::vector<DrawStateWords> merged;
  merged.reserve(known->states.size() + added);
  for (const DrawStateWords* state : after[0]) merged.push_back(*state);
  for (std::size_t i = 0; i < known->states.size(); ++i) {
    merged.push_back(std::move(known->states[i]));
    for (const DrawStateWords* state : after[i + 1]) merged.push_back(*state);
  }
  known->states = std::move(merged);
}

// Meant for a fresh journal: the index and the counters of an earlier load are not reset.
void DrawStateJournal::Load(const std::string& path, const std::string& driver, const std::vector<char>& seed) {
  std::vector<char> bytes;
  std::string why;
  const bool own = ReadCacheFile(path, &bytes);
  if (own && !DecodeDrawStates(bytes, driver, &loaded_, &why)) {
    loaded_ = {};
    // A journal of another driver is replaced by this driver's at its first new state; any
    // other that cannot be read would only be met again at every start.
    if (why != "a journal of another driver" && ::unlink(path.c_str()) == 0)
      platform::LogLine("draw states: %s is removed (%s)", path.c_str(), why.c_str());
    else
      platform::LogLine("draw states: %s is ignored (%s)", path.c_str(), why.c_str());
  }
  // The seed is decoded for any driver, and used only when the file gave no states.
  if (loaded_.states.empty() && !seed.empty() && !DecodeDrawStates(seed, driver, &loaded_, &why, true)) {
    platform::LogLine("draw states: the game's journal is ignored (%s)", why.c_str());
    loaded_ = {};
  }
  for (std::size_t i = 0; i < loaded_.states.size(); ++i) position_.emplace(loaded_.states[i], i);
  done_.assign(loaded_.states.size(), false);
}

bool DrawStateJournal::Save(const std::string& path, const std::string& driver) const {
  // With nothing new the file is left untouched, and that counts as success.
  if (NewCount() == 0) return true;
  DrawStateList merged = loaded_;
  MergeDrawStates(&merged, run_);
  const std::size_t slash = path.rfind('/');
  return WriteCacheFileAtomically(path.substr(0, slash + 1), path.substr(slash + 1), EncodeDrawStates(driver, merged));
}

// A text over the limits is dropped silently, and Note then skips the states naming it. A second
// text under the same id is ignored.
void DrawStateJournal::NoteEffect(std::uint64_t id, const std::string& text) {
  if (text.size() <= kMaxText && effects_.size() < kMaxEffects) effects_.emplace(id, text);
}

void DrawStateJournal::Note(DrawStateWords state) {
  if (met_.count(state)) return;
  const std::uint64_t effect = DrawStateEffect(state);
  if (effect) {
    // Leaving before met_ is filled lets the same state be taken later, once its text is noted.
    auto text = effects_.find(effect);
    if (text == effects_.end()) return;  // an effect the journal cannot make again
    run_.effects.insert(*text);
  }
  // The check of met_ above lets each loaded state count once, which NewCount relies on. furthest_
  // only moves forward, even when the run goes back to earlier states.
  if (auto it = position_.find(state); it != position_.end()) {
    done_[it->second] = true;
    furthest_ = std::max(furthest_, it->second + 1);
    ++met_known_;
  }
  run_.states.push_back(state);
  met_.emplace(std::move(state), true);
}

std::vector<std::size_t> DrawStateJournal::Ahead(std::size_t count) const {
  std::vector<std::size_t> ahead;
  // The count limits the positions looked at, not the results: from 5 with a count of 3, positions
  // 5, 6 and 7 are checked, and if 6 is done, 5 and 7 return.
  for (std::size_t i = furthest_; i < done_.size() && i < furthest_ + count; ++i)
    if (!done_[i]) ahead.push_back(i);
  return ahead;
}

// Leaves furthest_ alone, so the window of Ahead moves only with states the run met.
void DrawStateJournal::MarkWarmed(std::size_t position) {
  if (position < done_.size()) done_[position] = true;
}

// Searches the loaded texts, not those noted in this run. The pointer leads into loaded_ and lasts
// as long as that list is unchanged.
const std::string* DrawStateJournal::EffectText(std::uint64_t id) const {
  if (auto it = loaded_.effects.find(id); it != loaded_.effects.end()) return &it->second;
  return nullptr;
}

}  // namespace platform::gpu
