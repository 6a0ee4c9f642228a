// The centre of several positions has one reading in the battle: the camera framing points
// and the effects placed at the targets' centre both take the points' bounding sphere,
// centred on their mean, also for sets whose smallest enclosing sphere lies elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "battle/camera/camera_framing.h"
#include "battle/grid/grid_manager.h"
#include "battle/preeffect.h"

namespace {

using namespace velmora::battle;

struct PointSet {
  const char* name;
  std::vector<D3DXVECTOR3> points;
  D3DXVECTOR3 mean;
};

// The smallest enclosing sphere's centre of each set follows it.
const PointSet kSets[] = {
    {"cluster and far point", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3.6f, 0, 0}}, {0.9f, 0, 0}},       // (1.8, 0, 0)
    {"tall triangle", {{-2, 0, 1}, {2, 0, 1}, {0, 3, 1}}, {0, 1, 1}},                                // (0, 5/6, 1)
    {"a column of cells and one apart", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {2, 0, 1}}, {0.5f, 0, 1}},  // (0.75, 0, 1)
};

TEST(CentreOfPositions, TheCameraAndTheEffectsCentreOnTheMean) {
  auto grid = std::make_shared<grid_manager_t>(area_table_t{});
  grid->setup({3, 4}, 2, 0);
  camera_framing_t framing(grid.get());
  framing.stored_camera = {0.0f, 1.0f, 2.0f, 0.3f, 0.5f, 40.0f};
  for (const PointSet& s : kSets) {
    // Every set's radius stays below 3: the camera's target is the centre itself.
    const camera_setting_t camera = framing.camera_for_points(s.points, 2, false);
    EXPECT_NEAR(camera.target_x, s.mean.x, 1e-5f) << s.name;
    EXPECT_NEAR(camera.target_y, s.mean.y, 1e-5f) << s.name;
    EXPECT_NEAR(camera.target_z, s.mean.z, 1e-5f) << s.name;

    launch_target_t record;
    record.centre = D3DXVECTOR3(50, 50, 50);
    record.positions = s.points;
    const D3DXVECTOR3 centre = record.positions_centre();
    EXPECT_NEAR(centre.x, s.mean.x, 1e-5f) << s.name;
    EXPECT_NEAR(centre.y, s.mean.y, 1e-5f) << s.name;
    EXPECT_NEAR(centre.z, s.mean.z, 1e-5f) << s.name;
  }
}

}  // namespace
