// The start-up dialog, shown before the game window: the news tab and the display and
// network tab. Its start button is usable once the archives are indexed; pressing it warns
// when no resolution can be shown and logs the player in (asking when that fails). Escape or
// the close box cancel the start.
#pragma once

#include <memory>
#include <string>

#include "platform/dialogs/dialog_page.h"

// With a player (`interactive`) shows the dialog: true when the game starts, false when the
// player cancelled (or an update is being installed). Without one nobody could answer: it
// waits for the archives, loads the display settings and logs in with the stored login.
// `archivesReady` stands in for ArchivesReady (tests).
bool RunStartupDialog(bool interactive, bool (*archivesReady)() = nullptr);

// The page of a tab: 0 the news page, 1 the display and network page; null for others.
std::unique_ptr<platform::DialogPageProc> CreateStartupPage(int tab);

// The login before the game starts (see LoginAtStart). `ask`: a failed login asks the player
// whether to start anyway (a box above `owner`, the start-up dialog); false when the answer is
// No. Without `ask` the game starts.
bool LoginBeforeStart(bool ask, std::string password = {}, HWND owner = nullptr);

// The key-customisation button: starts the key customisation program beside the game's
// (vostrel-padconfig); when it cannot start, tells the player so. The dialog's tick notices
// its end, after which the game reads the key and pad tables afresh.
void StartKeyCustomisation();
