// What the game server's login answered: its reply as (key, value) pairs in reply order,
// searched by key without regard to case, and whether the login succeeded.
#pragma once

#include <string>
#include <utility>
#include <vector>

using LoginParamList = std::vector<std::pair<std::string, std::string>>;

// The login replaces the list (and starts every search over).
void SetLoginParams(LoginParamList params);

// A key starts a search from the beginning; null continues after the entry found before.
// Null at the end of the list, and for further null calls.
const char* GetLoginParam(const char* key);

// Set by the login when the server answers with result code 100.
extern int LoggedIn;

// "ConnectNetwork" is on and the login succeeded.
bool IsOnlineLoggedIn();
