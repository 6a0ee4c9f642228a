/*
 * Plays the animation sets of a skinned character and of the demo puppet, and checks track states,
 * bone matrices, skinned vertices, events and sounds against values worked out by hand. A test
 * loads a model, switches a set on, advances time with Update, Play or AdvanceTime, and then reads
 * the result. Events travel through the model's eventCallback into a vector of Heard, while sounds
 * land in the recording services of ModelTest. Every test gives up its model at the end, in one
 * case from inside the model's own event.
 */
#include <cmath>
#include <cstring>

#include "graphics/model/model_fixture.h"
#include "graphics/model/model_registry.h"
#include "platform/result_codes.h"

namespace {

// One callback call, with the set's name copied so that the tests can compare it after the call.
// An end key has the value 0 as well, so kind alone tells it from an event whose value is 0.
struct Heard {
  std::string set;
  int kind;  // -1 for the end key
  unsigned value;
};

// Matches the signature of eventCallback. The model's eventArg must be the address of a
// std::vector<Heard>, since the cast is unchecked; null data marks the end key.
void Record(D3DObject*, const char* set, const AnimationEventData* data, void* arg) {
  static_cast<std::vector<Heard>*>(arg)->push_back({set, data ? static_cast<int>(data->kind) : -1, data ? data->value : 0});
}

// The result is a snapshot: a test has to fetch it again after each advance to see new weights,
// speeds or positions.
d3dx::TrackDesc Track(D3DObject* m, int track) {
  d3dx::TrackDesc d;
  m->controller->GetTrackDesc(track, &d);
  return d;
}

D3DFrame* Frame(D3DObject* m, const char* name) { return static_cast<D3DFrame*>(d3dx::FrameFind(m->rootFrame, name)); }

// Advances in frame-sized steps, as the frame tick would.
void Play(D3DObject* m, double seconds) {
  // Rounding keeps a product such as 2.1 * 30 from losing a step when it falls just below 63.
  for (int i = 0; i < static_cast<int>(std::lround(seconds * 30)); ++i) m->Update(1.0 / 30);
}

::testing::AssertionResult Near(const d3dx::Matrix& a, const d3dx::Matrix& b) {
  // The tolerance is absolute for each element and leaves room for the rounding that many small
  // steps add up. The first element outside it is reported with its row and column.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(a.m[i][j] - b.m[i][j]) > 1e-4f)
        return ::testing::AssertionFailure() << "differs at " << i << "," << j << ": " << a.m[i][j] << " vs " << b.m[i][j];
  return ::testing::AssertionSuccess();
}

}  // namespace

class ModelAnimation : public ModelTest {
 protected:
  // ASSERT macros need a function returning void, so a failed load is only recorded here with the
  // log; each caller must check for null itself before using the model.
  D3DObject* Character() {
    D3DObject* m = Load(ModelDataPath("character.x"));
    EXPECT_NE(m, nullptr) << Log();
    return m;
  }
};

TEST_F(ModelAnimation, CharacterLoadsWithSkinSetsAndEventSounds) {
  D3DObject* m = Character();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->controller, nullptr);
  EXPECT_EQ(m->animationCount, 3);
  // The index holds lower-case keys, though the events report the same set as "Walk".
  EXPECT_EQ(m->animationIndex.at("walk"), 0);
  EXPECT_EQ(m->animationIndex.at("wave"), 2);
  EXPECT_EQ(services_.soundsMade, std::vector<unsigned>{12});
  EXPECT_DOUBLE_EQ(m->GetAnimationPeriod("WALK"), 1.0);
  EXPECT_DOUBLE_EQ(m->GetAnimationPeriod("jump"), 0.2);
  EXPECT_DOUBLE_EQ(m->GetAnimationPeriod("nothing"), 0.0);  // the current period, none yet
  auto* figure = static_cast<D3DMesh*>(m->rootFrame->pMeshContainer);
  ASSERT_TRUE(figure && figure->pSkinInfo);
  EXPECT_EQ(figure->pSkinInfo->GetNumBones(), 2u);
  // The skin points at the frame's own combined matrix instead of holding a copy, so a moved bone
  // reaches the next UpdateSkin by itself, and the frame has to stay alive as long as the mesh
  // uses it.
  EXPECT_EQ(figure->boneMatrices[1], &Frame(m, "Arm")->combined);
  EXPECT_EQ(figure->attributeRangeCount, 1u);
  m->Release();
}

