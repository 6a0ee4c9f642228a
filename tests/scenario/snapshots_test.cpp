// Snapshots of a stable scene: short transitions, menus and waits hold them; the capture is
// 256 x 144 of the drawn frame; auto saves get their thumbnails at the next stable frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/view.h"
#include "graphics/d3d_texture.h"
#include "scenario/save/save_thumbnail.h"
#include "platform/files/disk_path.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/thumbnail_texture.h"
#include "scenario/snapshots.h"
#include "scenario_fixture.h"

namespace {

class SnapshotsTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    Snapshots() = SnapshotState{};
  }
  void TearDown() override {
    SetShortTransitionQuery(nullptr);
    ReleaseSnapshotTextures();
    Snapshots() = SnapshotState{};
    ScenarioTest::TearDown();
  }
};

TEST_F(SnapshotsTest, AShortTransitionHoldsTheSnapshotAndALongOneDoesNot) {
  struct Case {
    double fade;  // seconds of the running transition; 0 for none
    bool requested;
  };
  const Case cases[] = {{0.0, true}, {2.0, false}, {3.0, false}, {5.0, true}, {0.5, false}};
  for (const Case& c : cases) {
    Snapshots().requested = false;
    SetShortTransitionQuery([&] { return IsShortSceneTransition(c.fade); });
    CheckSceneStable();
    EXPECT_EQ(Snapshots().requested, c.requested) << c.fade;
    EXPECT_EQ(Snapshots().slotsPending, c.requested) << c.fade;
  }
}

TEST_F(SnapshotsTest, MenusWaitsHoldsAndManualSnapshotsDecideTheRequest) {
  SetShortTransitionQuery([] { return false; });
  auto check = [] {
    Snapshots().requested = false;
    CheckSceneStable();
    return Snapshots().requested;
  };
  EXPECT_TRUE(check());
  NoteSnapshotWait();  // a wait that asked for a new thumbnail: not this frame
  EXPECT_FALSE(check());
  EXPECT_TRUE(check());
  Snapshots().hold = 1;
  EXPECT_FALSE(check());
  Snapshots().hold = 0;
  CProcess* menu = new CProcess("SystemMenu");
  EXPECT_FALSE(check());
  menu->Release();
  // Manual snapshots: only a forced request, then none until the next page forces one.
  SetSystemFlagValue(kSystemFlagManualSnapshots, true);
  Snapshots().forced = false;
  EXPECT_FALSE(check());
  RequestSaveSnapshot(true);
  EXPECT_TRUE(Snapshots().requested);
  EXPECT_TRUE(check());
  SetSystemFlagValue(kSystemFlagManualSnapshots, false);
}

TEST_F(SnapshotsTest, TheCaptureIsTheDrawnFrameAndPendingSlotsGetTheirThumbnails) {
  StartScript("top = function() _text('snap') page(1) while true do wait() end end,");
  Frame();
  g_d3dApp->BeginScene();
  FindProcess(nullptr)->Draw();
  AddSnapshotText("page [FF0000]text[]");
  QueueSnapshotSlot(103);
  Snapshots().slotsPending = true;
  g_d3dApp->EndScene();
  ProcessSnapshotRequests();
  ASSERT_NE(Snapshots().snapshot, nullptr);
  EXPECT_EQ(Snapshots().snapshot->imageWidth, 256u);
  EXPECT_EQ(Snapshots().snapshot->imageHeight, 144u);
  EXPECT_TRUE(Snapshots().pendingSlots.empty());
  save::ThumbnailContent content;
  ASSERT_TRUE(save::ReadThumbnailFile(save::SlotThumbnailPath(103).c_str(), 103, &content));
  EXPECT_EQ(content.label, "snappage text");  // the page's own line and the added text
  EXPECT_EQ(content.bitmap.size(), 54u + 256u * 144u * 4u);
  // The menus get it back as a texture of the capture's size, for its own slot only.
  D3DTexture* texture = nullptr;
  std::string label;
  ASSERT_EQ(save::LoadSaveThumbnail(103, &texture, &label), 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->imageWidth, 256u);
  EXPECT_EQ(texture->imageHeight, 144u);
  EXPECT_EQ(label, "snappage text");
  texture->Release();
  std::filesystem::copy_file(*platform::DiskPathFor(save::SlotThumbnailPath(103)),
                             *platform::DiskPathFor(save::SlotThumbnailPath(104)));
  EXPECT_EQ(save::LoadSaveThumbnail(104, &texture, &label), 1);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(label, "");
  // A thumbnail that cannot be used is named in the log; a missing one is not.
  EXPECT_NE(ScratchFolder::Read(logPath_).find("the thumbnail of slot 104 is damaged (or of another slot)"),
            std::string::npos)
      << ScratchFolder::Read(logPath_);
  // Slot 106: its own thumbnail block over a picture whose header is gone.
  const std::string copy = *platform::DiskPathFor(save::SlotThumbnailPath(106));
  std::filesystem::copy_file(*platform::DiskPathFor(save::SlotThumbnailPath(103)), copy);
  ASSERT_TRUE(save::RelabelSaveThumbnail(save::SlotThumbnailPath(106).c_str(), 106, 103));
  std::string bytes = ScratchFolder::Read(copy);
  bytes.replace(0, 16, 16, '\0');
  ScratchFolder::Write(copy, bytes);
  EXPECT_EQ(save::LoadSaveThumbnail(106, &texture, &label), 1);
  EXPECT_NE(ScratchFolder::Read(logPath_).find("save107.bmp\": the thumbnail of slot 106 is damaged"), std::string::npos)
      << ScratchFolder::Read(logPath_);
  EXPECT_TRUE(save::DeleteSaveThumbnail(103));
  EXPECT_TRUE(save::DeleteSaveThumbnail(103));  // already gone
  ScratchFolder::Write(logPath_, "");
  EXPECT_EQ(save::LoadSaveThumbnail(103, &texture, &label), 1);
  EXPECT_EQ(ScratchFolder::Read(logPath_).find("thumbnail"), std::string::npos);
  // The text starts again after a snapshot.
  AddSnapshotText("next");
  EXPECT_EQ(Snapshots().text, "next");
}

