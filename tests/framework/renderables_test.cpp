// Renderables: the seven passes in frame order with their blends, drawables around the
// overlay drawer, the order by priority and sort key, the frame's states and viewport put
// back and its depth cleared before the drawables, screen-to-ground picking both ways, the ground strip's counts, centre
// index and mirroring; the framework process's clock rules; the debug overlay's watches,
// band and typed words.
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/sound_cache.h"
#include "core/input/di_application.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "framework/core_clock.h"
#include "framework/debug.h"
#include "framework/renderer/ground_strip.h"
#include "framework/renderer/picking.h"
#include "framework/renderer/renderables.h"
#include "graphics/graphics_fixture.h"
#include "platform/input/key_codes.h"

namespace {

using namespace velmora;
using namespace velmora::renderer;

// Even counts go up to the next odd one, so there is always a middle copy; zero and negative
// counts give 1.
TEST(GroundStrip, CopyCountsAreOddAndAtLeastOne) {
  const struct {
    int row, copies;
  } cases[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, 5}, {-7, 1}};
  for (const auto& c : cases) EXPECT_EQ(ground_copy_count(c.row), c.copies) << c.row;
}

// The base is added before dividing: (14 + 1) / 10 = 1.5 goes to 2. The halves go to the even
// neighbour: 1.5 and 2.5 both give 2, -0.5 gives 0 and 3.5 gives 4. The last case has a quotient
// far beyond the range of an int and must give 0.
TEST(GroundStrip, CentreIndexRoundsHalfToEven) {
  const struct {
    float x, base, width;
    int centre;
  } cases[] = {{15.0f, 0, 10, 2}, {25.0f, 0, 10, 2}, {-5.0f, 0, 10, 0}, {35.0f, 0, 10, 4},
               {14.0f, 1, 10, 2}, {1e30f, 0, 1.17549435e-38f, 0}};
  for (const auto& c : cases) EXPECT_EQ(ground_centre_index(c.x, c.base, c.width), c.centre) << c.x;
}

TEST(GroundStrip, OddCopiesOfAMirroredGroundStripAreMirroredAndPlaced) {
  EXPECT_FALSE(ground_copy_mirrored(0, true, true));
  EXPECT_TRUE(ground_copy_mirrored(1, true, true));
  // A negative odd number leaves the remainder -1 in C++, so a parity test written as "% 2 == 1"
  // would miss this copy.
  EXPECT_TRUE(ground_copy_mirrored(-1, true, true));
  EXPECT_TRUE(ground_copy_mirrored(3, true, true));
  EXPECT_FALSE(ground_copy_mirrored(1, true, false));  // the second strip never mirrors
  EXPECT_FALSE(ground_copy_mirrored(1, false, true));
  D3DXMATRIX m = ground_tile_matrix(-1, true, 10.0f, 4.0f, 2.0f, 7.0f);
  D3DXVECTOR3 corner(1, 0, 0), out;
  D3DXVec3TransformCoord(&out, &corner, &m);
  // Mirroring turns the corner's 1 into -1, the copy index shifts it by -1 x 10, and 4 - 2 is
  // added, which makes -9.
  EXPECT_FLOAT_EQ(out.x, -1.0f + -10.0f + 4.0f - 2.0f);
  EXPECT_FLOAT_EQ(out.z, 7.0f);
  m = ground_tile_matrix(2, false, 10.0f, 4.0f, 0.0f, 0.0f);
  D3DXVec3TransformCoord(&out, &corner, &m);
  // An unmirrored copy leaves the 4 out: 1 + 2 x 10 = 21, not 25.
  EXPECT_FLOAT_EQ(out.x, 21.0f);
}

