// Evaluating a model's pose at its current frame: key values, cells, matrices, vertices and the
// draw list in draw order.
#include <algorithm>
#include <cmath>

#include "graphics/articulated/articulated.h"
#include "graphics/articulated/key_frames.h"
#include "graphics/articulated/key_values_pool.h"

namespace articulated {
namespace {

// The negative sign also reverses the direction of rotation: a key of 90 becomes about -1.571.
constexpr float kDegreesToRadians = -0.017453292f;

// An unusable key value leaves the field at its default.
void SetFloat(const KeyPair& keys, float& field, float factor = 1) {
  if (const auto v = EvalFloat(*keys.left, keys.rate, keys.right)) field = *v * factor;
}

void SetBool(const KeyPair& keys, bool& field) {
  if (const auto v = EvalBool(*keys.left, keys.rate, keys.right)) field = *v;
}

const SsCell* FindCell(const SsCellMap* cellMap, const std::string& name) {
  if (!cellMap) return nullptr;
  const auto it = cellMap->cellIndex.find(name);
  return it == cellMap->cellIndex.end() ? nullptr : it->second;
}

// The chosen cell persists between frames, and the key's address is remembered so that an
// unchanged key costs no lookup. The part's current cell map is searched first, then the pack's
// maps in order. If the name is found nowhere, the previous cell stays.
void SelectCell(SPartState& state, const SsAnimePack& pack, const SsKeyframe& key) {
  if (&key == state.lastCellKey) return;
  state.lastCellKey = &key;
  const std::string& name = CellNameOf(key.value);
  if (state.cell && state.cell->name == name) return;
  if (const SsCell* cell = FindCell(state.cellMap, name)) {
    state.cell = cell;
    return;
  }
  for (const SsCellMap* cellMap : pack.resolvedCellMaps) {
    if (const SsCell* cell = FindCell(cellMap, name)) {
      state.cell = cell;
      // The map must change along with the cell, since UpdatePose takes the texture scale from it.
      state.cellMap = cellMap;
      return;
    }
  }
}

Blend BlendOf(SsBlendType type) {
  switch (type) {
    case SsBlendType::mix: return Blend_Mix;
    case SsBlendType::mul: return Blend_Mul;
    case SsBlendType::add: return Blend_Add;
    case SsBlendType::sub: return Blend_Sub;
    default: return Blend_NoChange;
  }
}

D3DXMATRIX Translate(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, 0);
  return m;
}

// NaN priorities (from broken keys) sort as 0 so the order stays a strict weak ordering.
float SortKey(float priority) { return std::isnan(priority) ? 0.0f : priority; }

}  // namespace

// Expects state.values to point at an entry holding its defaults, because attributes without keys
// write nothing.
void CArticulated::EvaluateAttributes(SPartState& state) {
  SKeyValues& v = *state.values;
  for (const SsAttribute& attribute : state.partAnime->attributes) {
    if (attribute.kind < 0) continue;
    const std::optional<KeyPair> keys = FindKeys(attribute, frame_);
    if (!keys) continue;
    switch (attribute.kind) {
      case kCELL: SelectCell(state, *pack_, *keys->left); break;
      case kPOSX: SetFloat(*keys, v.posX); break;
      case kPOSY: SetFloat(*keys, v.posY, -1); break;
      case kPOSZ: SetFloat(*keys, v.posZ); break;
      case kROTX: SetFloat(*keys, v.rotX, kDegreesToRadians); break;
      case kROTY: SetFloat(*keys, v.rotY, kDegreesToRadians); break;
      case kROTZ: SetFloat(*keys, v.rotZ, kDegreesToRadians); break;
      case kSCLX: SetFloat(*keys, v.scaleX); break;
      case kSCLY: SetFloat(*keys, v.scaleY); break;
      case kALPH: SetFloat(*keys, v.opacity); break;
      case kPRIO: SetFloat(*keys, v.priority); break;
      case kFLPH: SetBool(*keys, v.flipH); break;
      case kFLPV: SetBool(*keys, v.flipV); break;
      // The default is hidden, so a part without a usable HIDE key is not drawn unless it inherits
      // a visible flag from its parent.
      case kHIDE: SetBool(*keys, v.hidden); break;
      case kVCOL: v.colorBlend = EvalColorBlend(*keys->left, keys->rate, keys->right); break;
      case kVERT: v.vertexOffsets = EvalVertexOffsets(*keys->left, keys->rate, keys->right); break;
      case kPVTX: SetFloat(*keys, v.pivotX); break;
      case kPVTY: SetFloat(*keys, v.pivotY); break;
      case kSIZX: SetFloat(*keys, v.sizeX); break;
      case kSIZY: SetFloat(*keys, v.sizeY); break;
      case kIFLH: SetBool(*keys, v.imageFlipH); break;
      case kIFLV: SetBool(*keys, v.imageFlipV); break;
      default: break;
    }
  }
}

