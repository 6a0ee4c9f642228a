#include "frontend/online/online_script_api.h"

#include <cstring>

#include "core/login_params.h"
#include "frontend/online/game_server.h"
#include "frontend/online/text_codec.h"
#include "script/script_binding.h"

namespace {

using S = const char*;

bool IsLogin() { return IsOnlineLoggedIn(); }
std::string RequestGameServerBody(S path, S extra) { return ScriptRequestGameServer(path, extra); }
std::string EncodeBase64(S text, bool escape) { return Base64Encode(text, std::strlen(text), escape); }
std::string UrlEncodeBody(S text) { return UrlEncode(text); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"IsLogin", &IsLogin>(),
    Function<"_RequestGameServer", &RequestGameServerBody>(),
    Function<"_EncodeBase64", &EncodeBase64>(),
    Function<"_UrlEncode", &UrlEncodeBody>(),
};

}  // namespace

ScriptApiList OnlineScriptBodies() { return kEntries; }
