#include "frontend/online/update_check.h"

#include "core/log.h"

bool CheckForUpdate(HWND) {
  LogPrint("update: no update check in this build");
  return false;
}

void DeleteDownloads() {}
