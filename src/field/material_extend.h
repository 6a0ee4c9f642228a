// Material extension files: the keyword file beside a field model ("<model>.txt") that gives
// each subset, named by material or texture, its draw group and layer, depth and culling
// states, see-through, water, reflection, bump, normal and second-layer maps, scrolling,
// animation, shadow and lighting switches. `CXFileExtend` reads it into entries of
// `SXFileMaterialExtend`; the field model copies the entry of each subset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "field/text_loader.h"
#include "platform/gpu/d3dx_math.h"

class D3DTexture;

// One counted reference to a texture: copies add a reference, destruction drops one.
class FieldTextureRef {
 public:
  FieldTextureRef() = default;
  // Takes over a reference the caller already holds (null allowed).
  explicit FieldTextureRef(D3DTexture* adopted) : texture_(adopted) {}
  FieldTextureRef(const FieldTextureRef& other);
  FieldTextureRef(FieldTextureRef&& other) noexcept : texture_(other.texture_) { other.texture_ = nullptr; }
  FieldTextureRef& operator=(FieldTextureRef other) noexcept {
    std::swap(texture_, other.texture_);
    return *this;
  }
  ~FieldTextureRef();

  D3DTexture* get() const { return texture_; }
  // Drops the held reference and adopts another one.
  void reset(D3DTexture* adopted = nullptr);

 private:
  D3DTexture* texture_ = nullptr;
};

// "Not set": the renderer's own state stays.
constexpr std::int32_t kMaterialStateUnset = 0x7FFFFFFF;

// The settings every subset material carries.
struct SCommonMaterialExtend {
  std::int32_t zEnable = kMaterialStateUnset;  // 1 on, 0 off, 2 "usew"
  std::int32_t zWrite = kMaterialStateUnset;   // 1 on, 0 off, 2 "only"
  std::int32_t cullMode = kMaterialStateUnset;  // 1 none, 2 cw, 3 ccw, 12 cw_ccw, 13 ccw_cw
  float zBias = 0.0f;                           // 0..16
  std::string bumpMapName;
  std::int32_t bumpLevel = 255;
  std::string normalMapName;
  float normalMapValue = 0.0f;
  std::string multiName;  // second texture layer
  float multiU = 1.0f, multiV = 1.0f;
  std::int32_t scrollMode = 0;  // 0..2
  float scroll[3] = {0.0f, 0.0f, 0.0f};
  // The see-through block: the subset's bounds and material alpha (filled when the model
  // loads), the lowest alpha it fades to and its present alpha.
  D3DXVECTOR3 boundsMin{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 boundsMax{0.0f, 0.0f, 0.0f};
  float materialAlpha = 1.0f;
  float minAlpha = 0.4f;
  float currentAlpha = 1.0f;
  // One texture per frame ("@anime" sets the count; the model loader fills them).
  std::vector<FieldTextureRef> animeFrames;
  float animeInterval = 0.0f;
  float water1 = 0.06f, water2 = 0.02f;
};

// The renderer's per-subset material derives from this interface first.
struct _SMaterialExtend {
  virtual ~_SMaterialExtend() = default;
};

// Flag bits of an entry; the flags also serve as the pass mask of the renderer.
enum : std::uint32_t {
  kMaterialPlain = 0x1,
  kMaterialPocket = 0x2,
  kMaterialClip = 0x4,
  kMaterialTrans = 0x8,
  kMaterialWater = 0x10,
  kMaterialReflect = 0x20,
  kMaterialMulti = 0x40,
  kMaterialBump = 0x80,
  kMaterialNormalMap = 0x100,
  kMaterialReflectCaster = 0x200,
  kMaterialNotReflectCaster = 0x400,
  kMaterialCaster = 0x1000,
  kMaterialReceiver = 0x2000,
  kMaterialEffectOnly = 0x4000,
  kMaterialNormalLight = 0x8000,
  kMaterialFogDisable = 0x10000,
  kMaterialTrace1 = 0x20000,
  kMaterialTrace2 = 0x40000,
  kMaterialTrace3 = 0x80000,
  kMaterialLightDisable = 0x100000,
  kMaterialWater2 = 0x4000000,
};
constexpr std::uint32_t kMaterialDefaultFlags = kMaterialPlain | kMaterialCaster | kMaterialReceiver;

// Entry kinds.
constexpr std::int32_t kExtendTexture = 1;   // "@texture"
constexpr std::int32_t kExtendMaterial = 2;  // "@material"

struct SXFileMaterialExtend : SCommonMaterialExtend {
  std::int32_t kind = 0;
  std::string name;  // texture file name or material name
  std::int32_t drawGroup = 1;  // 0..14, "copy"
  std::int32_t layer = 0;      // 0..15
  std::uint32_t flags = kMaterialDefaultFlags;
};

class CXFileExtend : public CTextLoader {
 public:
  CXFileExtend();
  CXFileExtend(const CXFileExtend&) = default;
  CXFileExtend& operator=(const CXFileExtend&) = default;
  ~CXFileExtend() override;

  bool Parse(const char* firstToken) override;

  // The first entry of that kind whose name equals `name` ignoring case; null when none.
  const SXFileMaterialExtend* Find(std::int32_t kind, const char* name) const;
  SXFileMaterialExtend* Find(std::int32_t kind, const char* name);
  // A subset's entry: by material name first, then by the texture's file name without its
  // folder (texture may be null or empty); null when neither has one.
  const SXFileMaterialExtend* FindSubset(const char* materialName, const char* texturePath) const;

  std::vector<SXFileMaterialExtend> entries;
};

// Blend words and their draw groups ("none" 0 ... "sub" 14); -1 for other words.
std::int32_t MaterialBlendNumber(const char* word);

// The reader of the extension file beside the model (its extension replaced by "txt"), or
// null when there is none. A failed parse still gives the reader with the entries read
// before the error. The caller owns it.
CXFileExtend* LoadXFileExtend(const char* modelPath);

// The drive and folder of fileA followed by the base name and extension of fileB.
void MakeSiblingPath(char* out, std::size_t outSize, const char* fileA, const char* fileB);
std::string MakeSiblingPath(const char* fileA, const char* fileB);

// True when the device's depth buffer has a stencil (D15S1, D24S8, D24X4S4); without it the
// model loader clears the pocket and clip bits.
bool HasStencilBuffer();
