/*
 * Shares one texture object per picture path and loads it on demand. A name is turned into a
 * lower-case key, the key finds a live object or makes one, and the object reads its picture when
 * load is first called. The sharing table holds weak pointers, so it never keeps a texture alive.
 * The request functions only queue decoding with the picture loader and decline when a later load
 * would not use the result.
 */
#include "framework/graphic/file_texture.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/files/resource_path.h"
#include "core/settings.h"
#include "graphics/d3d_image_cache.h"
#include "graphics/d3d_texture.h"
#include "graphics/picture_loader.h"
#include "platform/gpu/d3dx_texture.h"

namespace velmora::graphic {

namespace {

using table_t = std::unordered_map<basic_string_t<char>, std::int32_t, basic_string_t<char>::hasher>;

table_t& mip_table() {
  static table_t table = [] {
    table_t t(8);
    t.max_load_factor(1.0f);
    return t;
  }();
  return table;
}

std::mutex& texture_table_lock() {
  static std::mutex m;
  return m;
}

std::unordered_map<basic_string_t<char>, std::weak_ptr<file_texture_t>, basic_string_t<char>::hasher>&
texture_table() {
  static std::unordered_map<basic_string_t<char>, std::weak_ptr<file_texture_t>, basic_string_t<char>::hasher> t;
  return t;
}

}  // namespace

// The same key serves both tables, so "A/B.png" and "a/b.png" meet in one entry. Slash styles are
// not unified: "a\b.png" is a separate key. A null name gives an empty key.
basic_string_t<char> texture_table_key(const char* name) {
  if (!name) name = "";
  basic_string_t<char> key;
  if (*name && !std::strchr(name, '\\') && !std::strchr(name, '/'))
    key = GetResourcePath(22, name);
  else
    key = name;
  key.make_lower();
  return key;
}

file_texture_t::file_texture_t(basic_string_t<char> path, std::int32_t mip_levels)
    : path_(std::move(path)), mip_levels_(mip_levels) {}

file_texture_t::~file_texture_t() {
  if (base_) base_->Release();
  if (handle_) handle_->Release();
}

// The mutex is held through the whole load, so a second caller waits and then gets the stored
// result from the state check.
bool file_texture_t::load() {
  std::lock_guard lock(mutex_);
  if (state_ != kNotTried) return state_ == kLoaded;
  const UINT previous = g_textureMipLevels;
  // The mip count travels in a global, put back right after the call. With MipMap on, 4 stays 4
  // and 0 becomes 1; with it off the count is 1.
  g_textureMipLevels = g_Settings.MipMap ? static_cast<UINT>(std::max(mip_levels_, 1)) : 1;
  D3DTexture* texture = nullptr;
  HRESULT hr = D3D_LoadTexture(path_.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0);
  g_textureMipLevels = previous;
  if (FAILED(hr) || !texture) {
    state_ = kFailed;
    return false;
  }
  handle_ = texture;
  base_ = texture->texture;
  if (!base_) {
    // handle_ is already set here, so the destructor still releases it although the load counts as
    // failed.
    state_ = kFailed;
    return false;
  }
  // base_ gets a reference of its own, matching its separate Release in the destructor.
  base_->AddRef();
  state_ = kLoaded;
  return true;
}

UINT file_texture_t::texture_width() const { return handle_ ? handle_->textureWidth : 0; }
UINT file_texture_t::texture_height() const { return handle_ ? handle_->textureHeight : 0; }
UINT file_texture_t::image_width() const { return handle_ ? handle_->imageWidth : 0; }
UINT file_texture_t::image_height() const { return handle_ ? handle_->imageHeight : 0; }

std::shared_ptr<file_texture_t> get_file_texture(const char* name) {
  if (!name || !*name) return nullptr;
  basic_string_t<char> key = texture_table_key(name);
  // Held from the lookup to the insertion, so two threads asking for one path get the same object.
  // No picture is loaded under this lock.
  std::lock_guard lock(texture_table_lock());
  auto& table = texture_table();
  if (auto it = table.find(key); it != table.end())
    if (auto live = it->second.lock()) return live;
  // Dead entries are swept only on a miss, which keeps the table from growing with every path ever
  // used.
  std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
  // The mip count is fixed at creation; changing the table later does not affect a texture that is
  // still alive.
  auto texture = std::make_shared<file_texture_t>(key, get_texture_mip_levels(name));
  table[key] = texture;
  return texture;
}

namespace {

bool ask_picture_loader(const basic_string_t<char>& path) {
  PictureRequest request;
  request.path = path.c_str();
  // A divisor of 0 is raised to 1.
  request.divisor = std::max(1u, g_textureSizeDivisor);
  request.filter = D3DX_FILTER_NONE;  // as file_texture_t::load loads it
  return GamePictureLoader().Request(std::move(request));
}

}  // namespace

bool request_file_texture(const char* name) {
  if (!name || !*name || g_imageCacheOn) return false;
  basic_string_t<char> key = texture_table_key(name);
  {
    // The scope ends the lock before the cache search and the loader call. A failed texture also
    // counts as tried, so it is not requested again.
    std::lock_guard lock(texture_table_lock());
    auto& table = texture_table();
    if (auto it = table.find(key); it != table.end())
      if (auto live = it->second.lock(); live && live->state() != file_texture_t::kNotTried) return false;
  }
  // A texture of the picture that is still alive is shared by the load, which then takes
  // nothing from the loader.
  if (D3D_FindTexture(key.c_str(), 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE)) return false;
  return ask_picture_loader(key);
}

bool request_file_texture_again(const std::shared_ptr<file_texture_t>& texture) {
  // A count of 1 means the caller's pointer is the sole owner; the sharing table's weak pointer
  // does not add to it.
  if (!texture || g_imageCacheOn || texture.use_count() != 1 || texture->state() != file_texture_t::kLoaded)
    return false;
  // Another holder of the device texture would be shared by the next load instead.
  const D3DTexture* handle = texture->handle();
  if (!handle || handle->refCount != 1) return false;
  return ask_picture_loader(texture->path());
}

std::size_t file_texture_table_size() {
  std::lock_guard lock(texture_table_lock());
  return texture_table().size();
}

void set_texture_mip_levels(const char* name, std::int32_t levels) { mip_table()[texture_table_key(name)] = levels; }

// Uses find rather than operator[], so asking about an unlisted file adds no entry.
std::int32_t get_texture_mip_levels(const char* name) {
  const auto& table = mip_table();
  auto it = table.find(texture_table_key(name));
  return it == table.end() ? 1 : it->second;
}

void clear_texture_mip_levels() { mip_table().clear(); }

}  // namespace velmora::graphic
