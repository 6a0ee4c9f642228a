/*
 * Builds the HTTPS requests to the configured game server, sends them and splits its text replies
 * into a code, a message and pairs. Blocking requests, uploads and the threaded GameServerRequest
 * take the same path: ServerToAsk decides whether a request may be made, GameServerPolicy sets the
 * limits, AddLoginToken adds the stored token and GameServerUrl forms the address. Requests from
 * scripts first pass CheckScriptRequest, which accepts a fixed list of endpoints.
 */
#include "frontend/online/game_server.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/log.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/version.h"
#include "frontend/online/account.h"
#include "platform/secure_wipe.h"

namespace {

// What scripts may ask the server for.
constexpr std::string_view kScriptEndpoints[] = {"info.txt", "notice.txt", "ranking.txt"};

std::string ReadSettingText(const char* name) {
  char buffer[1024] = {};
  DWORD count = 0;
  // Reading one byte less than the zeroed buffer holds leaves a terminating zero even when the
  // stored value has none.
  if (!ReadRegistryValue("main", name, buffer, sizeof buffer - 1, &count)) return {};
  return std::string(buffer);  // up to the stored terminating zero
}

bool PlainQueryText(std::string_view text) {
  // Spaces and control characters cannot stand in a URL, and '#' would start a fragment and cut
  // off the rest of the query. Bytes from 0x80 up fail one of the two comparisons whether char is
  // signed or not. '&' and '=' pass, so several pairs can be given.
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F && c != '#'; });
}

// Returns the line without its break and moves `*at` past the break, counting CR LF as one: for
// "a\r\nb" from 0 it returns "a" and leaves `*at` at 3. The result points into `text`.
std::string_view CutLine(std::string_view text, std::size_t* at) {
  const std::size_t from = *at;
  std::size_t end = text.find_first_of("\r\n", from);
  if (end == std::string_view::npos) end = text.size();
  *at = end;
  if (*at < text.size() && text[*at] == '\r') ++*at;
  if (*at < text.size() && text[*at] == '\n') ++*at;
  return text.substr(from, end - from);
}

}  // namespace

GameServer ReadServerSettings(const char* baseSetting, const char* caSetting, const char* fallback) {
  GameServer server;
  server.base = ReadSettingText(baseSetting);
  if (server.base.empty()) server.base = fallback;
  // GameServerUrl appends paths directly, so the base must end in a slash. An empty base stays
  // empty.
  if (!server.base.empty() && server.base.back() != '/') server.base += '/';
  server.host = platform::HttpsUrlHost(server.base);
  server.caFile = ReadSettingText(caSetting);
  return server;
}

GameServer ReadGameServer() { return ReadServerSettings("GameServer", "GameServerCA", ""); }

platform::HttpsPolicy GameServerPolicy(const GameServer& server, std::size_t maxReply) {
  platform::HttpsPolicy policy;
  policy.allowedHosts = {server.host};
  policy.caFile = server.caFile;
  policy.maxReplyBytes = maxReply;
  return policy;
}

std::string BuildServerQuery() {
  const VS_FIXEDFILEINFO* info = GetModuleVersionInfo();
  char text[160];
  // The major number is the high word and the minor the low word: 0x00020005 gives major=2 and
  // minor=5.
  std::snprintf(text, sizeof text, "product=%s&type=%s&major=%d&minor=%d&revision=%d", kProductName, "release",
                static_cast<int>(HIWORD(info->dwProductVersionMS)), static_cast<int>(LOWORD(info->dwProductVersionMS)),
                static_cast<int>(HIWORD(info->dwProductVersionLS)));
  return text;
}

std::string GameServerUrl(const GameServer& server, const char* path, const char* extra) {
  std::string url = server.base;
  if (path) url += std::string(kProductName) + "/" + path;
  // A base that already has a query is continued with '&'.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += BuildServerQuery();
  // Appended unchanged, so the caller must have URL-encoded it.
  if (extra && *extra) url += std::string("&") + extra;
  return url;
}

// For "0 OK\r\nrank=3" the code is 0, the message "OK" and the one pair "rank" and "3". Blank
// text, or text whose first line is empty, gives a default reply.
ServerReply ParseServerReply(std::string_view text) {
  ServerReply reply;
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return reply;
  std::string_view first = CutLine(text, &at);
  const std::size_t space = first.find(' ');
  const std::string token(first.substr(0, space));
  if (token.empty()) return reply;
  reply.code = std::atoi(token.c_str());
  if (space != std::string_view::npos) reply.message = first.substr(space + 1);
  while (at < text.size() && static_cast<int>(reply.pairs.size()) < kMaxReplyPairs) {
    const std::string_view line = CutLine(text, &at);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) break;  // no key can be cut
    // Only the first '=' separates, so "a=b=c" gives the key "a" and the value "b=c".
    reply.pairs.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return reply;
}

