/*
 * Keeps one started flag for the text engine and reads or changes it only under one mutex, so
 * concurrent calls cannot start or stop the engine twice. Initialize sets the flag only after the
 * engine reports success, so a failed start can be tried again, and Shutdown does nothing unless
 * the flag is set.
 */
#include "graphics/gdiplus.h"

#include <mutex>

#include "core/log.h"
#include "platform/text/text_engine.h"

namespace GDIPLUS {

namespace {

// A function-local static is built on first use, so the lock also works for callers that run
// during static initialisation.
std::mutex& GdiplusLock() {
  static std::mutex lock;
  return lock;
}

bool g_started = false;  // the start token

}  // namespace

bool Initialize() {
  std::lock_guard guard(GdiplusLock());
  if (g_started) return false;
  platform::text::Status status = platform::text::StartEngine();
  if (status != platform::text::Status::Ok) {
    LogPrint("%s: %s", "GDIPLUS::Initialize", GetStatusName(static_cast<int>(status)));
    return false;
  }
  g_started = true;
  return true;
}

void Shutdown() {
  std::lock_guard guard(GdiplusLock());
  if (!g_started) return;
  platform::text::StopEngine();
  g_started = false;
}

bool IsRunning() {
  std::lock_guard guard(GdiplusLock());
  return g_started;
}

const char* GetStatusName(int status) {
  static const char* const kNames[] = {
      "Ok", "Generic Error", "Invalid Parameter", "Out Of Memory", "Object Busy", "Insufficient Buffer",
      "Not Implemented", "Win32 Error", "Wrong State", "Aborted", "File Not Found", "Value Overflow",
      "Access Denied", "Unknown Image Format", "Font Family Not Found", "Font Style Not Found",
      "Not True Type Font", "Unsupported Gdiplus Version", "Gdiplus Not Initialized", "Property Not Found",
      "Property Not Supported", "Profile Not Found"};
  // The table has 22 names: 21 gives "Profile Not Found", while 22 and -1 stop here instead of
  // indexing outside it.
  if (status < 0 || status >= static_cast<int>(sizeof kNames / sizeof kNames[0])) return "Unknown Status";
  return kNames[status];
}

}  // namespace GDIPLUS
