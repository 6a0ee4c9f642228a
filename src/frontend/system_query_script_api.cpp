#include "frontend/system_query_script_api.h"

#include <string>

#include "core/log.h"
#include "core/login_params.h"
#include "core/settings.h"
#include "frontend/online/text_encoders.h"
#include "frontend/title/staff_roll.h"
#include "platform/cp932.h"
#include "script/script_binding.h"
#include "script/script_vars.h"

namespace {

using S = const char*;

// Texts handed to Lua are at most this long.
constexpr std::size_t kReplyLimit = 4095;

bool BeginStaffroll(S name, bool black) { return BeginStaffRoll(name, black); }

// This build's type is "release".
bool CheckTypeName(S text) { return Cp932CompareNoCase(text ? text : "", "release") == 0; }

bool IsLogin() { return IsOnlineLoggedIn(); }

std::string RequestGameServer(S path, S) {
  // Without network permission or a login nothing is sent.
  if (g_Settings.ConnectNetwork == 0 || !IsOnlineLoggedIn()) return std::string();
  LogPrint("RequestGameServer(%s): no server client in this build", path ? path : "");
  return std::string();
}

std::string EncodeBase64(S text, bool escape) {
  const std::string t = text ? text : "";
  std::string out = Base64Encode(t.data(), t.size(), escape);
  if (out.size() > kReplyLimit) out.resize(kReplyLimit);
  return out;
}

std::string EncodeUrl(S text) { return UrlEncode(text, kReplyLimit); }

bool IsSkipBattle() { return GetScriptVar("CompleteFlag") != 0 && g_Settings.SkipBtlTrain != 0; }
bool IsSkipTrain() { return GetScriptVar("CompleteFlag") != 0 && g_Settings.SkipBtlTrain == 2; }

constexpr ScriptApiEntry kBodies[] = {
    Function<"_BeginStaffroll", &BeginStaffroll>(),
    Function<"CheckTypeName", &CheckTypeName>(),
    Function<"IsLogin", &IsLogin>(),
    Function<"_RequestGameServer", &RequestGameServer>(),
    Function<"_EncodeBase64", &EncodeBase64>(),
    Function<"_UrlEncode", &EncodeUrl>(),
    Function<"IsSkipBattle", &IsSkipBattle>(),
    Function<"IsSkipTrain", &IsSkipTrain>(),
};

}  // namespace

ScriptApiList SystemQueryBodies() { return kBodies; }