void AddLoginToken(const std::string& name, const GameServer& server, HttpClient& client) {
  std::string token = StoredLoginToken(name, server.host);
  // Without a token for this name and host the request still goes out, just without the header.
  if (!token.empty()) client.AddHeader("Authorization: Bearer " + token);
  platform::SecureWipe(token);
}

bool MayAskGameServer() { return g_Settings.ConnectNetwork != 0 && !g_UserAccount.empty(); }

namespace {

bool Finish(HttpClient& client, bool sent, std::string* reply) {
  if (!sent) {
    LogPrint("Connect failed(%ld) : %s", client.Status(), client.Error().c_str());
    return false;
  }
  *reply = client.Reply();
  return true;
}

// The server when a request may be made, else none.
std::optional<GameServer> ServerToAsk() {
  if (!MayAskGameServer()) return std::nullopt;
  GameServer server = ReadGameServer();
  if (server.host.empty()) return std::nullopt;
  return server;
}

}  // namespace

bool RequestGameServer(const char* path, const char* extra, std::string* reply) {
  // Cleared first, so a request that is refused or fails leaves an empty reply.
  reply->clear();
  const std::optional<GameServer> server = ServerToAsk();
  if (!server) return false;
  HttpClient client(GameServerPolicy(*server, kServerReplyMax));
  AddLoginToken(StoredLoginName(), *server, client);
  return Finish(client, client.Get(GameServerUrl(*server, path, extra)), reply);
}

std::unique_ptr<GameServerRequest> GameServerRequest::Start(const char* path, const char* extra) {
  const std::optional<GameServer> server = ServerToAsk();
  if (!server) return nullptr;
  platform::HttpsPolicy policy = GameServerPolicy(*server, kServerReplyMax);
  HttpClient client(std::move(policy));
  AddLoginToken(StoredLoginName(), *server, client);
  std::unique_ptr<GameServerRequest> request(new GameServerRequest(std::move(client), GameServerUrl(*server, path, extra)));
  // The thread holds the object's address, which stays the same when the unique_ptr is moved. It
  // starts only after the constructor has set up the client, the URL and the cancel flag.
  GameServerRequest* self = request.get();
  request->worker_ = std::thread([self] {
    self->sent_ = self->client_.Get(self->url_);
    // Stored last with release order: a thread that reads true with acquire order also sees
    // `sent_` and the client's reply.
    self->done_.store(true, std::memory_order_release);
  });
  return request;
}

GameServerRequest::GameServerRequest(HttpClient client, std::string url)
    : client_(std::move(client)), url_(std::move(url)) {
  // The client gets a pointer to this object's own flag, so the flag must stay in place while the
  // client is in use.
  client_.SetCancel(&cancel_);
}

GameServerRequest::~GameServerRequest() {
  // Set before the join so that the transfer can be told to stop. The join is needed because the
  // thread uses this object, and destroying a joinable std::thread ends the program.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

// Does not wait for the worker, so call it only once `done_` is set. A failed request is logged
// and gives an empty string.
std::string GameServerRequest::Finish() {
  std::string reply;
  ::Finish(client_, sent_, &reply);
  return reply;
}

bool UploadToGameServer(const HttpForm& form, std::string* reply) {
  reply->clear();
  const std::optional<GameServer> server = ServerToAsk();
  if (!server) return false;
  HttpClient client(GameServerPolicy(*server, kUploadReplyMax));
  AddLoginToken(StoredLoginName(), *server, client);
  // The ".." leads out of the product folder that GameServerUrl puts before the path, to a script
  // directly under the base.
  return Finish(client, client.PostForm(GameServerUrl(*server, "../ss_upload.php", nullptr), form), reply);
}

bool IsScriptEndpoint(std::string_view path) {
  // The whole path must match, so "info.txt?x=1" is refused.
  return std::find(std::begin(kScriptEndpoints), std::end(kScriptEndpoints), path) != std::end(kScriptEndpoints);
}

bool CheckScriptRequest(const char* path, const char* extra) {
  // The null test comes first because a string_view cannot be made from a null pointer.
  if (!path || !IsScriptEndpoint(path)) {
    LogPrint("%s: error: %s \"%s\"", "_RequestGameServer", "not a server endpoint", path ? path : "");
    return false;
  }
  if (extra && !PlainQueryText(extra)) {
    LogPrint("%s: error: %s \"%s\"", "_RequestGameServer", "the extra query is not URL-encoded", extra);
    return false;
  }
  return true;
}

std::string ScriptRequestGameServer(const char* path, const char* extra) {
  if (!CheckScriptRequest(path, extra)) return {};
  std::string reply;
  // The result can be ignored: on failure `reply` is empty, which is also what a refused request
  // returns.
  RequestGameServer(path, extra, &reply);
  return reply;
}
