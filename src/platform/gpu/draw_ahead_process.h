// Processes that draw the journal's states ahead (see draw_state_warmer.h).
//
// The software rasteriser builds its code for a draw state on the drawing thread, tens of
// milliseconds a state, and keeps what it built in the driver's disk cache. On a player's
// first run (the driver's cache empty) the game's own drawing ahead costs its frames that
// time; processes started with the device, at a lower priority, draw every state of the
// journal in the journal's order as fast as they can, on other cores. What they build lands
// in the driver's cache and in the program cache, so that the game, reaching a state, loads
// its code instead of building it. A file beside the program cache remembers the states drawn
// so (for the driver that drew them): only a journal's states not drawn yet start processes.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gpu/draw_state_journal.h"

namespace platform::gpu {

// The game's own program and the switch that runs it as a drawing process (RunDrawAheadProcess);
// empty: none is started. The game's process id and the share are added to the command.
void SetDrawAheadCommand(std::vector<std::string> command);

// The processes drawing ahead for the game's device: as many as the machine has cores to
// spare (at least one), each drawing its share of the states (every n-th, so that all of
// them start with the states met first).
class DrawAheadProcesses {
 public:
  DrawAheadProcesses() = default;
  DrawAheadProcesses(const DrawAheadProcesses&) = delete;
  DrawAheadProcesses& operator=(const DrawAheadProcesses&) = delete;
  ~DrawAheadProcesses() { End(); }
  // Starts them for the states of a journal not drawn yet for `driver` (none: nothing starts);
  // how many started.
  int Start(const DrawStateList& journal, const std::string& driver);
  // The states they draw.
  std::size_t StateCount() const { return drawing_.size(); }
  // Reaps those that ended; once every one ended having drawn its share, their states are
  // added to those drawn. False once none runs.
  bool Poll();
  // Ends those still running at once (the game's device ends: what is drawn is in the caches).
  void End();

 private:
  std::vector<int> running_;
  std::string driver_;
  std::vector<std::uint64_t> drawing_;  // the hashes of the states they draw
  bool failed_ = false;
  double start_ = 0;
};

// The file of the states drawn so (DrawStateWordsHash of each), for a driver: what a file's
// bytes hold (nothing when the file is another driver's or damaged), and the bytes of a file.
std::string DrawnAheadPath();
std::unordered_set<std::uint64_t> ReadDrawnAhead(const std::vector<char>& bytes, const std::string& driver);
std::vector<char> DrawnAheadBytes(const std::unordered_set<std::uint64_t>& drawn, const std::string& driver);

// A drawing process's body: `argv` holds the switch, the starting process's id, its share and
// the number of shares; the journal's bytes are read from descriptor 3. 0 once every state of
// its share was drawn.
int RunDrawAheadProcess(int argc, char** argv);

}  // namespace platform::gpu
