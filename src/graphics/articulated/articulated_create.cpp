// Creating a model instance on a shared project and finding animations by name.
#include <cstring>
#include <new>
#include <string>

#include "core/log.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/project_cache.h"
#include "graphics/articulated/project_paths.h"
#include "platform/cp932.h"

namespace articulated {

// Canonicalises the path before asking for the project, so GetProject receives the canonical form
// and not the caller's spelling. A null or empty path, a bad path, a failed allocation or a
// missing project each return an empty pointer.
std::shared_ptr<CArticulated> CArticulated::Create(const char* path, UINT mipLevels) {
  if (!path || !*path) {
    LogPrint("%s: error: %s", "articulated::CArticulated::Create", "path is null.");
    return {};
  }
  const std::string canonical = CanonicalPath(path);
  if (canonical.empty()) {
    LogPrint("%s: error: %s \"%s\"", "articulated::CArticulated::Create", "bad path.", path);
    return {};
  }
  // The private constructor rules out make_shared, and nothrow turns a failed allocation into the
  // null tested below. Ownership by shared_ptr is required: the blend hook calls shared_from_this
  // and the clock uses weak_from_this.
  std::shared_ptr<CArticulated> model(new (std::nothrow) CArticulated);
  if (!model) {
    LogPrint("%s: error: %s \"%s\"", "articulated::CArticulated::Create", "bad alloc.", path);
    return {};
  }
  // A model without a project is dropped here, so the lookups below use project_ unchecked.
  if (!model->AttachProject(canonical.c_str(), mipLevels)) return {};
  for (const auto& pack : model->project_->packs) {
    if (pack->animeList.empty()) continue;
    model->pack_ = pack.get();
    model->animation_ = &pack->animeList.front();
    // Only the choice is stored now; length, frame and part states wait until Update passes it to
    // SetAnimation. An explicit SetAnimation before that clears the flag, so the default does not
    // replace the caller's choice.
    model->restartPending_ = true;
    model->looping_ = true;  // the first Update starts the default animation looping
    break;
  }
  return model;
}

CArticulated::~CArticulated() = default;

bool CArticulated::AttachProject(const char* canonicalPath, UINT mipLevels) {
  project_ = shared::GetProject(canonicalPath, mipLevels);
  return project_ != nullptr;
}

// An unknown pack gives two nulls, while a known pack with an unknown animation gives the pack and
// a null; SetAnimation refuses both. Names are lowercased before the lookup, and a null name is
// searched as an empty one.
AnimationPair CArticulated::FindAnimation(const char* packName, const char* animationName) const {
  const auto pack = project_->packIndex.find(Cp932ToLower(packName ? packName : ""));
  if (pack == project_->packIndex.end()) return {nullptr, nullptr};
  const auto& animations = pack->second->animationIndex;
  const auto animation = animations.find(Cp932ToLower(animationName ? animationName : ""));
  return {pack->second, animation == animations.end() ? nullptr : animation->second};
}

AnimationPair CArticulated::ResolveAnimation(const char* name) const {
  if (!name) return {nullptr, nullptr};
  // Splits at the first colon, so "a:b:c" means pack "a" and animation "b:c". A qualified name
  // that fails does not fall back to the other packs.
  if (const char* colon = std::strchr(name, ':'))
    return FindAnimation(std::string(name, colon).c_str(), colon + 1);
  const std::string lower = Cp932ToLower(name);
  // A pack with several animations, or none, does not match here, and its name is then tried as an
  // animation name.
  if (const auto pack = project_->packIndex.find(lower);
      pack != project_->packIndex.end() && pack->second->animeList.size() == 1)
    return {pack->second, &pack->second->animeList.front()};
  if (pack_) {
    if (const auto it = pack_->animationIndex.find(lower); it != pack_->animationIndex.end()) return {pack_, it->second};
  }
  for (const auto& pack : project_->packs) {
    if (pack.get() == pack_) continue;
    if (const auto it = pack->animationIndex.find(lower); it != pack->animationIndex.end()) return {pack.get(), it->second};
  }
  return {nullptr, nullptr};
}

}  // namespace articulated
