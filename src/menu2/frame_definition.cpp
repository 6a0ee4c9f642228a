#include "menu2/frame_definition.h"

#include <cstring>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "platform/local_memory.h"

namespace menu2 {

void ReadFrameDefinition(SFrameDefinition* out, bool logSizeError) {
  std::memset(out, 0, sizeof(*out));
  const char* path = GetResourcePath(10, "mainFrame");
  if (!*path) return;
  DWORD size = 0;
  void* data = LoadWholeFile(path, &size);
  if (!data) return;
  if (size == sizeof(*out)) {
    // Little-endian on disk as in memory.
    std::memcpy(out, data, sizeof(*out));
  } else if (logSizeError) {
    LogPrint("error: mainFrame size error. %d != %d", static_cast<int>(sizeof(*out)), static_cast<int>(size));
  }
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

void ForgetFrameDefinition() { g_read = false; }

}  // namespace menu2