TEST_F(SnapshotsTest, AThumbnailWrittenLaterShowsTheFrameAsItWasTaken) {
  // The snapshot keeps the frame it was taken from: what is drawn afterwards does not reach
  // a thumbnail written from it later.
  IDirect3DDevice9* device = g_d3dApp->device;
  const int slot = 105;
  struct Case {
    D3DCOLOR taken, later;
    int channel;  // byte of a BMP pixel (blue, green, red) that must be bright
  };
  const Case cases[] = {{0xFFFF0000u, 0xFF0000FFu, 2}, {0xFF0000FFu, 0xFF00FF00u, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, c.taken, 1.0f, 0)));
    ASSERT_TRUE(CaptureSnapshot());
    ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, c.later, 1.0f, 0)));
    ASSERT_TRUE(WriteSnapshotForSlot(slot));
    save::ThumbnailContent content;
    ASSERT_TRUE(save::ReadThumbnailFile(save::SlotThumbnailPath(slot).c_str(), slot, &content));
    ASSERT_EQ(content.bitmap.size(), 54u + 256u * 144u * 4u);
    const std::size_t middle = 54 + (72u * 256u + 128u) * 4u;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(content.bitmap[middle + k] > 0x80, k == c.channel) << std::hex << c.taken << " byte " << k;
    EXPECT_TRUE(save::DeleteSaveThumbnail(slot));
  }
}

TEST_F(SnapshotsTest, AFrameThatTakesNoSnapshotOfItsOwnKeepsTheLastOnesForALaterThumbnail) {
  // A red frame is taken; the next frame is blue and takes its own snapshot or not (a menu
  // opened over it); then green is drawn and a thumbnail written: it shows the latest frame
  // taken, although the red frame's copy is made only when the blue frame is drawn, if at all.
  IDirect3DDevice9* device = g_d3dApp->device;
  const int slot = 107;
  struct Case {
    bool blueTaken;
    int channel;  // byte of a BMP pixel (blue, green, red) that must be bright
  };
  for (const Case& c : {Case{true, 0}, Case{false, 2}}) {
    ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0)));
    Snapshots().requested = true;
    ProcessSnapshotRequests();
    Snapshots().requested = c.blueTaken;
    DropSupersededSnapshot();
    ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0)));
    if (Snapshots().requested) ProcessSnapshotRequests();
    ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0)));
    ASSERT_TRUE(WriteSnapshotForSlot(slot));
    save::ThumbnailContent content;
    ASSERT_TRUE(save::ReadThumbnailFile(save::SlotThumbnailPath(slot).c_str(), slot, &content));
    ASSERT_EQ(content.bitmap.size(), 54u + 256u * 144u * 4u);
    const std::size_t middle = 54 + (72u * 256u + 128u) * 4u;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(content.bitmap[middle + k] > 0x80, k == c.channel) << "blue taken " << c.blueTaken << " byte " << k;
    EXPECT_TRUE(save::DeleteSaveThumbnail(slot));
  }
}

