// What the scenario's flow asks of the parts of the player that come later (read-page
// records, scenario items, snapshots, the toplevel menus). Each answers as the player does
// while that part holds nothing: no item, every page unread.
#pragma once

// Toplevel menus (the system menus of the front end); the save and load menus, opened on the
// player's behalf through the opener the front end installs (nothing before that).
void OpenSaveLoadMenu(bool save);
void SetSaveLoadMenuOpener(void (*opener)(bool save));
bool IsToplevelMenuOpen();
// The pointer mode of key-driven cursors (the pointer follows the mouse again).
void ClearPointerMode();
// The title gallery: marks a picture or scene as seen and saves the gallery flags (false when
// no entry lists it, or before the front end installs its marker).
bool MarkGallerySeen(const char* name);
using GallerySeenMarker = bool (*)(const char* name, bool write);
void SetGallerySeenMarker(GallerySeenMarker marker);
// The town's menu windows, released by a scenario reset before every text-list menu is deleted
// (the windows hold their menus); nothing before the town installs its releaser.
void ReleaseTownMenusOnReset();
void SetTownMenuReleaser(void (*releaser)());