// Bit 4 goes with a running clock. Bits 8 and 16 join it only when the window is active and the
// top flag is set as well.
TEST(CoreClock, ContextFlagTable) {
  const struct {
    bool active, pause_inactive, window, menu, top;
    std::uint8_t bits;
  } cases[] = {
      {true, true, true, false, true, 4 | 8 | 16},
      {true, true, true, false, false, 4},
      {true, true, false, false, true, 0},   // paused while the window is inactive
      {true, false, false, false, true, 4},  // runs on, but input is not ours
      {true, true, true, true, true, 0},     // a system menu stops the clock
      {false, true, true, false, true, 0},
  };
  for (const auto& c : cases) {
    context_inputs_t in{c.active, c.pause_inactive, c.window, c.menu, c.top};
    // On a failure the five inputs print as one row of digits in the order of the table's columns,
    // 11101 for the first case.
    EXPECT_EQ(context_flag_bits(in), c.bits) << c.active << c.pause_inactive << c.window << c.menu << c.top;
  }
}

// The flag is passed by reference and cleared by the first positive step, so the order of these
// calls matters.
TEST(CoreClock, FirstStepIsZeroAndFastForwardIsCappedAtTen) {
  bool first = true;
  EXPECT_EQ(frame_step(0.0, 1.0, false, first), 0.0);
  EXPECT_TRUE(first);  // only a positive step is swallowed
  EXPECT_EQ(frame_step(0.5, 1.0, false, first), 0.0);
  EXPECT_FALSE(first);
  EXPECT_DOUBLE_EQ(frame_step(0.5, 2.0, false, first), 1.0);
  // Fast forward raises the factor 1 to 5, so 0.1 becomes 0.5. The factor 3 below would become 15
  // but is held at 10, so 0.1 becomes 1.0.
  EXPECT_DOUBLE_EQ(frame_step(0.1, 1.0, true, first), 0.5);
  EXPECT_DOUBLE_EQ(frame_step(0.1, 3.0, true, first), 1.0);
}

class Picking : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache is shared by the whole process, and one test below overwrites its view and
    // projection with identities. Each set-up therefore fills in every part again.
    picking_cache_t& c = picking_cache();
    c.viewport = {0, 0, 1024, 576, 0.0f, 1.0f};
    D3DXMatrixPerspectiveFovLH(&c.projection, 0.8f, 1024.0f / 576.0f, 1.0f, 1000.0f);
    D3DXMatrixIdentity(&c.world);
    camera_ = {3.0f, 0.0f, -2.0f, 0.4f, 0.6f, 40.0f};
    // The cached view is built from the same camera the tests pass explicitly, so the functions
    // that read the cache and those that take a camera must agree.
    D3DXVECTOR3 eye = eye_position(camera_), at(camera_.x, camera_.y, camera_.z), up(0, 1, 0);
    D3DXMatrixLookAtLH(&c.view, &eye, &at, &up);
  }
  orbit_camera_t camera_;
};

TEST_F(Picking, EyeLiesAtTheDistanceAboveTheTargetForPositivePitch) {
  D3DXVECTOR3 eye = eye_position({0, 0, 0, 0, 0.5f, 10});
  EXPECT_NEAR(eye.y, 10 * std::sin(0.5f), 1e-4);
  EXPECT_NEAR(eye.z, -10 * std::cos(0.5f), 1e-4);
  EXPECT_NEAR(eye.x, 0, 1e-5);
  // A quarter turn of yaw carries the eye from behind the target on z to its side on x: 1 - 10 =
  // -9, with z unchanged at 3.
  eye = eye_position({1, 2, 3, 1.5707963f, 0, 10});
  EXPECT_NEAR(eye.x, 1 - 10, 1e-4);
  EXPECT_NEAR(eye.z, 3, 1e-4);
}

