#include "scenario/scenario_neighbours.h"

#include "core/pointer_hint.h"
#include "core/process.h"

namespace {
void (*g_saveLoadMenuOpener)(bool) = nullptr;
}  // namespace

void OpenSaveLoadMenu(bool save) {
  if (g_saveLoadMenuOpener) g_saveLoadMenuOpener(save);
}
void SetSaveLoadMenuOpener(void (*opener)(bool save)) { g_saveLoadMenuOpener = opener; }

// The system menus run as the "SystemMenu" process while any is open.
bool IsToplevelMenuOpen() { return FindProcess("SystemMenu") != nullptr; }

// The mouse moves the pointer again: a key-driven cursor of a menu or a click selection ends.
void ClearPointerMode() { g_pointerMode = 0; }

namespace {
GallerySeenMarker g_gallerySeenMarker = nullptr;
}  // namespace

void SetGallerySeenMarker(GallerySeenMarker marker) { g_gallerySeenMarker = marker; }

bool MarkGallerySeen(const char* name) { return g_gallerySeenMarker && g_gallerySeenMarker(name, true); }

namespace {
void (*g_townMenuReleaser)() = nullptr;
}  // namespace

void ReleaseTownMenusOnReset() {
  if (g_townMenuReleaser) g_townMenuReleaser();
}
void SetTownMenuReleaser(void (*releaser)()) { g_townMenuReleaser = releaser; }
