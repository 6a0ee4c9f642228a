/*
 * Runs copies of a command at low priority that draw a journal's states, and holds the body those
 * copies run. Start drops the states already recorded for the driver, puts the rest as encoded
 * bytes in a memory file and spawns a process per share. RunDrawAheadProcess, at the other end,
 * reads those bytes and presents frames until its share is drawn. Its exit status is what Poll
 * goes by: when every process ended with 0, Poll adds the hashes to the record file. The command
 * has to be set before Start, and Poll called until it returns false, or nothing is recorded.
 */
#include "platform/gpu/draw_ahead_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/draw_state_journal.h"
#include "platform/gpu/draw_state_warmer.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_program_cache.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/video/window.h"

extern char** environ;

namespace platform::gpu {

namespace {

// The first element is handed to posix_spawn, which does not search PATH, so it has to be a usable
// path.
std::vector<std::string> g_command;

// The first number after the standard streams. StartOne puts the journal here and closes
// everything above; RunDrawAheadProcess reads it here, so both ends must agree.
constexpr int kJournalDescriptor = 3;
// The process runs below the game's priority: the game's frames come first.
constexpr int kNiceness = 10;
// Presents the process makes at most: each draws every state it can, or makes one of an
// effect's programs; a journal needs a few hundred.
constexpr int kMaxFrames = 100000;
// 64 MiB; ReadJournal fails past this instead of cutting the journal short.
constexpr std::size_t kMaxJournal = 64u << 20;
// Caps what SpareCores returns, and RunDrawAheadProcess refuses a larger number of shares.
constexpr int kMaxProcesses = 3;

// Pads to 16 digits, so 255 with an empty prefix gives "00000000000000ff" and a newline.
// ReadDrawnAhead depends on this fixed width.
std::string Hex(std::uint64_t value, const char* before) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%016" PRIx64 "\n", before, value);
  return text;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped; a return
    // of 0 counts as failure, or the loop could spin.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n, size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The processes share the descriptor's offset: each reads from the start at offsets of its own.
bool ReadJournal(int fd, std::vector<char>* bytes) {
  char buffer[65536];
  for (;;) {
    // The bytes gathered so far give the offset, so a short read simply continues. The writer left
    // the shared offset at the end, where a plain read would find nothing.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return !bytes->empty();
    if (bytes->size() + static_cast<std::size_t>(n) > kMaxJournal) return false;
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
}

}  // namespace

void SetDrawAheadCommand(std::vector<std::string> command) { g_command = std::move(command); }

std::string DrawnAheadPath() { return ProgramCacheFolder() + "draw-states-drawn"; }

// The file: a first line naming its driver (by the hash of its name), then a state's hash a line.
std::unordered_set<std::uint64_t> ReadDrawnAhead(const std::vector<char>& bytes, const std::string& driver) {
  std::unordered_set<std::uint64_t> drawn;
  const std::string text(bytes.begin(), bytes.end());
  // The first line is compared as text: a file of another driver, or one shorter than this line,
  // yields an empty set.
  const std::string head = Hex(EffectTextId(driver), "driver ");
  if (text.compare(0, head.size(), head) != 0) return drawn;
  for (std::size_t at = head.size(); at < text.size();) {
    // A line of another length or without its newline discards the whole set, not just that line.
    // The cost is only that states are drawn again.
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos || end - at != 16) return {};
    char* stop = nullptr;
    const std::string line = text.substr(at, 16);
    drawn.insert(std::strtoull(line.c_str(), &stop, 16));
    if (*stop) return {};
    at = end + 1;
  }
  return drawn;
}

// The set has no order, so neither have the lines, and the reader needs none. The first line takes
// 24 bytes and each hash 17: two hashes make 58 bytes.
std::vector<char> DrawnAheadBytes(const std::unordered_set<std::uint64_t>& drawn, const std::string& driver) {
  std::string text = Hex(EffectTextId(driver), "driver ");
  for (const std::uint64_t h : drawn) text += Hex(h, "");
  return std::vector<char>(text.begin(), text.end());
}

namespace {

// The monotonic clock keeps the logged duration right when the wall clock is set meanwhile.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Cores the game's process may run on, less its own thread and one for the rasteriser's.
int SpareCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the affinity mask cannot be read, one core is assumed. 8 cores give 6, capped to 3; 4 give
  // 2; 2 give 0, raised to 1.
  const int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return std::clamp(cores - 2, 1, kMaxProcesses);
}

// Returns the process id, or 0 on failure. The three numbers follow the command, so a command of
// program and switch puts them at argv[2] to argv[4], where RunDrawAheadProcess looks.
int StartOne(const std::vector<std::string>& command, int journal, int share, int shares) {
  std::vector<std::string> args = command;
  args.push_back(std::to_string(::getpid()));
  args.push_back(std::to_string(share));
  args.push_back(std::to_string(shares));
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so they are taken after the last push_back and
  // args must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing of the game's descriptors but the journal: a run's reader of the game's output
  // never waits for these processes.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The copy loses the close-on-exec flag, so it outlives the exec. It has to come before the
  // closefrom, which closes the original descriptor.
  posix_spawn_file_actions_adddup2(&actions, journal, kJournalDescriptor);
  posix_spawn_file_actions_addclosefrom_np(&actions, kJournalDescriptor + 1);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, hence strerror on the result.
  const int failed = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    platform::LogLine("draw states: a process drawing ahead cannot be started (%s)", std::strerror(failed));
    return 0;
  }
  return static_cast<int>(pid);
}

}  // namespace