// Each point is projected and then cast back onto the horizontal plane at its own height. Without
// that height the ray would meet another plane and x and z would come out wrong.
TEST_F(Picking, GroundPointsRoundTripThroughTheScreen) {
  const D3DXVECTOR3 zero(0, 0, 0);
  const struct {
    float x, y, z;
  } points[] = {{3, 0, -2}, {10, 0, 5}, {-6, 1.5f, 4}, {0, -2, -8}};
  for (const auto& p : points) {
    D3DXVECTOR3 world(p.x, p.y, p.z), screen, back;
    project_to_screen(&screen, world, camera_, zero);
    unproject_to_ground_from(&back, D3DXVECTOR2(screen.x, screen.y), camera_, zero, p.y);
    EXPECT_NEAR(back.x, p.x, 2e-3);
    EXPECT_NEAR(back.y, p.y, 1e-5);
    EXPECT_NEAR(back.z, p.z, 2e-3);
    // The cached view of the frame is the same camera: the array form agrees.
    float xy[3] = {screen.x, screen.y, 99.0f};  // a stride of 12 bytes
    D3DXVECTOR3 out[1];
    unproject_to_ground(out, xy, p.y, 1, sizeof xy);
    EXPECT_NEAR(out[0].x, p.x, 2e-3);
    EXPECT_NEAR(out[0].z, p.z, 2e-3);
  }
  // The look-at point projects to the viewport's centre.
  D3DXVECTOR3 target(3, 0, -2), screen;
  project_to_screen(&screen, target, camera_, zero);
  // Half of the 1024 x 576 viewport set up in the fixture.
  EXPECT_NEAR(screen.x, 512.0f, 1e-2);
  EXPECT_NEAR(screen.y, 288.0f, 1e-2);
}

TEST_F(Picking, ARayParallelToTheGroundGivesNaN) {
  picking_cache_t& c = picking_cache();
  // With both matrices set to identity, the ray of any pixel runs straight along z. It never nears
  // or leaves the plane y = 2, so x and z have no answer, while y is simply the height asked for.
  D3DXMatrixIdentity(&c.view);
  D3DXMatrixIdentity(&c.projection);
  float xy[2] = {100, 100};
  D3DXVECTOR3 out[1];
  unproject_to_ground(out, xy, 2.0f, 1, sizeof xy);
  EXPECT_TRUE(std::isnan(out[0].x));
  EXPECT_EQ(out[0].y, 2.0f);
  EXPECT_TRUE(std::isnan(out[0].z));
}

TEST_F(Picking, GroundPlaneIsCachedForTheSameHeightButNotForNaN) {
  // This call fills the cache for 123, so the count taken next does not include its computation.
  get_ground_plane(123.0f);
  const std::size_t before = ground_plane_computations();
  const D3DXPLANE& plane = get_ground_plane(123.0f);
  EXPECT_EQ(ground_plane_computations(), before);
  EXPECT_LT(plane.b, 0.0f);  // the normal points down
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN compares unequal even to itself, so the cached height never matches and both calls compute
  // the plane anew.
  get_ground_plane(nan);
  get_ground_plane(nan);
  EXPECT_EQ(ground_plane_computations(), before + 2);
}