// Evaluates the parts in one pass over states_, which BuildPartStates orders parents first. A
// child can therefore read its parent's finished matrix, opacity and inheritance rates.
void CArticulated::UpdatePose(const SsAnimePack* pack, const SsAnimation* animation) {
  poseDirty_ = false;
  drawList_.clear();
  transformPending_ = !states_.empty();
  if (states_.empty() || !pack || !animation) return;
  std::vector<SKeyValues> values = TakeKeyValues(states_.size());
  // These pointers lead into a local array, so they are cleared before it goes back to the pool.
  for (SPartState& state : states_) state.values = &values[state.index];

  for (SPartState& state : states_) {
    SPartState* parent = state.parent >= 0 ? &states_[state.parent] : nullptr;
    const SsPart& part = *state.part;
    // A part that does not use its own rates shares its parent's pointer, which may itself come
    // from further up the chain.
    state.inheritRates = !parent || part.inheritType == SsInheritType::self ? part.inheritRates.data()
                                                                            : parent->inheritRates;
    EvaluateAttributes(state);
    SKeyValues& v = *state.values;

    // A size key wins over the cell's size; with neither, the part has size 0.
    const float w = !std::isnan(v.sizeX) ? v.sizeX : state.cell ? state.cell->sizeX : 0;
    const float h = !std::isnan(v.sizeY) ? v.sizeY : state.cell ? state.cell->sizeY : 0;

    D3DXMATRIX scaling, rotation, translation;
    D3DXMatrixScaling(&scaling, v.scaleX, v.scaleY, 1);
    D3DXMatrixRotationYawPitchRoll(&rotation, v.rotY, v.rotX, v.rotZ);
    D3DXMatrixTranslation(&translation, v.posX, v.posY, v.posZ);
    v.local = scaling * rotation * translation;
    // The parent's matrix already contains its own ancestors, so one multiplication covers the
    // whole chain.
    if (parent) v.local *= parent->values->local;

    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // Shifting the centre to the origin and back keeps the flipped image in its rectangle: at
    // width 10, x 0 goes to -5, 5 and finally 10.
    if (v.imageFlipH) m = m * Translate(-w / 2, 0) * MirrorX() * Translate(w / 2, 0);
    if (v.imageFlipV) m = m * Translate(0, -h / 2) * MirrorY() * Translate(0, h / 2);
    const float px = state.cell ? state.cell->pivotX : 0, py = state.cell ? state.cell->pivotY : 0;
    // Moves the pivot to the origin. With width 100 and zero pivots the shift is -50, which
    // centres the image; a pivot of 0.5 in x puts the right edge there, and 0.5 in y the top edge.
    // The part flips that follow therefore mirror about the pivot.
    m *= Translate(-w * (v.pivotX + px + 0.5f), -h * (0.5f - py - v.pivotY));
    if (v.flipH) m *= MirrorX();
    if (v.flipV) m *= MirrorY();
    state.vertexMatrix = m * v.local;

    state.blend = BlendOf(part.alphaBlendType);
    // A frame without a readable blend leaves the last one in place.
    if (v.colorBlend) state.colorBlend = v.colorBlend;
    // Opacity multiplies down the chain: 0.5 under a parent at 0.5 gives 0.25.
    state.opacity = parent ? v.opacity * parent->opacity : v.opacity;

    const bool hidden = parent && state.inheritRates[kHIDE] > 0.5f ? parent->values->hidden : v.hidden;
    // Skipping only now matters: children of an undrawn part still need its matrix and opacity.
    if (!part.show || !state.cellMap || hidden) continue;

    ApplyPartColor(state);
    SDrawVertex* d = state.drawVertices;
    if (const SsCell* cell = state.cell) {
      const float su = state.cellMap->uPerPixel, sv = state.cellMap->vPerPixel;
      // With uPerPixel at 1/256, a cell at 64 that is 32 wide spans u from 0.25 to 0.375.
      const float uL = su * cell->posX, uR = su * (cell->posX + cell->sizeX);
      const float vT = sv * cell->posY, vB = sv * (cell->posY + cell->sizeY);
      if (!cell->rotated) {
        d[0].u = uL, d[0].v = vT, d[1].u = uR, d[1].v = vT, d[2].u = uL, d[2].v = vB, d[3].u = uR, d[3].v = vB;
      } else {
        // The cell lies turned by a quarter in the texture, so the part's top edge runs up the
        // cell's left side, from bottom to top.
        d[0].u = uL, d[0].v = vB, d[1].u = uL, d[1].v = vT, d[2].u = uR, d[2].v = vB, d[3].u = uR, d[3].v = vT;
      }
    } else {
      for (int i = 0; i < 4; ++i) d[i].u = d[i].v = 0;
    }
    D3DXVECTOR3 corners[4] = {{0, 0, 0}, {w, 0, 0}, {0, h, 0}, {w, h, 0}};
    // Offsets are added before the matrix, so they scale, turn and mirror with the part.
    if (v.vertexOffsets)
      for (int i = 0; i < 4; ++i) corners[i].x += v.vertexOffsets->corners[i].x, corners[i].y += v.vertexOffsets->corners[i].y;
    D3DXVec3TransformCoordArray(state.modelVertices, sizeof(D3DXVECTOR3), corners, sizeof(D3DXVECTOR3),
                                &state.vertexMatrix, 4);
    // The list points into states_, so resizing that vector would leave it dangling.
    drawList_.push_back(&state);
  }

  if (drawList_.size() >= 2) {
    const SsSortMode mode = animation->settings.sortMode;
    if (mode == SsSortMode::z)
      for (SPartState* state : drawList_) {
        // Depth is taken at the image's left-top corner before vertex offsets, and replaces any
        // PRIO value for the sort.
        const D3DXVECTOR3 origin(0, 0, 0);
        D3DXVECTOR3 at;
        D3DXVec3TransformCoord(&at, &origin, &state->vertexMatrix);
        state->values->priority = at.z;
      }
    if (mode == SsSortMode::prio || mode == SsSortMode::z)
      std::sort(drawList_.begin(), drawList_.end(), [](const SPartState* a, const SPartState* b) {
        const float pa = SortKey(a->values->priority), pb = SortKey(b->values->priority);
        // Lower values come first. Equal ones fall back to the part index, because std::sort does
        // not keep the order of equals and parts could otherwise swap between frames.
        return pa != pb ? pa < pb : a->index < b->index;
      });
  }
  for (SPartState& state : states_) state.values = nullptr;
  GiveBackKeyValues(std::move(values));
}

}  // namespace articulated
