#include "core/login_params.h"

#include "core/settings.h"
#include "platform/cp932.h"

int LoggedIn = 0;

namespace {

LoginParamList g_params;
std::string g_searchKey;
std::size_t g_cursor = 0;  // where the next search looks first

}  // namespace

void SetLoginParams(LoginParamList params) {
  g_params = std::move(params);
  g_searchKey.clear();
  g_cursor = g_params.size();
}

const char* GetLoginParam(const char* key) {
  if (key) {
    g_searchKey = key;
    g_cursor = 0;
  }
  while (g_cursor < g_params.size()) {
    const auto& entry = g_params[g_cursor++];
    if (Cp932CompareNoCase(entry.first, g_searchKey) == 0) return entry.second.c_str();
  }
  return nullptr;
}

bool IsOnlineLoggedIn() { return g_Settings.ConnectNetwork != 0 && LoggedIn != 0; }
