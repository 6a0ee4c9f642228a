// The process-wide caches of loaded projects and their cell-map textures: every model made from
// the same project file shares one project, and projects naming the same image share one
// texture. Entries hold weak references; a project lives as long as a model holds it, and the
// next request after the last model is gone loads it again.
#pragma once

#include <cstddef>
#include <memory>

#include "graphics/articulated/ss_records.h"
#include "platform/win_types.h"

namespace articulated::shared {

// The project of a canonical path (see articulated::CanonicalPath), loaded and prepared on first
// request; `mipLevels` applies to the textures this call loads. Empty when the project cannot be
// loaded (logged).
std::shared_ptr<const SsProject> GetProject(const char* canonicalPath, UINT mipLevels);

// Erases every entry of both caches whose project or texture is gone.
void PurgeExpired();

// Entry counts, for tests and diagnostics.
std::size_t ProjectCacheEntries();
std::size_t TextureCacheEntries();

}  // namespace articulated::shared
