// A floor's still pieces drawn in batches: once a floor is built, every piece whose look
// depends on its material alone (no animation, no skin, only opaque ordinary subsets that no
// clock, camera or fade changes) is copied, in place, into one mesh per draw state and block
// of cells. The batch maps draw those copies; the pieces stay on the piece list, undrawn.
// Batches of one draw state are made one after another, so that the device joins their
// draws into one.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class CFieldMap;
class CModel;
class CXFileExtend;

// The side, in cells, of a block of pieces batched together (a batch is culled as a whole).
inline constexpr int kPieceBatchCells = 8;

// The batch maps of the live floor; each entry holds one reference.
extern std::vector<CFieldMap*> FieldPieceBatchList;

// Batches the placed pieces, each with the material extension its model was loaded with.
// Pieces that cannot join a batch (or whose batch cannot be made) stay drawn as they are.
void BatchFloorPieces(const std::vector<std::pair<CFieldMap*, CXFileExtend*>>& pieces);

// Releases every batch map (the floor's unload).
void ReleaseFloorPieceBatches();

// Whether the piece's look and shape never change: no animation or skin, only opaque ordinary
// subsets (as a batched piece's), whatever clock it runs on.
bool StillOpaquePiece(const CModel& model);
