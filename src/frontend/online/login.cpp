#include "frontend/online/login.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/log.h"
#include "core/login_params.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/online/account.h"
#include "frontend/online/game_server.h"
#include "platform/secure_wipe.h"

namespace {

constexpr const char* kLoginPath = "../login.html";

enum class Outcome { kNone, kAnswered, kFailed };

struct LoginState {
  std::mutex lock;
  std::condition_variable ended;
  std::thread thread;
  bool running = false;
  std::atomic<bool> cancel{false};
  // The worker's result for a page, taken on the main thread.
  Outcome outcome = Outcome::kNone;
  int code = -1;
  std::string message;
  // How the last login that ended went, whoever started it.
  Outcome last = Outcome::kNone;
};

// Never destroyed: a worker still running at exit (shut-down stops it) must not meet a
// destroyed state or a joinable thread's destructor.
LoginState& State() {
  static auto* state = new LoginState;
  return *state;
}

bool PlainToken(const std::string& token) {
  return !token.empty() && token.size() <= 1024 &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// What the worker needs, taken on the main thread when it starts: the worker reads no
// setting and no stored login of its own.
struct LoginJob {
  HWND page = nullptr;
  bool mayAsk = false;
  GameServer server;
  std::string name;
  std::string password;
};

// One login request; the reply text, or nothing on failure.
std::optional<std::string> AskLogin(LoginJob& job, const std::atomic<bool>& cancel) {
  const GameServer& server = job.server;
  std::string& password = job.password;
  if (!job.mayAsk || server.host.empty()) return std::nullopt;
  platform::HttpsPolicy policy = GameServerPolicy(server, kServerReplyMax);
  policy.cancel = &cancel;
  HttpClient client(policy);
  bool sent;
  if (!password.empty()) {
    HttpForm form;
    form.fields = {{"username", job.name}, {"password", password}};
    platform::SecureWipe(password);
    sent = client.PostForm(GameServerUrl(server, kLoginPath, nullptr), form);
    platform::SecureWipe(form.fields[1].second);
  } else {
    AddLoginToken(job.name, server, client);
    sent = client.Get(GameServerUrl(server, kLoginPath, nullptr));
  }
  if (!sent) {
    LogPrint("Connect failed(%ld) : %s", client.Status(), client.Error().c_str());
    return std::nullopt;
  }
  return client.Reply();
}

void LoginWorker(LoginJob job) {
  LoginState& s = State();
  const HWND page = job.page;
  const bool withPassword = !job.password.empty();
  const std::optional<std::string> text = AskLogin(job, s.cancel);
  Outcome outcome = Outcome::kFailed;
  ServerReply reply;
  if (text) {
    outcome = Outcome::kAnswered;
    reply = ParseServerReply(*text);
    // The token proves the login from now on; it is kept in the secret store and never
    // reaches the login parameters that scripts read.
    auto token = std::find_if(reply.pairs.begin(), reply.pairs.end(),
                              [](const auto& pair) { return pair.first == "token"; });
    if (token != reply.pairs.end()) {
      if (reply.code == kServerSuccess && withPassword && PlainToken(token->second))
        StoreLoginToken(job.name, job.server.host, token->second);
      platform::SecureWipe(token->second);
      reply.pairs.erase(token);
    }
    SetLoginParams(reply.pairs);
    if (reply.code == kServerSuccess) LoggedIn = 1;
  }
  if (page) {
    {
      std::lock_guard lock(s.lock);
      s.outcome = outcome;
      s.code = reply.code;
      s.message = reply.message;
    }
    // Told before the worker counts as ended, so whoever waited for it finds the message.
    PostMessageA(page, WM_APP_LOGIN_DONE, 0, 0);
  }
  {
    std::lock_guard lock(s.lock);
    s.last = outcome;
    s.running = false;
  }
  s.ended.notify_all();
}

}  // namespace

bool StartLogin(HWND page, std::string password) {
  LoginState& s = State();
  std::unique_lock lock(s.lock);
  if (s.running) {
    platform::SecureWipe(password);
    return false;
  }
  if (s.thread.joinable()) s.thread.join();  // ended: it only leaves its function
  s.running = true;
  s.cancel = false;
  s.outcome = Outcome::kNone;
  s.last = Outcome::kNone;
  LoginJob job{page, MayAskGameServer(), ReadGameServer(), StoredLoginName(), std::move(password)};
  s.thread = std::thread(LoginWorker, std::move(job));
  return true;
}

bool LoginRunning() {
  LoginState& s = State();
  std::lock_guard lock(s.lock);
  return s.running;
}

bool WaitForLogin(int milliseconds) {
  LoginState& s = State();
  std::unique_lock lock(s.lock);
  return s.ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !s.running; });
}

void StopLogin() {
  LoginState& s = State();
  s.cancel = true;
  std::thread thread;
  {
    std::lock_guard lock(s.lock);
    thread = std::move(s.thread);
  }
  if (thread.joinable()) thread.join();
}

std::optional<LoginNotice> TakeLoginNotice() {
  LoginState& s = State();
  std::lock_guard lock(s.lock);
  const Outcome outcome = std::exchange(s.outcome, Outcome::kNone);
  if (outcome == Outcome::kNone) return std::nullopt;
  if (outcome == Outcome::kFailed)
    return LoginNotice{Sjis("サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\n"
                            "しばらく間を空けてから試してみてください。"),
                       Sjis("エラー")};
  return LoginNotice{s.message, s.code == kServerSuccess ? Sjis("ログインに成功しました") : Sjis("エラー")};
}

bool LoginAtStart(std::string password, bool* attempted) {
  if (attempted) *attempted = false;
  // A login still running (the network page's test) gets a second to end; one that goes on
  // is left to itself and the game starts without a login. Once it has ended the start logs
  // in itself, below.
  if (LoginRunning() && !WaitForLogin(1000)) {
    platform::SecureWipe(password);
    return LoggedIn != 0;
  }
  if (!MayAskGameServer()) {
    platform::SecureWipe(password);
    return false;
  }
  // Without a server to ask there is no login to fail: the start says so once in the log and
  // asks the player nothing (the news page already tells that the server is out of reach).
  if (ReadGameServer().host.empty()) {
    platform::SecureWipe(password);
    LogPrint("login: no https \"GameServer\" is set; the game starts without a login");
    return false;
  }
  if (!StartLogin(nullptr, std::move(password))) return false;
  if (attempted) *attempted = true;
  WaitForLogin(5000);
  return LoggedIn != 0;
}

bool LastLoginReachedServer() {
  LoginState& s = State();
  std::lock_guard lock(s.lock);
  return s.last == Outcome::kAnswered;
}

NetworkPage FillNetworkPage() {
  NetworkPage page;
  page.connectNetwork = g_Settings.ConnectNetwork != 0;
  page.autoUpdate = g_Settings.AutoUpdate != 0;
  page.controlsEnabled = page.connectNetwork;
  page.userName = StoredLoginName();
  page.buttonText = LoginRunning() ? Sjis("ログイン中です…") : Sjis("ログインテスト");
  return page;
}