// It is a renderable and a drawable at once, so a single add() puts it into both the passes and
// the drawables.
class Recorder : public renderable_t, public drawer::drawable_t {
 public:
  Recorder(std::vector<std::string>* log, const char* name, int draw_priority) : log_(log), name_(name) {
    // Both bases have a priority. The qualified call sets only the drawable's and leaves the
    // renderable's at its default, which is why two recorders tie in the passes.
    drawer::drawable_t::set_priority(draw_priority);
  }
  float sort_key() override { return 0; }
  // The blend is read back from the device while the pass runs, so the log shows what a real draw
  // call would use. The numbers are Direct3D 9 values: 5/6/1 is source alpha over inverse source
  // alpha, added; 1/3/1 multiplies the target by the source colour; 1/4/1 multiplies it by the
  // inverse of that colour; 5/2/1 adds light.
  void render(int pass) override {
    DWORD src = 0, dst = 0, op = 0;
    g_d3dApp->device->GetRenderState(D3DRS_SRCBLEND, &src);
    g_d3dApp->device->GetRenderState(D3DRS_DESTBLEND, &dst);
    g_d3dApp->device->GetRenderState(D3DRS_BLENDOP, &op);
    log_->push_back(name_ + " pass " + std::to_string(pass) + " " + std::to_string(src) + "/" +
                    std::to_string(dst) + "/" + std::to_string(op));
  }
  void draw() override { log_->push_back(name_ + " draw"); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class Scene : public renderables_t {
 public:
  explicit Scene(std::vector<std::string>* log) : log_(log) {}
  void setup_view() override { log_->push_back("setup"); }
  void draw_overlay() override { log_->push_back("overlay"); }

 private:
  std::vector<std::string>* log_;
};

class RenderablesFrame : public GraphicsTest {};

TEST_F(RenderablesFrame, SevenPassesInOrderWithTheirBlendsThenDrawablesAroundTheOverlay) {
  std::vector<std::string> log;
  Scene scene(&log);
  auto before = std::make_shared<Recorder>(&log, "a", 0);
  auto after = std::make_shared<Recorder>(&log, "b", 2);
  // The one meant to draw last is added first. The passes therefore show b before a, while the
  // drawables follow their priorities: 0 comes before the overlay and 2 after it.
  scene.add(after);
  scene.add(before);
  // Both values differ from Direct3D's defaults, so a frame that reset the states to defaults
  // instead of restoring them would be caught.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  scene.draw();
  // Renderables keep the order they joined in (same priority, same key); two of them.
  const std::vector<std::string> expected = {
      "setup",
      "b pass 1 5/6/1",  "a pass 1 5/6/1",   "b pass 6 1/3/1",  "a pass 6 1/3/1",
      "b pass 14 1/4/1", "a pass 14 1/4/1",  "b pass 9 5/6/1",  "a pass 9 5/6/1",
      "b pass 10 5/6/1", "a pass 10 5/6/1",  "b pass 13 5/2/1", "a pass 13 5/2/1",
      "b pass 15 5/6/1", "a pass 15 5/6/1",  "a draw",          "overlay",
      "b draw"};
  EXPECT_EQ(log, expected);
  DWORD v = 0;
  device->GetRenderState(D3DRS_ZWRITEENABLE, &v);
  EXPECT_EQ(v, DWORD{FALSE});
  device->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, DWORD{D3DCULL_NONE});
}

// A renderable whose sort key (its distance, say) can change between frames.
class Keyed : public renderable_t {
 public:
  Keyed(std::string* order, char name, float key, int priority) : key(key), order_(order), name_(name) {
    set_priority(priority);
  }
  float sort_key() override { return key; }
  void render(int pass) override {
    // Counting one pass of the seven gives one letter per renderable and frame.
    if (pass == 1) *order_ += name_;
  }
  float key;

 private:
  std::string* order_;
  char name_;
};

TEST_F(RenderablesFrame, RenderablesGoByPriorityThenSortKeyAndAChangedKeyCountsNextFrame) {
  std::vector<std::string> log;
  Scene scene(&log);
  std::string order;
  auto a = std::make_shared<Keyed>(&order, 'a', 3.0f, 0);
  auto b = std::make_shared<Keyed>(&order, 'b', 1.0f, 0);
  auto c = std::make_shared<Keyed>(&order, 'c', 2.0f, 0);
  auto d = std::make_shared<Keyed>(&order, 'd', -5.0f, 1);  // a later priority beats a smaller key
  auto e = std::make_shared<Keyed>(&order, 'e', 2.0f, 0);   // an equal key keeps the order of joining
  // The list's temporary copies of the pointers are gone after the loop, so the locals hold the
  // renderables. That lets c.reset() below really end c.
  for (const auto& r : {d, a, b, c, e}) scene.add(r);
  scene.draw();
  // Within priority 0 the keys run b 1, c 2, e 2, a 3, and d follows with priority 1 in spite of
  // its key of -5.
  EXPECT_EQ(order, "bcead");
  order.clear();
  a->key = 0.0f;
  c.reset();  // gone: skipped from now on
  scene.draw();
  // The new key 0 brings a to the front, c is gone, and the rest keep their places.
  EXPECT_EQ(order, "abed");
}

// A full-target XYZRHW quad of one colour at one depth, depth-tested and writing depth.
void DrawQuad(D3DCOLOR colour, float z) {
  IDirect3DDevice9* d = g_d3dApp->device;
  // Transformed vertices skip the matrices. Direct3D 9 puts pixel centres on whole coordinates, so
  // the span from -0.5 to 63.5 covers exactly the 64 pixels of the target.
  struct V {
    float x, y, z, rhw;
    D3DCOLOR c;
  } quad[4] = {{-0.5f, -0.5f, z, 1, colour}, {63.5f, -0.5f, z, 1, colour}, {63.5f, 63.5f, z, 1, colour},
               {-0.5f, 63.5f, z, 1, colour}};
  // These states stay changed after the quad is drawn. The frame test relies on that: scene.draw()
  // has to put back those it lists.
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetTexture(0, nullptr);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V));
}

