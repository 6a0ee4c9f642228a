// What the game server's login answered: its reply as (key, value) pairs in reply order,
// searched by key without regard to case, and whether the login succeeded. The login
// worker writes them while the main thread reads: both go through a lock.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

using LoginParamList = std::vector<std::pair<std::string, std::string>>;

// The login replaces the list (and starts every search over).
void SetLoginParams(LoginParamList params);

// A key starts a search from the beginning; null continues after the entry found before.
// Null at the end of the list, and for further null calls. The text stays valid until the
// next call (a copy the calling thread owns).
const char* GetLoginParam(const char* key);

// Set by the login when the server answers with result code 100.
extern std::atomic<int> LoggedIn;

// "ConnectNetwork" is on and the login succeeded.
bool IsOnlineLoggedIn();
