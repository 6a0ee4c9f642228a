#include "frontend/online/online_script_api.h"

#include <cstring>

#include "core/login_params.h"
#include "frontend/online/game_server.h"
#include "core/log.h"
#include "frontend/online/text_codec.h"
#include "script/engine_wait.h"
#include "script/script_binding.h"

namespace {

using S = const char*;

bool IsLogin() { return IsOnlineLoggedIn(); }
// The label that asks waits frame after frame while a worker talks to the server; the game
// goes on drawing and reading input meanwhile. The request starts at the first look, once the
// label has really yielded (inside pcall it cannot, and then nothing is sent).
class ServerReplyWait : public EngineWait {
 public:
  ServerReplyWait(const char* path, const char* extra) : path_(path), extra_(extra) {}
  bool Done() override {
    if (!started_) {
      started_ = true;
      request_ = GameServerRequest::Start(path_.c_str(), extra_.c_str());
    }
    return !request_ || request_->Done();
  }
  int PushResults(lua_State* to) override {
    if (request_) reply_ = request_->Finish();
    lua_pushlstring(to, reply_.data(), reply_.size());
    return 1;
  }

 private:
  std::string path_, extra_;
  bool started_ = false;
  std::unique_ptr<GameServerRequest> request_;
  std::string reply_;
};

int RequestGameServerLua(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  const char* extra = luaL_optstring(L, 2, "");
  if (!CheckScriptRequest(path, extra) || !MayAskGameServer()) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (!CanWaitForEngine(L)) {
    // A hook the engine calls directly cannot wait across frames, and the frames must not
    // wait for the server.
    LogPrint("%s: error: %s \"%s\"", "_RequestGameServer", "asked outside a scenario label; nothing is sent", path);
    lua_pushliteral(L, "");
    return 1;
  }
  return WaitForEngine(L, RequestGameServerLua, std::make_unique<ServerReplyWait>(path, extra));
}
std::string EncodeBase64(S text, bool escape) { return Base64Encode(text, std::strlen(text), escape); }
std::string UrlEncodeBody(S text) { return UrlEncode(text); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"IsLogin", &IsLogin>(),
    ScriptApiEntry::MakeFunction("_RequestGameServer", &RequestGameServerLua),
    Function<"_EncodeBase64", &EncodeBase64>(),
    Function<"_UrlEncode", &UrlEncodeBody>(),
};

}  // namespace

ScriptApiList OnlineScriptBodies() { return kEntries; }
