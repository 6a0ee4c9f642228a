// Textures loaded from picture files on first use, shared by path, and the table of mip
// levels per picture file. A failed load stays failed and is not tried again.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/value/basic_string.h"
#include "platform/gpu/d3d9_device.h"

class D3DTexture;

namespace velmora::graphic {

class texture_t {
 public:
  virtual ~texture_t() = default;
  // True when the texture is loaded.
  virtual bool load() = 0;
};

class file_texture_t : public texture_t {
 public:
  enum : std::int32_t { kFailed = -1, kNotTried = 0, kLoaded = 1 };

  file_texture_t(basic_string_t<char> path, std::int32_t mip_levels);
  ~file_texture_t() override;
  file_texture_t(const file_texture_t&) = delete;
  file_texture_t& operator=(const file_texture_t&) = delete;

  // Creates the texture once (with the file's mip levels when "MipMap" is on); two threads
  // asking at once load it once.
  bool load() override;

  const basic_string_t<char>& path() const { return path_; }
  std::int32_t state() const { return state_; }
  D3DTexture* handle() const { return handle_; }
  IDirect3DTexture9* base_texture() const { return base_; }
  // The allocated texture size and the picture's size in it (0 until loaded).
  UINT texture_width() const;
  UINT texture_height() const;
  UINT image_width() const;
  UINT image_height() const;

 private:
  basic_string_t<char> path_;
  std::int32_t state_ = kNotTried;
  D3DTexture* handle_ = nullptr;
  IDirect3DTexture9* base_ = nullptr;
  std::int32_t mip_levels_;
  std::mutex mutex_;
};

// The shared file texture of a picture path (as long as someone holds it), with the mip
// levels of the table; a bare file name is a picture of resource kind 22.
std::shared_ptr<file_texture_t> get_file_texture(const char* name);
// Asks the picture loader to decode the picture of get_file_texture(name) on a worker ahead
// of its load; false when it is loaded already or the loader refuses it. The load itself
// reports a missing or damaged picture, as it always has.
bool request_file_texture(const char* name);
// Asks for the picture of `texture` again as its last holder is about to let it go, for a
// screen that shows it again later: the next load, made after the texture is gone, takes
// the decoded copy. False while someone else holds the texture or when it did not load.
bool request_file_texture_again(const std::shared_ptr<file_texture_t>& texture);
// The count of textures the sharing table knows (live or not yet swept); tests.
std::size_t file_texture_table_size();

// Mip levels per picture file; letter case does not matter.
void set_texture_mip_levels(const char* name, std::int32_t levels);
// 1 for a file without an entry.
std::int32_t get_texture_mip_levels(const char* name);
void clear_texture_mip_levels();

// The table key of a name: bare names become kind-22 paths, then lower-cased.
basic_string_t<char> texture_table_key(const char* name);

}  // namespace velmora::graphic