TEST_F(SnapshotsTest, TheThumbnailShowsTheViewsPartOfTheFrameClippedToTheBackBuffer) {
  // The back buffer is 1024 x 576; the view has a colour of its own in each case (so a picture
  // left from the case before shows), everything outside it is blue.
  IDirect3DDevice9* device = g_d3dApp->device;
  const int slot = 107;
  struct Case {
    RECT view;
    D3DCOLOR colour;
    int channel;  // byte of a BMP pixel (blue, green, red) that must be bright
    bool taken;
  };
  const Case cases[] = {
      {ViewRect(1024, 500), 0xFFFF0000u, 2, true},      // bands left and right, as a shorter window has
      {{-100, -50, 1124, 626}, 0xFF00FF00u, 1, true},   // larger than the back buffer: all of the buffer
      {{1100, 0, 1200, 100}, 0xFFFF0000u, 2, false},    // nothing of it on the back buffer
  };
  for (const Case& c : cases) {
    CurrentView().rect = c.view;
    const D3DRECT inside{std::max<LONG>(c.view.left, 0), std::max<LONG>(c.view.top, 0),
                         std::min<LONG>(c.view.right, 1024), std::min<LONG>(c.view.bottom, 576)};
    ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0)));
    if (c.taken) {
      ASSERT_TRUE(SUCCEEDED(device->Clear(1, &inside, D3DCLEAR_TARGET, c.colour, 1.0f, 0)));
    }
    EXPECT_EQ(CaptureSnapshot(), c.taken) << c.view.left;
    EXPECT_EQ(WriteSnapshotForSlot(slot), c.taken) << c.view.left;
    save::ThumbnailContent content;
    const bool written = save::ReadThumbnailFile(save::SlotThumbnailPath(slot).c_str(), slot, &content);
    EXPECT_EQ(written, c.taken) << c.view.left;
    if (!written) continue;
    ASSERT_EQ(content.bitmap.size(), 54u + 256u * 144u * 4u);
    for (const std::size_t pixel : {0u, 255u, 72u * 256u + 128u, 143u * 256u, 143u * 256u + 255u})
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(content.bitmap[54 + pixel * 4u + k] > 0x80, k == c.channel)
            << c.view.left << " pixel " << pixel << " byte " << k;
    EXPECT_TRUE(save::DeleteSaveThumbnail(slot));
  }
  UpdateView(1024, 576);
}

TEST_F(SnapshotsTest, AFrameThatCannotBeScaledGivesNoThumbnailRatherThanTheCanvassOlderPicture) {
  IDirect3DDevice9* device = g_d3dApp->device;
  const int slot = 108;
  ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0)));
  ASSERT_TRUE(CaptureSnapshot());
  ASSERT_TRUE(WriteSnapshotForSlot(slot));  // the canvas now holds a red picture
  ASSERT_TRUE(CaptureSnapshot());
  Snapshots().frameRect[2] = 5000;  // a part no frame has: the scaling fails
  EXPECT_FALSE(WriteSnapshotForSlot(slot));
  EXPECT_EQ(Snapshots().snapshot, nullptr);
  save::ThumbnailContent content;
  EXPECT_FALSE(save::ReadThumbnailFile(save::SlotThumbnailPath(slot).c_str(), slot, &content));
}

TEST_F(SnapshotsTest, TheFrameIsKeptAtTheBackBuffersSizeThroughAResetAndTheCanvasWaitsForAThumbnail) {
  IDirect3DDevice9* device = g_d3dApp->device;
  const int slot = 106;
  IDirect3DSurface9* back = nullptr;
  ASSERT_TRUE(SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)));
  D3DSURFACE_DESC backDesc;
  back->GetDesc(&backDesc);
  back->Release();
  ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0)));
  ASSERT_TRUE(CaptureSnapshot());
  // The copy is exactly the frame (no power-of-two square); nothing is scaled or made for the
  // thumbnail until one is written.
  ASSERT_NE(Snapshots().frame, nullptr);
  EXPECT_EQ(Snapshots().frame->textureWidth, backDesc.Width);
  EXPECT_EQ(Snapshots().frame->textureHeight, backDesc.Height);
  EXPECT_EQ(Snapshots().canvas, nullptr);
  EXPECT_EQ(Snapshots().snapshot, nullptr);
  // A device reset in between keeps the taken frame.
  ASSERT_EQ(g_d3dApp->Reset(nullptr), D3D_OK);
  ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0)));
  ASSERT_TRUE(WriteSnapshotForSlot(slot));
  ASSERT_NE(Snapshots().canvas, nullptr);
  EXPECT_EQ(Snapshots().snapshot, Snapshots().canvas);
  save::ThumbnailContent content;
  ASSERT_TRUE(save::ReadThumbnailFile(save::SlotThumbnailPath(slot).c_str(), slot, &content));
  ASSERT_EQ(content.bitmap.size(), 54u + 256u * 144u * 4u);
  for (const std::size_t pixel : {0u, 72u * 256u + 128u, 143u * 256u + 255u}) {
    const std::size_t at = 54 + pixel * 4u;
    EXPECT_LT(content.bitmap[at], 0x40) << pixel;       // blue
    EXPECT_GT(content.bitmap[at + 2], 0xC0) << pixel;   // red
  }
  // A second thumbnail of the same snapshot needs no new capture.
  ASSERT_TRUE(WriteSnapshotForSlot(slot));
  EXPECT_TRUE(save::DeleteSaveThumbnail(slot));
  // After a scenario reset there is no snapshot to write until the next capture.
  ClearSnapshots();
  EXPECT_FALSE(WriteSnapshotForSlot(slot));
  ASSERT_TRUE(CaptureSnapshot());
  EXPECT_EQ(Snapshots().snapshot, nullptr);
  ASSERT_TRUE(WriteSnapshotForSlot(slot));
  EXPECT_EQ(Snapshots().snapshot, Snapshots().canvas);
  EXPECT_TRUE(save::DeleteSaveThumbnail(slot));
}

}  // namespace
