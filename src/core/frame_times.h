// The frame-times file of a developer or benchmark run (`--frame-times FILE`): one line a
// frame tick with its main-thread wall time, the main thread's CPU time, the moment it ended
// on the monotonic clock, the GL draws it issued, the scene it ran (the name of the process
// on top), the process's peak resident memory so far (kilobytes) and the GL programs it built,
// so that a script can find a run's slowest frame, its first picture, each scene's frame times,
// the scene that raised the peak memory and the frames that built programs. A frame runs from
// the end of the tick before it, so that the messages handled between two ticks (a click that
// saves the game) count in the frame they delay; the message loop's waits for work do not.
// Nothing is recorded (and nothing costs) without it.
#pragma once

#include <string>

// Opens (truncates) the file; false when it cannot be written. An empty path closes it.
bool OpenFrameTimes(const std::string& path);
void CloseFrameTimes();

// The main thread waits for messages or sleeps through a paused frame: not part of a frame's
// wall time. Call with the wait's start and end (seconds on the monotonic clock, as
// FrameTimesNow gives; 0 when the file is closed).
double FrameTimesNow();
void NoteFrameWait(double start, double end);

// Times one frame tick from the end of the tick before it (the first one from its
// construction) to its end; writes the line when the file is open.
class FrameTimeScope {
 public:
  explicit FrameTimeScope(long tick);
  ~FrameTimeScope();
  FrameTimeScope(const FrameTimeScope&) = delete;
  FrameTimeScope& operator=(const FrameTimeScope&) = delete;

 private:
  long tick_;
  bool on_ = false;
  double wall_ = 0.0;
  double cpu_ = 0.0;
  unsigned long long draws_ = 0;
  unsigned long long programs_ = 0;
};