TEST_F(ModelAnimation, SkinnedVerticesFollowTheAnimatedBones) {
  D3DObject* m = Character();
  ASSERT_NE(m, nullptr);
  auto* figure = static_cast<D3DMesh*>(m->rootFrame->pMeshContainer);
  ASSERT_EQ(m->SetAnimationByName("walk", 0), S_OK);
  // Advancing by zero applies the set's first keys to the bones without moving time; UpdateSkin
  // then computes the vertices from those matrices.
  m->Update(0);
  ASSERT_EQ(D3DMesh::UpdateSkin(figure), S_OK);
  // Looks the mesh up anew on each call and reads the first three floats of the vertex, its
  // position.
  auto vertex = [&](int i) {
    const auto* v = reinterpret_cast<const float*>(figure->MeshData.pMesh->VertexBytes() +
                                                   i * figure->MeshData.pMesh->GetNumBytesPerVertex());
    return d3dx::Vector3(v[0], v[1], v[2]);
  };
  EXPECT_NEAR(vertex(5).x, 2.0f, 1e-5f);  // the bind pose
  EXPECT_NEAR(vertex(5).y, 0.0f, 1e-5f);
  m->Update(0.5);
  ASSERT_EQ(D3DMesh::UpdateSkin(figure), S_OK);
  // The body has risen by half a unit and the arm turned half way to its key about its
  // joint at (1, 1): the key (w, x, y, z) = (cos 45°, 0, 0, sin 45°) turns by -90 degrees
  // about Z in the device's sense, as X files mean their rotation keys.
  EXPECT_NEAR(vertex(0).y, 0.5f, 1e-4f);
  // From the joint at (1, 1) the bind position (2, 0) is the offset (1, -1). Turned by -45 degrees
  // it becomes (0, -sqrt 2); added to the joint, now risen to (1, 1.5), it gives (1, 1.5 - sqrt
  // 2).
  EXPECT_NEAR(vertex(5).x, 1.0f, 1e-4f);
  EXPECT_NEAR(vertex(5).y, 1.5f - std::sqrt(2.0f), 1e-4f);
  m->Release();
}

TEST_F(ModelAnimation, TransitionLongerThanTheNewSetLastsItsPeriod) {
  D3DObject* m = Character();
  ASSERT_NE(m, nullptr);
  std::vector<Heard> heard;
  m->eventCallback = Record;
  m->eventArg = &heard;
  // The first switch ignores its transition.
  ASSERT_EQ(m->SetAnimationByName("Walk", 0.5), S_OK);
  EXPECT_EQ(m->currentTrack, 1);
  EXPECT_FALSE(Track(m, 0).Enable);
  EXPECT_EQ(m->controller->PendingEventCount(), 0u);
  m->Update(0.5);
  // The transition comes first and the set's index second. The 0.3 s asked for is cut to the 0.2 s
  // period of Jump, so after 0.1 s both weights are 0.5; an uncut linear blend would stand at one
  // third.
  ASSERT_EQ(m->SetAnimation(0.3, 1), S_OK);  // Jump, 0.2 s long
  EXPECT_EQ(m->currentTrack, 0);
  EXPECT_EQ(m->trackArmed[1], 0);
  m->Update(0.1);
  d3dx::TrackDesc walk = Track(m, 1), jump = Track(m, 0);
  EXPECT_TRUE(walk.Enable);
  EXPECT_FLOAT_EQ(walk.Speed, 0.0f);
  EXPECT_NEAR(walk.Position, 0.5, 1e-9);  // frozen
  EXPECT_NEAR(walk.Weight, 0.5f, 1e-3f);
  EXPECT_NEAR(jump.Weight, 0.5f, 1e-3f);
  // The total is now 0.21 s, just past the shortened transition, so the old track must be off and
  // no controller event may be left waiting.
  m->Update(0.11);
  walk = Track(m, 1), jump = Track(m, 0);
  EXPECT_FALSE(walk.Enable);
  EXPECT_FLOAT_EQ(walk.Weight, 0.0f);
  EXPECT_FLOAT_EQ(jump.Weight, 1.0f);
  EXPECT_EQ(m->controller->PendingEventCount(), 0u);
  // The vector also covers the half second of walking before the switch, so this check relies on
  // the walk having no event key in that time.
  for (const Heard& h : heard) EXPECT_EQ(h.set, "Jump") << "an event of the faded-out walk";
  m->Release();
}

