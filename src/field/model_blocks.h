// Where the live field models stand, for the draw walks: square blocks of the ground plane,
// each holding the models whose bounding-sphere centres lie in it, with the box round those
// centres and the largest radius among them. A draw walk visits, in list order, the models
// of the blocks the camera may see and the models kept apart (no bounds block yet, a centre
// out of range, or a sphere larger than a block); each of them is still tested on its own
// (CModel::IsVisible). A block is left out only when no sphere with its centre in the block's
// box and a radius up to the block's can pass that test, so the walks draw exactly what a
// walk over every model draws, at a cost that follows what the camera sees rather than how
// many models a floor holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CModel;

// The side of a block in world units (four dungeon cells).
inline constexpr float kModelBlockSize = 20.0f;

class ModelBlocks {
 public:
  // A new model (no object yet) is kept apart.
  static void Add(CModel* model);
  static void Remove(CModel* model);
  // Files the model again by its place and bounds now (after a load or a new matrix).
  static void Place(CModel* model);

  // The models a draw walk visits for the current camera, in list order.
  static const std::vector<CModel*>& Candidates();

  // What the last gathering of candidates saw (diagnostics and tests).
  struct Stats {
    std::size_t blocks = 0;      // blocks holding models
    std::size_t blocksSeen = 0;  // of them, those the camera may see
    std::size_t apart = 0;       // models kept apart
    std::size_t candidates = 0;  // models handed to the walks
  };
  static Stats LastStats();

 private:
  // Takes the model from where it is kept (its block, or apart) and keeps it in `block` (-1:
  // apart).
  static void TakeOut(CModel* model);
  static void PutIn(CModel* model, int block);
};