int DrawAheadProcesses::Start(const DrawStateList& journal, const std::string& driver) {
  // Processes of an earlier Start are killed, and their states stay unrecorded.
  End();
  drawing_.clear();
  if (g_command.empty() || journal.states.empty()) return 0;
  driver_ = driver;
  std::vector<char> file;
  // A missing or rejected file gives an empty set, so every state is left to draw.
  const std::unordered_set<std::uint64_t> drawn =
      ReadCacheFile(DrawnAheadPath(), &file) ? ReadDrawnAhead(file, driver) : std::unordered_set<std::uint64_t>{};
  DrawStateList left;
  for (const DrawStateWords& state : journal.states) {
    const std::uint64_t hash = DrawStateWordsHash{}(state);
    if (drawn.count(hash)) continue;
    drawing_.push_back(hash);
    left.states.push_back(state);
    // Only the texts that the remaining states name go along; DecodeDrawStates rejects a state
    // whose effect has no text.
    const std::uint64_t effect = DrawStateEffect(state);
    if (auto text = journal.effects.find(effect); effect && text != journal.effects.end()) left.effects.insert(*text);
  }
  if (left.states.empty()) return 0;
  const std::vector<char> bytes = EncodeDrawStates(driver, left);
  // The journal goes to the processes in memory of its own, as their descriptor 3.
  int fd = ::memfd_create("draw-states", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (fd == kJournalDescriptor) {
    // A descriptor put on itself would keep its close-on-exec flag.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kJournalDescriptor + 1);
    ::close(fd);
    if ((fd = moved) < 0) return 0;
  }
  failed_ = !WriteAll(fd, bytes.data(), bytes.size());
  // No more processes than states: 2 states with 3 spare cores start shares 0 and 1 of 2.
  const int shares = std::min(SpareCores(), static_cast<int>(left.states.size()));
  // The first failed start ends the loop. Processes already running go on, but failed_ keeps Poll
  // from recording states whose share nobody drew.
  for (int share = 0; share < shares && !failed_; ++share) {
    const int pid = StartOne(g_command, fd, share, shares);
    if (pid)
      running_.push_back(pid);
    else
      failed_ = true;
  }
  ::close(fd);
  start_ = Now();
  return static_cast<int>(running_.size());
}

bool DrawAheadProcesses::Poll() {
  if (running_.empty()) return false;
  for (auto it = running_.begin(); it != running_.end();) {
    int s = 0;
    // WNOHANG makes this return 0 at once for a process still running. An error counts as ended
    // without drawing.
    const pid_t r = ::waitpid(static_cast<pid_t>(*it), &s, WNOHANG);
    if (r == 0) {
      ++it;
      continue;
    }
    const bool drawn = r > 0 && WIFEXITED(s) && WEXITSTATUS(s) == 0;
    if (!drawn)
      platform::LogLine("draw states: process %d drawing ahead ended (%s %d)", *it,
                        r > 0 && WIFEXITED(s) ? "status" : "signal", r > 0 && WIFEXITED(s) ? WEXITSTATUS(s) : WTERMSIG(s));
    failed_ = failed_ || !drawn;
    it = running_.erase(it);
  }
  // Only the call that reaps the last process gets past here, so the log line and the file are
  // written once for each Start.
  if (!running_.empty()) return true;
  platform::LogLine("draw states: drawn ahead in %.1f s%s", Now() - start_, failed_ ? ", not all" : "");
  if (!failed_) {
    std::vector<char> file;
    // Read again instead of kept from Start, so hashes written in the meantime are not lost.
    std::unordered_set<std::uint64_t> drawn =
        ReadCacheFile(DrawnAheadPath(), &file) ? ReadDrawnAhead(file, driver_) : std::unordered_set<std::uint64_t>{};
    drawn.insert(drawing_.begin(), drawing_.end());
    const std::string path = DrawnAheadPath();
    const std::size_t slash = path.rfind('/');
    if (!WriteCacheFileAtomically(path.substr(0, slash + 1), path.substr(slash + 1), DrawnAheadBytes(drawn, driver_)))
      platform::LogLine("draw states: %s cannot be written", path.c_str());
  }
  return false;
}

// Records nothing, and waits for each killed process so that no zombie stays. drawing_ is kept, so
// StateCount holds until the next Start.
void DrawAheadProcesses::End() {
  for (const int pid : running_) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    int s = 0;
    while (::waitpid(static_cast<pid_t>(pid), &s, 0) < 0 && errno == EINTR) {
    }
  }
  running_.clear();
}

