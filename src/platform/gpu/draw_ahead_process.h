// Processes that draw the journal's states ahead (see draw_state_warmer.h).
//
// The software rasteriser builds its code for a draw state on the drawing thread, tens of
// milliseconds a state, and keeps what it built in the driver's disk cache. On a player's
// first run (the driver's cache empty) the game's own drawing ahead costs its frames that
// time; processes started with the device, at a lower priority, draw every state of the
// journal in the journal's order as fast as they can, on other cores. What they build lands
// in the driver's cache and in the program cache, so that the game, reaching a state, loads
// its code instead of building it. A file beside the program cache remembers the journal
// drawn to its end: a journal drawn already starts no process.
#pragma once

#include <string>
#include <vector>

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
  // Starts them for a journal's bytes, unless it was drawn to its end already; how many started.
  int Start(const std::vector<char>& journal);
  // Reaps those that ended; once every one ended having drawn its share, the journal is marked
  // as drawn. False once none runs.
  bool Poll();
  // Ends those still running at once (the game's device ends: what is drawn is in the caches).
  void End();

 private:
  std::vector<int> running_;
  std::string marker_;
  bool failed_ = false;
  double start_ = 0;
};

// The file holding the journal drawn to its end, and what it holds for a journal's bytes.
std::string DrawnAheadMarkerPath();
std::string DrawnAheadMarker(const std::vector<char>& journal);

// A drawing process's body: `argv` holds the switch, the starting process's id, its share and
// the number of shares; the journal's bytes are read from descriptor 3. 0 once every state of
// its share was drawn.
int RunDrawAheadProcess(int argc, char** argv);

}  // namespace platform::gpu