TEST_F(ModelAnimation, OncePlaySetHoldsItsLastPoseWhileLoopingSetsGoOn) {
  D3DObject* m = Character();
  ASSERT_NE(m, nullptr);
  std::vector<Heard> heard;
  m->eventCallback = Record;
  m->eventArg = &heard;
  ASSERT_EQ(m->SetAnimationByName("wave", 0), S_OK);
  Play(m, 1.0);
  const d3dx::Matrix held = Frame(m, "Arm")->TransformationMatrix;
  // The key (cos 45°, sin 45°, 0, 0) is -90 degrees about X in the device's sense.
  EXPECT_TRUE(Near(held, d3dx::MatrixMultiply(d3dx::MatrixRotationX(-1.5707964f), d3dx::MatrixTranslation(1, 0, 0))));
  // Reaching the end switches the track off and disarms it, which is why the next half second
  // neither moves the arm nor adds a third entry to heard.
  EXPECT_FALSE(Track(m, m->currentTrack).Enable);
  EXPECT_EQ(m->trackArmed[m->currentTrack], 0);
  Play(m, 0.5);
  EXPECT_TRUE(Near(Frame(m, "Arm")->TransformationMatrix, held));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].kind, 2);
  EXPECT_EQ(heard[0].value, 99u);
  EXPECT_EQ(heard[1].kind, -1);

  ASSERT_EQ(m->SetAnimationByName("walk", 0), S_OK);
  Play(m, 1.5);
  EXPECT_TRUE(Track(m, m->currentTrack).Enable);
  // The body's height is 1 plus the position in the set. After 1.5 s the one-second walk has
  // wrapped to 0.5, hence 1.5 and not 2.5.
  EXPECT_TRUE(Near(Frame(m, "Body")->TransformationMatrix, d3dx::MatrixTranslation(0, 1.5f, 0)));
  m->Release();
}

TEST_F(ModelAnimation, EventsReachTheCallbackAndSoundsPlayEachPass) {
  D3DObject* m = Character();
  ASSERT_NE(m, nullptr);
  std::vector<Heard> heard;
  m->eventCallback = Record;
  m->eventArg = &heard;
  ASSERT_EQ(m->SetAnimationByName("Walk", 0), S_OK);
  m->Update(0);
  // This is 63 steps, two full passes and a tenth of a third. The sound key comes early enough in
  // a pass to play a third time, while the callback's key comes later and is heard twice, each
  // time followed by the end key.
  Play(m, 2.1);
  ASSERT_EQ(heard.size(), 4u);
  const int kinds[] = {1, -1, 1, -1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(heard[i].set, "Walk");
    EXPECT_EQ(heard[i].kind, kinds[i]) << i;
  }
  EXPECT_EQ(heard[0].value, 7u);
  EXPECT_EQ(services_.soundsPlayed, (std::vector<unsigned>{12, 12, 12}));
  m->Release();
}

