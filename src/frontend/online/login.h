// The login worker and what the network page shows of the login. The worker runs on its own
// thread: with a password the player typed it posts the name and password once, in the body
// of a POST, and keeps the token the server answers; without one it logs in with the stored
// token. It writes the login parameters and the logged-in flag through their lock and never
// touches a window: with a page it posts WM_APP_LOGIN_DONE to it, and the page, on the main
// thread, takes the notice to show (a page that is gone by then gets nothing).
#pragma once

#include <optional>
#include <string>

#include "frontend/online/game_server.h"
#include "platform/messages.h"

constexpr UINT WM_APP_LOGIN_DONE = WM_APP + 0x112;

// Test button of the network page.
constexpr int kLoginButton = 1091;

// Starts the worker (`page` null: no page to tell). The password is wiped once sent. False
// when a login is already running.
bool StartLogin(HWND page, std::string password = {});
bool LoginRunning();
// Waits at most that long for a running worker; true when none runs any more.
bool WaitForLogin(int milliseconds);
// Ends a running worker at once (its request is cancelled) and joins it: at shut-down.
void StopLogin();

// What the page shows when the worker has told it: the message box's text and caption (CP932).
struct LoginNotice {
  std::string text;
  std::string caption;
};
std::optional<LoginNotice> TakeLoginNotice();

// The login at the start of the game. A login still running (the network page's test) gets
// 1000 ms to end; when it goes on, the game starts without a login. Otherwise (none ran, or
// it ended) with the network allowed and a login stored the worker logs in (with the
// password the player just typed, else with the stored token), waited for at most 5000 ms.
// Without an https "GameServer" nothing is attempted. True when the player is logged in
// afterwards; *attempted says whether this call started a login.
bool LoginAtStart(std::string password = {}, bool* attempted = nullptr);
// Whether the last login that ended had the server's answer (false: it could not reach the
// server, or none was set, or it is still running).
bool LastLoginReachedServer();

// What the network page shows: the settings' checks, whether its other controls are enabled,
// the stored user name (the password edit is always empty: no password is ever stored) and
// the test button's text.
struct NetworkPage {
  bool connectNetwork = false;
  bool autoUpdate = false;
  bool controlsEnabled = false;
  std::string userName;
  std::string buttonText;
};
NetworkPage FillNetworkPage();
