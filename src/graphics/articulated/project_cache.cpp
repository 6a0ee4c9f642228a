/*
 * Hands out shared projects, loading one when no live copy is cached. GetProject looks up a weak
 * entry by cache key; on a miss it reads the file, has Prepare index cells, attach textures and
 * link packs, then stores a weak reference. Both maps and the purge count sit behind one lock,
 * which is held for the whole load, so a second thread asking for a project waits until the first
 * load ends.
 */
#include "graphics/articulated/project_cache.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/log.h"
#include "core/settings.h"
#include "graphics/articulated/cell_texture.h"
#include "graphics/articulated/project_files.h"
#include "graphics/articulated/project_links.h"
#include "graphics/articulated/project_paths.h"
#include "platform/cp932.h"
#include "platform/files/mbcs.h"

namespace articulated::shared {
namespace {

// Purging walks both caches, so it waits until the project cache has grown or shrunk by more
// than this many entries since the last purge.
constexpr std::ptrdiff_t kPurgeSlack = 15;

struct Caches {
  // Recursive because GetProject calls PurgeExpired, which takes the lock again on the same
  // thread.
  std::recursive_mutex lock;  // the project lock
  std::unordered_map<std::string, std::weak_ptr<const SsProject>> projects;
  std::unordered_map<std::string, std::weak_ptr<D3DTexture>> textures;
  std::size_t countAtLastPurge = 0;
};

Caches& TheCaches() {
  static Caches* caches = new Caches;  // outlives every model destroyed at exit
  return *caches;
}

std::shared_ptr<D3DTexture> LoadImage(const std::string& imageDirectory, const std::string& imagePath,
                                      UINT mipLevels) {
  const UINT levels = g_Settings.MipMap ? mipLevels : 1;
  const std::string fileName = imagePath.substr(platform::FileNameOffset932(imagePath));
  // Projects are often moved with their images beside them while "imagePath" still names the
  // authoring folder, so the image beside the project is tried first, without a log line.
  if (fileName.size() != imagePath.size()) {
    // For "tex\body.png" this tries "body.png" in the image directory before the full relative
    // path. A bare file name skips this step, since both paths would be the same.
    const std::string beside = CombinePath(imageDirectory, fileName);
    if (auto texture = LoadCellTexture(beside.c_str(), levels, true)) return texture;
  }
  return LoadCellTexture(CombinePath(imageDirectory, imagePath).c_str(), levels, false);
}

void AttachTexture(Caches& caches, SsCellMap& cellMap, const std::string& imageDirectory, UINT mipLevels,
                   const char* projectPath) {
  if (cellMap.imagePath.empty() || !IsUsableProjectName(cellMap.imagePath, projectPath)) return;
  const std::string full = Cp932ToLower(CombinePath(imageDirectory, cellMap.imagePath));
  // Keyed by the path the project asks for, even when LoadImage finds the image elsewhere. The mip
  // count is not in the key, so a live texture is reused whatever `mipLevels` says.
  std::weak_ptr<D3DTexture>& entry = caches.textures[CacheKeyOf(full)];
  cellMap.texture = entry.lock();
  if (!cellMap.texture) {
    cellMap.texture = LoadImage(imageDirectory, cellMap.imagePath, mipLevels);
    // After a failed load this stores an empty reference, so the next request for the image tries
    // again.
    entry = cellMap.texture;
  }
  CellTextureScale(cellMap.texture.get(), &cellMap.uPerPixel, &cellMap.vPerPixel);
}

void Prepare(Caches& caches, SsProject& project, const char* path, UINT mipLevels) {
  const std::string imageDirectory =
      Cp932ToLower(CombinePath(DirectoryOf(path), project.settings.imageBaseDirectory));
  for (const auto& cellMap : project.cellMaps) {
    IndexCells(*cellMap);
    AttachTexture(caches, *cellMap, imageDirectory, mipLevels, path);
  }
  LinkPacks(project);
}

}  // namespace

std::shared_ptr<const SsProject> GetProject(const char* canonicalPath, UINT mipLevels) {
  Caches& caches = TheCaches();
  std::lock_guard lock(caches.lock);
  const char* path = canonicalPath ? canonicalPath : "";
  // Adds an empty entry for a new key. A failed load leaves it empty, so the next request reads
  // the file again.
  std::weak_ptr<const SsProject>& entry = caches.projects[CacheKeyOf(path)];
  if (auto live = entry.lock()) return live;
  std::shared_ptr<SsProject> project = LoadProjectFile(path);
  if (!project) {
    LogPrint("%s: error: %s \"%s\"", "articulated::shared::GetProject", "Articulated project load error.", path);
    return {};
  }
  Prepare(caches, *project, path, mipLevels);
  entry = project;
  const std::size_t count = caches.projects.size();
  // Starting from 0, the 16th entry sets off the first purge; if 4 entries survive it, the next
  // comes at 20. The local `project` keeps the new entry from being erased here.
  if (std::abs(static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(caches.countAtLastPurge)) >
      kPurgeSlack) {
    PurgeExpired();
    caches.countAtLastPurge = caches.projects.size();
  }
  return project;
}

void PurgeExpired() {
  Caches& caches = TheCaches();
  std::lock_guard lock(caches.lock);
  std::erase_if(caches.projects, [](const auto& entry) { return entry.second.expired(); });
  std::erase_if(caches.textures, [](const auto& entry) { return entry.second.expired(); });
}

// Expired entries are counted too until a purge removes them.
std::size_t ProjectCacheEntries() {
  std::lock_guard lock(TheCaches().lock);
  return TheCaches().projects.size();
}

std::size_t TextureCacheEntries() {
  std::lock_guard lock(TheCaches().lock);
  return TheCaches().textures.size();
}

}  // namespace articulated::shared
