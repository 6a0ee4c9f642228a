// The player's stored login. The settings value "UserAccount" keeps only the user name (a ZF
// block of "username=" and the URL-encoded name); the password is never stored. What proves
// the login is the token the server issued at the last login with a password, kept in the
// keyring or the private secret file (platform/net/secret_store.h) under the name and the
// server's host.
#pragma once

#include <string>

// The user name of the stored login, or empty.
std::string StoredLoginName();
// Replaces the stored login by this name (the token of another name no longer applies; it is
// dropped) and clears the logged-in flag. An empty name clears the login.
bool StoreLoginName(const std::string& name);
// Empties the stored login, deletes "UserAccount" and drops the token.
void ClearStoredLogin();

// The token of that user at that server host, or empty; storing replaces it. (The login
// worker passes the name it was started with: it never reads the stored login itself.)
std::string StoredLoginToken(const std::string& name, const std::string& host);
bool StoreLoginToken(const std::string& name, const std::string& host, const std::string& token);
