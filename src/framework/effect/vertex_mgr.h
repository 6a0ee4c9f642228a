// The quad batcher of an effect layer: an effect of the global table that owns the quads of
// its layer, advances them in the update pass and draws them in the layer's draw pass in as
// few indexed draws as changes of texture, depth test and vertex format allow (at most 256
// quads per draw). It exists from the first quad of its layer until its last quad ends.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "framework/effect/effect.h"

class CBillboard;
class D3DTexture;

// Pointer slots that are reused: Add takes the most recently freed slot, AddLowest the
// smallest free one.
class CSlotList {
 public:
  int Add(CBillboard* pointer);
  int AddLowest(CBillboard* pointer);
  void Release(int slot, CBillboard* value);
  int Append(CBillboard* pointer);
  int Count() const { return static_cast<int>(slots_.size()); }
  CBillboard* At(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  std::size_t FreeCount() const { return free_.size(); }

 private:
  std::list<int> free_;
  std::vector<CBillboard*> slots_;
};

constexpr int kVertexMgrLayers = 16;
constexpr int kBatchQuads = 256;
constexpr int kBatchVertices = kBatchQuads * 4;

class CVertexMgr : public CEffect {
 public:
  explicit CVertexMgr(int layer);
  ~CVertexMgr() override;
  bool Update(double step) override;
  bool Draw() override;

  // The batcher of a layer (null while the layer has none or outside 0..15).
  static CVertexMgr* Of(int layer);
  // Draw calls made by all batchers since the start (tests and measurements).
  static std::uint64_t DrawCalls();

  CSlotList quads;
  int batchLayer = 0;

 private:
  friend class CBillboard;
  bool AnyLeft() const;
  void Flush();
  void EndQuad(int slot, CBillboard* quad);

  DWORD batchFormat_ = 0;
  int batchStride_ = 32;
  bool batchDepth_ = true;
  D3DTexture* batchTexture_ = nullptr;
};
