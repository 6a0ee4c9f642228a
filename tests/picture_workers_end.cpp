// The game's picture workers end with the test program's tests, before the process ends: a
// test that asked them for pictures and did not wait (a title script, a message window, a
// menu) could leave a worker reading while the statics it uses (the file lookups' folder
// cache) are destroyed at exit.
#include <gtest/gtest.h>

#include "graphics/picture_loader.h"

namespace {

class PictureWorkersEnd : public ::testing::Environment {
 public:
  void TearDown() override { EndPictureLoader(); }
};

[[maybe_unused]] ::testing::Environment* const g_pictureWorkersEnd =
    ::testing::AddGlobalTestEnvironment(new PictureWorkersEnd);

}  // namespace