// Draws near (z 0.1) in the first pass and records the states the pass found; it also
// changes a state the frame only remembers.
class NearScene : public renderable_t {
 public:
  float sort_key() override { return 0; }
  void render(int pass) override {
    if (pass != 1) return;
    // The order of this list is the order of the values expected in seen.
    for (D3DRENDERSTATETYPE s : {D3DRS_CULLMODE, D3DRS_LIGHTING, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHAREF,
                                 D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE}) {
      DWORD v = 0;
      g_d3dApp->device->GetRenderState(s, &v);
      seen.push_back(v);
    }
    g_d3dApp->device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    // DrawQuad switches z writes on, so 0.1 lands in the depth buffer although the passes run with
    // writes off. Without it the test could not tell whether the depth gets cleared.
    DrawQuad(0xFFFF0000u, 0.1f);
  }
  std::vector<DWORD> seen;
};

// Draws farther (z 0.5) among the drawables, with the z test on.
class FarDrawable : public drawer::drawable_t {
 public:
  // At 0.5 the quad fails the less-or-equal test against the 0.1 drawn before it, unless the depth
  // was cleared in between.
  void draw() override { DrawQuad(0xFF00FF00u, 0.5f); }
};

// Moves the viewport in its view set-up, as a scene with its own view may.
class NarrowView : public renderables_t {
 public:
  void setup_view() override {
    D3DVIEWPORT9 vp{0, 0, 32, 32, 0.0f, 1.0f};
    g_d3dApp->device->SetViewport(&vp);
  }
};

TEST_F(RenderablesFrame, TheFrameSetsItsStatesPutsThemAllBackAndClearsDepthBeforeTheDrawables) {
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD before;
  } states[] = {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_LIGHTING, FALSE},       {D3DRS_ZENABLE, D3DZB_FALSE},
                {D3DRS_ZWRITEENABLE, FALSE},    {D3DRS_ALPHAREF, 7},           {D3DRS_ALPHATESTENABLE, TRUE},
                {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_FOGENABLE, FALSE}};
  // Apart from the z writes, the six states that NearScene reads back start at values other than
  // the frame's own, for example an alpha reference of 7 against 1. A state that was not set, or
  // not put back, shows up.
  for (const auto& s : states) device->SetRenderState(s.state, s.before);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  D3DVIEWPORT9 full{0, 0, 64, 64, 0.0f, 1.0f};
  device->SetViewport(&full);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);

  NarrowView scene;
  auto near_scene = std::make_shared<NearScene>();
  auto far_drawable = std::make_shared<FarDrawable>();
  scene.add(near_scene);
  scene.add(far_drawable);
  scene.draw();

  // The passes found the frame's states, with the z writes off for the passes themselves.
  EXPECT_EQ(near_scene->seen, (std::vector<DWORD>{D3DCULL_CCW, TRUE, TRUE, FALSE, 1, FALSE, TRUE}));
  // The depth of the scene was cleared: the farther drawable covers it (in the narrowed view).
  EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
  // Outside the 32 x 32 view the background stays black, so the narrowed viewport holds for the
  // drawables too and is undone only when the frame ends.
  EXPECT_EQ(Pixel(40, 40), 0xFF000000u);
  for (const auto& s : states) {
    DWORD v = 0;
    device->GetRenderState(s.state, &v);
    EXPECT_EQ(v, s.before) << s.state;
  }
  DWORD min_filter = 0;
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &min_filter);
  EXPECT_EQ(min_filter, DWORD{D3DTEXF_POINT});
  D3DVIEWPORT9 after{};
  device->GetViewport(&after);
  EXPECT_EQ(after.Width, 64u);
  EXPECT_EQ(after.Height, 64u);
}

