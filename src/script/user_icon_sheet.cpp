/*
 * Resolves the icon sheet's path and hands it to the default font, and gives the sheet's name back
 * through a ring of strings. The name is copied under the font lock, which also guards the ring's
 * index.
 */
#include "script/user_icon_sheet.h"

#include <array>
#include <mutex>
#include <string>

#include "core/files/resource_path.h"
#include "graphics/d3d_font.h"

namespace {

std::array<std::string, 16> g_ring;
// Starts at 15, so the first call steps to (15 + 1) % 16 and fills slot 0.
std::size_t g_last = g_ring.size() - 1;

bool IsRelative(const char* path) {
  return path[0] != '\\' && path[0] != '/' && !(path[0] && path[1] == ':');
}

}  // namespace

int LoadUserIconSheet(const char* path, int columns, int rows, int iconSize) {
  if (!path || !*path) {
    D3D_ClearDefaultFontIcons();
    return 0;
  }
  const std::string resolved = IsRelative(path) ? std::string(GetResourcePath(22, path)) : std::string(path);
  return D3D_SetDefaultFontIcons(resolved.c_str(), columns, rows, iconSize) ? 1 : 0;
}

const char* GetUserIconPath() {
  std::lock_guard lock(D3D_FontLock());
  int columns = 0, rows = 0, size = 0;
  const char* name = D3D_GetDefaultFontIcons(&columns, &rows, &size);
  if (!name || !*name) return "";
  g_last = (g_last + 1) % g_ring.size();
  g_ring[g_last] = name;
  return g_ring[g_last].c_str();
}
