// The program's one log channel: a text file per run in the user's write folder, every
// line also sent to the debugger output (stderr here) unless the game turns that copy off.
// Owns the log path, the first-write rule that empties the previous run's file, the logging
// switch and the log file lock.
#pragma once

#include <string>
#include <vector>

// Writes one printf-style line (at most 4091 characters, then CR LF) unless logging is off.
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log file's path in the engine's spelling; until start-up names it, "%s.log" after the
// product in the user's write folder.
const char* GetLogPath();
// Start-up names the file (the write folder's "Vostrel.log") at its log step; tests point it
// elsewhere. An empty path goes back to the default.
void SetLogPath(const char* path);

// Writes finished text under the log file lock; the run's first write empties the file.
void LogWrite(const char* text);
// Sends text to the debugger output and appends it to the file, without the lock.
void LogAppendRaw(const char* text);

// Whether every line is also copied to the debugger output (on by default: tests and tools
// read it there). Off, only the lines the file cannot take go there: those of a log that
// cannot be written (or is the null device, as for the tools) and those held before a log
// step that fails; the lines past the file's limit are then dropped.
void SetLogEchoed(bool echoed);

// Start-up's log step: builds the path when empty, creates its folders and an empty file.
// Only a regular file is the log: anything else under its name (a FIFO, whose open would
// wait for a reader, a folder) is left alone, and the run's lines go to the debugger output
// (stderr) only, which says so once. False then.
bool CreateLogFile();

// The log of the last run that did not end normally, kept beside the log at the next start
// (see KeepLogOfUncleanEnd): "Vostrel-crash.log" in the log's folder, in the engine's spelling.
const char* GetCrashLogPath();
// Start-up, when the last run did not end normally, before its log step empties the log:
// the last run's log becomes the crash log (replacing an older one), which the crash notice
// and its support mail send. False when there was no log of a regular file to keep.
bool KeepLogOfUncleanEnd();

// True once this run has written (or created) the log file, so the previous run's log is gone.
bool LogStarted();
// Forgets that the file was started, so the next write empties it again (tests, start-up).
void ResetLogFirstWrite();

// Start-up keeps the previous run's log intact until its log step (the crash notice sends
// it with the support mail): until CreateLogFile, lines wait in memory and still reach the
// debugger output; CreateLogFile then writes them first.
void HoldLogUntilCreated();

// The logging switch: while 0, LogPrint and the stream's flush write nothing.
extern int g_LogEnabled;

// Switches logging off for a probe of optional files and restores the previous state.
class LogSwitchOff {
 public:
  LogSwitchOff() : previous_(g_LogEnabled) { g_LogEnabled = 0; }
  ~LogSwitchOff() { g_LogEnabled = previous_; }
  LogSwitchOff(const LogSwitchOff&) = delete;
  LogSwitchOff& operator=(const LogSwitchOff&) = delete;

 private:
  int previous_;
};

// While one lives, the lines its thread logs (by LogPrint, and the text it gives LogWrite, such
// as a script's print) are kept in it instead of written, whatever the switch says: a worker
// that decodes ahead keeps them with its result, and the call that takes the result logs them
// then, at the moment and in the words of a decode of its own.
class LogLinesKept {
 public:
  LogLinesKept();
  ~LogLinesKept();
  LogLinesKept(const LogLinesKept&) = delete;
  LogLinesKept& operator=(const LogLinesKept&) = delete;

  // The lines kept so far, each as it would have been written (CR LF included).
  std::vector<std::string> Take();

 private:
  std::vector<std::string> lines_;
  std::vector<std::string>* previous_;
};

// Writes lines a LogLinesKept kept as LogPrint would have written them (nothing while
// logging is off).
void LogKeptLines(const std::vector<std::string>& lines);
