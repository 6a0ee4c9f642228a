// Tests with the small test figure in the program folder (test_figure.h); the figure's shared
// project data goes when the test ends.
#pragma once

#include "battle/unit/test_figure.h"
#include "core/files/files_fixture.h"
#include "graphics/articulated/project_cache.h"

class TestFigureFixture : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    velmora::battle::testing::put_test_figure(Game());
  }
  void TearDown() override {
    articulated::shared::PurgeExpired();
    FilesFixture::TearDown();
  }
};
