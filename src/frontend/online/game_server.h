// Requests to the game's information server: the common query that names the product and
// the build, the GET and upload requests, the reply format, and the endpoint names scripts may
// ask for. The server's base address is the setting "GameServer" (an https address ending in
// "/"; no request is made without one); "GameServerCA" may name a PEM file of certificates
// trusted for it in place of the system's. Every request carries the stored login's token in
// an Authorization header, never in the address.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "core/login_params.h"
#include "frontend/online/http_client.h"

constexpr const char* kProductName = "Vostrel";
constexpr std::size_t kServerReplyMax = 4096;
constexpr std::size_t kUploadReplyMax = 4095;
constexpr int kMaxReplyPairs = 128;
constexpr int kServerSuccess = 100;

struct GameServer {
  std::string base;    // with its trailing '/'
  std::string host;    // empty when the base is not a usable https address
  std::string caFile;
};
// A server whose address and certificates are the settings of these names; `fallback` is the
// address when its setting is empty.
GameServer ReadServerSettings(const char* baseSetting, const char* caSetting, const char* fallback);
GameServer ReadGameServer();

// The policy of requests to a server: its host only, and the reply cap.
platform::HttpsPolicy GameServerPolicy(const GameServer& server, std::size_t maxReply);

// "product=Vostrel&type=release&major=M&minor=N&revision=R" from the program's version.
std::string BuildServerQuery();

// base + "Vostrel/" + path (just the base without a path), then '?' or '&', the query, and
// "&" + extra when extra is not empty.
std::string GameServerUrl(const GameServer& server, const char* path, const char* extra);

// A reply: a decimal code and a message on the first line, then up to 128 "key=value"
// lines. Without a first token the code is -1. Parsing is re-entrant.
struct ServerReply {
  int code = -1;
  std::string message;
  LoginParamList pairs;
};
ServerReply ParseServerReply(std::string_view text);

// The user's token for the server, as an Authorization header of the client.
void AddLoginToken(const std::string& name, const GameServer& server, HttpClient& client);

// Whether the network may be used and a login is stored ("ConnectNetwork" on, an account).
bool MayAskGameServer();

// GET of GameServerUrl with the login's token; the reply (at most 4096 bytes) in *reply.
// False, with nothing sent, unless MayAskGameServer and the server is set; false on any
// failure of the request (logged as "Connect failed(status) : why").
bool RequestGameServer(const char* path, const char* extra, std::string* reply);
// POST of the form to the upload page ("../ss_upload.php" under the product), reply at most
// 4095 bytes.
bool UploadToGameServer(const HttpForm& form, std::string* reply);

// A GET of the game server on a worker thread, so that no frame waits for the server. The
// settings, the token and the address are read when it is made (on the caller's thread);
// Finish, on the caller's thread once Done, logs a failure as RequestGameServer does and gives
// the reply. Destroying a request that is still running cancels its transfer and joins it.
class GameServerRequest {
 public:
  // Null, with nothing sent, when RequestGameServer would send nothing.
  static std::unique_ptr<GameServerRequest> Start(const char* path, const char* extra);
  ~GameServerRequest();
  GameServerRequest(const GameServerRequest&) = delete;
  GameServerRequest& operator=(const GameServerRequest&) = delete;

  bool Done() const { return done_.load(std::memory_order_acquire); }
  // The reply (empty on failure); call once Done.
  std::string Finish();

 private:
  GameServerRequest(HttpClient client, std::string url);

  HttpClient client_;
  std::string url_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  bool sent_ = false;
  std::thread worker_;
};

// The endpoint names scripts may request (a fixed list); `extra` must be printable ASCII
// without spaces or '#'. The reply text, or empty when refused or failed.
bool IsScriptEndpoint(std::string_view path);
// Whether a script's request passes those checks (a refusal is logged).
bool CheckScriptRequest(const char* path, const char* extra);
std::string ScriptRequestGameServer(const char* path, const char* extra);
