// `articulated::CArticulated`: one on-screen instance of an articulated model. It holds its
// project (shared with every instance of the same file), the animation it plays and the play
// clock, a tint, the evaluated pose and the placement that puts it on the screen. Used from the
// frame thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/articulated/pose_types.h"
#include "graphics/articulated/ss_records.h"
#include "platform/win_types.h"

namespace articulated {

class CDrawContext;

using AnimationPair = std::pair<const SsAnimePack*, const SsAnimation*>;

class CArticulated : public std::enable_shared_from_this<CArticulated> {
 public:
  using BlendHook = std::function<Blend(const std::shared_ptr<CArticulated>&, Blend, ChangeBlend_Timing)>;
  using EndHook = std::function<void(const std::shared_ptr<CArticulated>&, double)>;

  // A model of the project file at `path`, playing the first animation of the first pack that
  // has one; empty when the project cannot be loaded (logged).
  static std::shared_ptr<CArticulated> Create(const char* path, UINT mipLevels);
  virtual ~CArticulated();

  // "pack:animation", or an animation name looked up in the current pack, then in the others; a
  // pack name alone selects a pack's only animation.
  AnimationPair ResolveAnimation(const char* name) const;
  AnimationPair FindAnimation(const char* packName, const char* animationName) const;
  bool SetAnimation(const AnimationPair& pair, bool looping, double start);
  void Update(double seconds);

  bool SetColor(std::uint32_t argb);
  bool SetAlpha(float alpha);
  bool SetPosition(float x, float y, float z);
  // Brings pose, placement matrix and vertices up to date.
  void Refresh();

  // Pose (pose_*.cpp).
  void BuildPartStates(const SsAnimePack* pack, const SsAnimation* animation);
  void UpdatePose(const SsAnimePack* pack, const SsAnimation* animation);
  void ApplyPartColor(SPartState& state);

  // Placement and drawing (placement.cpp, draw.cpp).
  void ApplyTransform();
  void Draw(CDrawContext& context, Blend filter);

  const std::shared_ptr<const SsProject>& Project() const { return project_; }
  const SsAnimePack* CurrentPack() const { return pack_; }
  const SsAnimation* CurrentAnimation() const { return animation_; }
  double Time() const { return time_; }
  double Length() const { return length_; }
  int Frame() const { return frame_; }
  int LastFrame() const { return lastFrame_; }
  bool Running() const { return running_; }
  bool Looping() const { return looping_; }
  bool PoseDirty() const { return poseDirty_; }
  bool TransformPending() const { return transformPending_; }
  std::uint32_t Color() const { return tint_; }
  float Alpha() const { return opacity_; }
  const std::vector<SPartState>& PartStates() const { return states_; }
  const std::vector<SPartState*>& DrawList() const { return drawList_; }

  // Owners write these directly (a change of rotation or mirror also sets transform.matrixDirty).
  BlendHook blendHook;
  EndHook endHook;
  STransform transform;
  double speed = 1.0;

 private:
  friend struct STransform;
  CArticulated() = default;
  bool AttachProject(const char* canonicalPath, UINT mipLevels);
  // One clock step of d seconds; true when the update should stop.
  bool Step(double d, std::shared_ptr<CArticulated>& self);
  void RecomputeFrame();
  void ClampToEnd();
  void SetFrame(int frame);
  void EvaluateAttributes(SPartState& state);
  void DrawPart(CDrawContext& context, Blend filter, SPartState& state);

  std::shared_ptr<const SsProject> project_;
  const SsAnimePack* pack_ = nullptr;
  const SsAnimation* animation_ = nullptr;
  double length_ = 0;
  double time_ = 0;
  int lastFrame_ = 0;
  int frame_ = 0;
  bool running_ = false;
  bool looping_ = false;
  bool restartPending_ = false;
  std::vector<SPartState> states_;
  std::vector<SPartState*> drawList_;
  std::uint32_t tint_ = 0xFFFFFFFF;
  float opacity_ = 1.0f;
  bool poseDirty_ = false;
  bool transformPending_ = false;
};

}  // namespace articulated