// Returns 2 for a wrong start or an unreadable journal, 1 when video or device fails or states are
// left undrawn. Poll treats both as not drawn.
int RunDrawAheadProcess(int argc, char** argv) {
  // The process ends with the game that started it.
  const long parent = argc > 4 ? std::strtol(argv[2], nullptr, 10) : 0;
  const long share = argc > 4 ? std::strtol(argv[3], nullptr, 10) : -1;
  const long shares = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 0;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent check follows prctl on purpose: had the game ended before that call, no death
  // signal would come, but the parent id would already differ.
  if (parent <= 0 || ::getppid() != static_cast<pid_t>(parent) || shares < 1 || shares > kMaxProcesses || share < 0 ||
      share >= shares) {
    std::fprintf(stderr, "vostrel: %s is started by the game itself\n", argv[1]);
    return 2;
  }
  ::setpriority(PRIO_PROCESS, 0, kNiceness);
  std::vector<char> journal;
  const bool read = ReadJournal(kJournalDescriptor, &journal);
  ::close(kJournalDescriptor);
  if (!read) return 2;
  SetDrawEveryStateAhead(journal, static_cast<int>(share), static_cast<int>(shares));
  if (!platform::InitVideo()) return 1;
  HWND window = platform::CreateNativeWindow("draw ahead", 64, 64, DefWindowProcA, true);
  IDirect3D9* d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = params.BackBufferHeight = 64;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window;
  params.Windowed = TRUE;
  // Presents do not wait for the display's refresh, so the loop below runs as fast as it can draw.
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* device = nullptr;
  if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                       &device))) {
    if (d3d) d3d->Release();
    platform::ShutdownVideo();
    return 1;
  }
  // A journal that cannot be read (logged by the device) draws nothing: no state counts as drawn.
  const DrawStateWarmer& warmer = GpuAccess::Backend(device)->warmer;
  const bool read_any = warmer.Journal().LoadedCount() > 0;
  for (int frame = 0; read_any && frame < kMaxFrames && !warmer.AllDrawnAhead(); ++frame)
    device->Present(nullptr, nullptr, nullptr, nullptr);
  // Taken before the release, since the warmer is reached through the device. Running out of
  // frames gives false, and so exit status 1.
  const bool done = read_any && warmer.AllDrawnAhead();
  // The driver writes the last of its cache as the device and the video end.
  device->Release();
  d3d->Release();
  platform::ShutdownVideo();
  return done ? 0 : 1;
}

}  // namespace platform::gpu
