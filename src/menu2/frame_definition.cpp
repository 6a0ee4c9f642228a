/*
 * Loads the menu frame's measurements and keeps one copy for its callers. FrameDefinition reads
 * the file on first use and marks it read whatever the result, so a missing file or one of the
 * wrong size leaves zeros that stay until ForgetFrameDefinition.
 */
#include "menu2/frame_definition.h"

#include <cstring>
#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "platform/local_memory.h"

namespace menu2 {

void ReadFrameDefinition(SFrameDefinition* out, bool logSizeError) {
  std::memset(out, 0, sizeof(*out));
  const std::string path = GetResourcePath(10, "mainFrame");  // the lookups share their buffer
  if (path.empty()) return;
  DWORD size = 0;
  void* data = LoadWholeFile(path.c_str(), &size);
  if (!data) return;
  if (size == sizeof(*out)) {
    // Little-endian on disk as in memory.
    std::memcpy(out, data, sizeof(*out));
  } else if (logSizeError) {
    LogPrint("error: mainFrame size error. %d != %d \"%s\"", static_cast<int>(sizeof(*out)), static_cast<int>(size),
             path.c_str());
  }
  // The loaded buffer is owned here and has to be freed whether or not its size was right.
  LocalFree(data);
}

namespace {
SFrameDefinition g_definition;
bool g_read = false;
}  // namespace

const SFrameDefinition& FrameDefinition() {
  if (!g_read) {
    ReadFrameDefinition(&g_definition, true);
    g_read = true;
  }
  return g_definition;
}

// The old values stay in place until the next FrameDefinition call, which refills the same object,
// so references handed out earlier then show the new values.
void ForgetFrameDefinition() { g_read = false; }

}  // namespace menu2