TEST(DebugOverlay, WatchIdsAndTheBandAboveFiveLines) {
  debug_t overlay;
  // An empty function is refused with the id 0; real ids count up from 1.
  EXPECT_EQ(overlay.add_watch({}), 0);
  EXPECT_FALSE(overlay.gather_lines());  // no watch yet
  EXPECT_EQ(overlay.add_watch([](basic_string_t<char>& s) { s = "one"; }), 1);
  EXPECT_EQ(overlay.add_watch([](basic_string_t<char>& s) { s = ""; }), 2);
  for (int i = 0; i < 4; ++i) overlay.add_watch([i](basic_string_t<char>& s) { s = basic_string_t<char>::format("l%d", i); });
  ASSERT_TRUE(overlay.gather_lines());
  // Six watches give five lines, because the one with empty text takes no room.
  ASSERT_EQ(overlay.lines().size(), 5u);
  EXPECT_STREQ(overlay.lines()[0], "one");
  // Each line is 14 units high and the band has a margin of 1.5: 5 x 14 + 1.5 = 71.5 above the
  // bottom at 576.
  EXPECT_FLOAT_EQ(overlay.band()[0].y, 576.0f - 71.5f);
  EXPECT_FLOAT_EQ(overlay.band()[1].y, 576.0f - 71.5f);
  EXPECT_FLOAT_EQ(overlay.band()[2].y, 575.5f);
  EXPECT_EQ(overlay.band()[0].colour, 0x80000000u);
}

TEST(DebugOverlay, EmptyLinesDrawNothing) {
  debug_t overlay;
  overlay.add_watch([](basic_string_t<char>& s) { s = ""; });
  EXPECT_FALSE(overlay.gather_lines());
}

class DebugOverlayInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The input object, the overlay setting and the sound level are globals shared with other
    // tests, so they are saved here and given back in TearDown, before app_ is destroyed.
    saved_app_ = g_diApp;
    g_diApp = &app_;
    saved_setting_ = g_Settings.DeveloperOverlay;
    g_Settings.DeveloperOverlay = 1;
    saved_level_ = g_SoundEffectLevel;
    g_SoundEffectLevel = 100;
    CheckTypedText(nullptr);
    // The result is dropped; the call only empties the cache, so that names left by earlier tests
    // do not turn up in the first check.
    Played();
  }
  void TearDown() override {
    g_diApp = saved_app_;
    g_Settings.DeveloperOverlay = saved_setting_;
    g_SoundEffectLevel = saved_level_;
    CheckTypedText(nullptr);
    Played();
  }
  // The sound names asked of the sound cache since the last call (each play looks its name
  // up there, found or not), then the cache emptied.
  std::string Played() {
    // The lock is held from reading the names to clearing the cache, so no name can be added in
    // between and get lost.
    std::lock_guard<std::recursive_mutex> lock(sound::cache_lock());
    std::vector<std::string> names;
    for (const auto& [name, entry] : sound::cache()) names.emplace_back(name.c_str());
    // Sorting makes the joined string independent of the cache's own order.
    std::sort(names.begin(), names.end());
    sound::clear_cache();
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  }
  void Type(const char* word) {
    for (const char* p = word; *p; ++p) AppendTypedChar(*p);
  }
  // DirectInput marks a held key with the high bit of its byte, hence 0x80.
  void HoldApps(bool held) { app_.keys[DIK_APPS] = held ? 0x80 : 0; }
  DIApplication app_;
  DIApplication* saved_app_ = nullptr;
  std::int32_t saved_setting_ = 0;
  int saved_level_ = 0;
};

TEST_F(DebugOverlayInput, WordsNeedTheApplicationsKeyAndTheDeveloperSetting) {
  debug_t overlay;
  Type("lumenpick");
  // The refused calls leave the typed word in place: it is typed once, and the call made with both
  // conditions met still finds it.
  overlay.input();
  EXPECT_FALSE(overlay.on());
  EXPECT_EQ(Played(), "");
  HoldApps(true);
  g_Settings.DeveloperOverlay = 0;
  overlay.input();
#ifndef VOSTREL_DEVELOPER_BUILD
  // With VOSTREL_DEVELOPER_BUILD defined these two checks drop out, so a setting of 0 is not
  // required to block the words there.
  EXPECT_FALSE(overlay.on());
  EXPECT_EQ(Played(), "");
#endif
  g_Settings.DeveloperOverlay = 1;
  overlay.input();
  EXPECT_TRUE(overlay.on());
  EXPECT_EQ(Played(), "se001");
  // Capitals do not matter. The same word switches the overlay off again, with another sound.
  Type("LumenPick");
  overlay.input();
  EXPECT_FALSE(overlay.on());
  EXPECT_EQ(Played(), "se002");
}

