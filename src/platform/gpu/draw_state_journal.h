// The draw states a run met, in the order it first met them, kept between runs beside the
// program cache ("draw-states" in its folder). The software rasteriser builds its code for a
// draw state (a program with the kinds of texture it samples, the fixed states and the
// target's formats) at the first draw under that state in a process, on the drawing thread:
// a scene that starts with states no earlier scene used pays for all of them in its first
// frame. With the states of earlier runs in their order, the device draws the ones a run is
// about to meet ahead of time (see draw_state_warmer.h).
//
// A state is a list of words (see draw_state_warmer.cpp for what they hold); effects are
// named by the hash of their text, and the texts the journal's states use are kept in it. The
// file holds the driver it was made with: another driver's file, or a damaged one, is ignored
// (with a log line) and written anew.
//
// A player's first run has no journal of its own: the game may hand in one made with the game
// (a seed, of any driver: a state is what the game asks of the device, whoever draws it),
// which then stands in for the player's until the first run writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::gpu {

using DrawStateWords = std::vector<std::uint32_t>;

struct DrawStateWordsHash {
  std::size_t operator()(const DrawStateWords& words) const;
};

// What a journal file holds: states in the order they were first met, and the effect texts
// they name (id: EffectTextId of the text).
struct DrawStateList {
  std::vector<DrawStateWords> states;
  std::unordered_map<std::uint64_t, std::string> effects;
};

std::uint64_t EffectTextId(std::string_view text);
// The effect a state draws under (its text's id; 0 for the fixed-function program).
std::uint64_t DrawStateEffect(const DrawStateWords& state);

// The file's bytes for `driver` (the driver's name and version, as the program cache keys it).
std::vector<char> EncodeDrawStates(const std::string& driver, const DrawStateList& list);
// Reads a file's bytes; false (with the reason) for another driver's file (unless
// `any_driver`) or a damaged one.
bool DecodeDrawStates(const std::vector<char>& bytes, const std::string& driver, DrawStateList* list,
                      std::string* why, bool any_driver = false);
// Adds the states of a later run to `known`: each new one goes in right after the state the
// run met before it (at the start when it was the run's first), so the list keeps the order
// of a road whichever way it was played; the effect texts of the new states come along.
void MergeDrawStates(DrawStateList* known, const DrawStateList& run);

// The journal of this process: what was read at the start, what the run met.
class DrawStateJournal {
 public:
  // Reads the file at `path` (nothing to warm when it is missing, another driver's or damaged);
  // without a usable one, the `seed` journal's bytes (of any driver; none when empty).
  void Load(const std::string& path, const std::string& driver, const std::vector<char>& seed = {});
  // Writes what was read merged with what the run met, when the run met anything new; false
  // when the file cannot be written.
  bool Save(const std::string& path, const std::string& driver) const;
  // What was read.
  const DrawStateList& Loaded() const { return loaded_; }

  // An effect's text, before a state that names it is noted.
  void NoteEffect(std::uint64_t id, const std::string& text);
  bool KnowsEffect(std::uint64_t id) const { return effects_.count(id) != 0; }
  // A state drawn with (new in this process or not).
  void Note(DrawStateWords state);
  // Up to `count` states of the file past the furthest one this run met, not met or warmed yet
  // (their positions in the file's list).
  std::vector<std::size_t> Ahead(std::size_t count) const;
  // The file's state at `position` was drawn ahead (it is not taken again).
  void MarkWarmed(std::size_t position);
  const DrawStateWords& State(std::size_t position) const { return loaded_.states[position]; }
  // An effect's text by id (null when the journal has none).
  const std::string* EffectText(std::uint64_t id) const;
  // States in the file read, and those this run met that it did not hold.
  std::size_t LoadedCount() const { return loaded_.states.size(); }
  std::size_t NewCount() const { return run_.states.size() - met_known_; }

 private:
  DrawStateList loaded_;
  std::unordered_map<DrawStateWords, std::size_t, DrawStateWordsHash> position_;
  std::vector<bool> done_;  // per loaded state: met or warmed
  std::size_t furthest_ = 0;  // one past the furthest loaded state met
  DrawStateList run_;         // the states met, in order, and their effects' texts
  std::unordered_map<DrawStateWords, bool, DrawStateWordsHash> met_;
  std::size_t met_known_ = 0;  // of run_.states, those the file held
  std::unordered_map<std::uint64_t, std::string> effects_;  // texts seen in this process
};

}  // namespace platform::gpu
