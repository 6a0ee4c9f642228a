/*
 * Keeps one list, one search key and one cursor behind a single mutex, so a search continued with
 * null is shared by the whole process, not kept per thread.
 */
#include "core/login_params.h"

#include <mutex>

#include "core/settings.h"
#include "platform/cp932.h"

std::atomic<int> LoggedIn = 0;

namespace {

std::mutex g_lock;
LoginParamList g_params;
std::string g_searchKey;
std::size_t g_cursor = 0;  // where the next search looks first

}  // namespace

void SetLoginParams(LoginParamList params) {
  std::lock_guard lock(g_lock);
  g_params = std::move(params);
  g_searchKey.clear();
  // Parks the cursor at the end, so a null call before any new key returns null.
  g_cursor = g_params.size();
}

const char* GetLoginParam(const char* key) {
  thread_local std::string found;
  std::lock_guard lock(g_lock);
  if (key) {
    g_searchKey = key;
    g_cursor = 0;
  }
  while (g_cursor < g_params.size()) {
    const auto& entry = g_params[g_cursor++];
    if (Cp932CompareNoCase(entry.first, g_searchKey) == 0) {
      found = entry.second;
      return found.c_str();
    }
  }
  return nullptr;
}

bool IsOnlineLoggedIn() { return g_Settings.ConnectNetwork != 0 && LoggedIn != 0; }