TEST_F(DebugOverlayInput, VisibleWordsToggleTheirCommandOrClearTheText) {
  debug_t overlay;
  HoldApps(true);
  Type("lumenpick");
  overlay.input();
  ASSERT_TRUE(overlay.on());
  // Throws away the sound of switching on, so the next check sees only that of the command.
  Played();
  Type("tvisible");
  overlay.input();
  EXPECT_TRUE(overlay.commands()['t'].visible);
  EXPECT_EQ(Played(), "se001");
  // The letter before "visible" picks the command. No command answers to x, so the text is thrown
  // away without a sound and t keeps its state.
  Type("xvisible");
  overlay.input();
  EXPECT_TRUE(overlay.commands()['t'].visible);
  EXPECT_TRUE(WindowProcState().typed_text.empty());
  EXPECT_EQ(Played(), "");
  Type("tvisible");
  overlay.input();
  EXPECT_FALSE(overlay.commands()['t'].visible);
  EXPECT_EQ(Played(), "se002");
}

}  // namespace

namespace {

class DebugOverlayDraw : public GraphicsTest {};

TEST_F(DebugOverlayDraw, BandDarkensTheBottomRowsAndTheLinesAreGreen) {
  velmora::debug_t overlay;
  overlay.add_watch([](velmora::basic_string_t<char>& s) { s = "WATCH 1"; });
  overlay.add_watch([](velmora::basic_string_t<char>& s) { s = "WATCH 2"; });
  overlay.set_on(true);
  overlay.commands()['t'].visible = true;
  // The band is placed for a height of 576, so the target has to match for the rows below to hold.
  ResizeBackBuffer(1024, 576);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  overlay.draw();
  // Two lines: the band's top edge lies at 576 - 28 - 1.5 = 546.5, so row 547 is the first.
  EXPECT_EQ(Pixel(1000, 546), 0xFFFFFFFFu);
  const std::uint32_t dark = Pixel(1000, 547);
  // Black at alpha 0x80 over white leaves 255 x (1 - 128 / 255) = 127; the tolerance of 2 allows
  // for rounding.
  EXPECT_NEAR(static_cast<int>(dark & 0xFF), 127, 2);
  EXPECT_EQ(Pixel(1000, 575), dark);
  // Some pixel of the text rows is green.
  int green = 0;
  for (int y = 548; y < 576; ++y)
    for (int x = 1; x < 80; ++x) {
      const std::uint32_t p = Pixel(x, y);
      // High green with low red rules out both the white background and the band's even grey.
      if (((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 100) ++green;
    }
  EXPECT_GT(green, 10);
}

TEST_F(DebugOverlayDraw, TheFirstWatchIsTheBottomLineAndNewerOnesStandAbove) {
  velmora::debug_t overlay;
  overlay.add_watch([](velmora::basic_string_t<char>& s) { s = "W"; });
  // The lines differ in length on purpose: only this one reaches past x = 40, so green pixels
  // beyond that column tell which row it stands in.
  overlay.add_watch([](velmora::basic_string_t<char>& s) { s = "A MUCH LONGER SECOND LINE"; });
  overlay.set_on(true);
  overlay.commands()['t'].visible = true;
  ResizeBackBuffer(1024, 576);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  overlay.draw();
  // One copy of the frame serves both counts; it is indexed by row, 1024 pixels each.
  const auto frame = Frame();
  // Green text right of the first line's single letter, in the bottom row of lines and in the one above.
  auto green_from_x40 = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 40; x < 400; ++x) {
        const std::uint32_t p = frame[static_cast<std::size_t>(y) * 1024 + x];
        n += ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 100;
      }
    return n;
  };
  // The bottom line takes the 14 rows from 562 to 575. The single letter ends before x = 40, so
  // nothing green may appear there.
  EXPECT_EQ(green_from_x40(562, 576), 0);
  EXPECT_GT(green_from_x40(548, 562), 20);
}

}  // namespace