TEST_F(ModelAnimation, BadSwitchesAreLoggedWithTheModelAndTheSet) {
  D3DObject* m = Character();
  ASSERT_NE(m, nullptr);
  ClearLog();
  EXPECT_EQ(m->SetAnimationByName("run", 0), E_FAIL);
  EXPECT_EQ(m->SetAnimation(0, 7), D3DERR_INVALIDCALL);
  // The whole log is compared, so each failed switch may write one line only. A switch by name
  // shows the name asked for, a switch by number the index.
  EXPECT_EQ(Log(),
            "D3DObject::SetAnimation: E_FAIL \"character.x:run\"\r\n"
            "D3DObject::SetAnimation: D3DERR_INVALIDCALL \"character.x:7\"\r\n");
  m->Release();
}

TEST_F(ModelAnimation, DuplicateAnimatesAloneAndOutlivesItsSource) {
  D3DObject* source = Character();
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->SetAnimationByName("walk", 0), S_OK);
  source->Update(0.5);
  // The source is half way through its walk, yet the copy starts with both tracks disabled and
  // disarmed.
  D3DObject* copy = source->Duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(Track(copy, 0).Enable);
  EXPECT_FALSE(Track(copy, 1).Enable);
  EXPECT_EQ(copy->trackArmed[0] + copy->trackArmed[1], 0);
  source->Release();
  services_.soundsPlayed.clear();
  // The copy's event keys still lead to live records and sounds.
  std::vector<Heard> heard;
  copy->eventCallback = Record;
  copy->eventArg = &heard;
  ASSERT_EQ(copy->SetAnimationByName("walk", 0), S_OK);
  Play(copy, 0.9);
  EXPECT_EQ(services_.soundsPlayed, std::vector<unsigned>{12});
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].value, 7u);
  // 27 steps from the start of the set give 1 + 0.9. Had the copy taken over the source's position
  // of 0.5, it would have wrapped to 0.4 and stood at 1.4.
  EXPECT_TRUE(Near(Frame(copy, "Body")->TransformationMatrix, d3dx::MatrixTranslation(0, 1.9f, 0)));
  copy->Release();
}

TEST_F(ModelAnimation, ModelReleasedByItsOwnEventLivesUntilTheAdvanceEnds) {
  D3DObject* m = Character();
  ASSERT_NE(m, nullptr);
  int released = 0;
  m->releaseCallback = [](D3DObject*, void* arg) { ++*static_cast<int*>(arg); };
  m->releaseArg = &released;
  m->eventCallback = [](D3DObject* model, const char*, const AnimationEventData* data, void*) {
    if (data && data->kind == 1) model->Release();
  };
  ASSERT_EQ(m->SetAnimationByName("walk", 0), S_OK);
  // The callback drops the test's only reference in the middle of this call, so m must not be
  // touched afterwards. 0.6 s stays within the first one-second pass; a second event of this kind
  // would release the model twice.
  m->AdvanceTime(0.6);
  EXPECT_EQ(released, 1);
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  EXPECT_TRUE(LiveObjects().empty());
}

TEST_F(ModelAnimation, DemoPuppetPlaysEachOfItsSets) {
  D3DObject* m = Load(std::string(VOSTREL_SOURCE_DIR) + "/content/mesh/puppet.x");
  ASSERT_NE(m, nullptr) << Log();
  std::vector<Heard> heard;
  m->eventCallback = Record;
  m->eventArg = &heard;
  EXPECT_EQ(m->animationCount, 3);
  // The wave has to come last: the closing check that the current track is disabled holds only for
  // a set that plays once.
  for (const char* set : {"idle", "walk", "wave"}) {
    ASSERT_EQ(m->SetAnimationByName(set, 0.2), S_OK) << set;
    Play(m, 2.0);
    EXPECT_EQ(m->Render(), S_OK);
  }
  // Two footsteps a pass of the walk; the wave greets once and ends.
  int steps = 0, greetings = 0;
  for (const Heard& h : heard) {
    steps += h.kind == 1;
    greetings += h.kind == 2;
  }
  EXPECT_GE(steps, 3);
  EXPECT_EQ(greetings, 1);
  EXPECT_FALSE(Track(m, m->currentTrack).Enable);
  EXPECT_EQ(Log(), "");
  m->Release();
}
