// The evaluated pose of an articulated model: per part, the state kept between frames and the
// key values of one evaluation, with the four vertices the drawing code places and draws.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "graphics/articulated/key_values.h"
#include "graphics/articulated/pose_math.h"
#include "graphics/articulated/ss_records.h"

namespace articulated {

class CArticulated;
class CDrawContext;

// The blend of a part. 0 leaves the device's blend states as they are; 5 is a draw context's
// "nothing set yet".
enum Blend : int { Blend_NoChange = 0, Blend_Mix = 1, Blend_Add = 2, Blend_Sub = 3, Blend_Mul = 4, Blend_Unset = 5 };
enum ChangeBlend_Timing : int { ChangeBlend_Before = 0, ChangeBlend_After = 1 };

// One pre-transformed vertex as the device takes it (position, rhw, ARGB diffuse, uv): 28 bytes.
struct SDrawVertex {
  float x = 0, y = 0, z = 0, rhw = 1.0f;
  std::uint32_t diffuse = 0xFFFFFFFF;
  float u = 0, v = 0;
};
static_assert(sizeof(SDrawVertex) == 28);

// Key values of one part in one evaluation, reset to these defaults each time.
struct SKeyValues {
  float posX = 0, posY = 0, posZ = 0;
  float rotX = 0, rotY = 0, rotZ = 0;  // radians
  float scaleX = 1, scaleY = 1;
  float opacity = 1;
  float priority = 0;
  bool flipH = false, flipV = false;
  bool hidden = true;
  std::optional<SColorBlend> colorBlend;
  std::optional<SVertexOffsets> vertexOffsets;
  float pivotX = 0, pivotY = 0;
  float sizeX = std::numeric_limits<float>::quiet_NaN();  // unset until a SIZX key
  float sizeY = std::numeric_limits<float>::quiet_NaN();
  bool imageFlipH = false, imageFlipV = false;
  D3DXMATRIX local;
};

struct SPartState {
  const SsPart* part = nullptr;
  int parent = -1;  // index of the parent's state, -1 for none
  const SsPartAnime* partAnime = nullptr;
  const SsCellMap* cellMap = nullptr;
  const SsCell* cell = nullptr;
  const SsKeyframe* lastCellKey = nullptr;
  SKeyValues* values = nullptr;  // valid only during an evaluation
  const float* inheritRates = nullptr;
  int index = 0;
  Blend blend = Blend_NoChange;
  float opacity = 1;
  std::optional<SColorBlend> colorBlend;
  D3DXMATRIX vertexMatrix;
  D3DXVECTOR3 modelVertices[4];       // left-top, right-top, left-bottom, right-bottom
  SDrawVertex drawVertices[4];  // the same corners, placed on the screen
};

// The placement that puts a model on the screen (see placement.cpp).
struct STransform {
  D3DXMATRIX matrix;
  float screenX = 0, screenY = 0, screenZ = 0;
  float worldX = 0, worldY = 0, worldZ = 0;
  float depthOffset = 0;  // world units toward the camera
  float scaleX = 1, scaleY = 1;
  float referenceSizeX = 1, referenceSizeY = 1;
  float rotation = 0;  // about the screen's z axis, radians
  bool mirrorX = false, mirrorY = false;
  bool positionChanged = false;
  bool matrixDirty = true;

  // Scale, screen rotation, mirrors and screen translation; the model's vertices then need placing.
  void UpdateMatrix(CArticulated& model);
  // The screen translation and scale from the world position under the context's camera.
  void UpdateScreenPlacement(const CDrawContext& context);
};

}  // namespace articulated
