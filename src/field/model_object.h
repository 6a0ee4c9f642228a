// `CModelObj`: a field object drawn by an animated X-file model held in a field map of its
// own. Each update switches to the requested animation (blending from a running one), places
// the model from the channels, passes the colour's alpha to its vertex colours and advances it.
#pragma once

#include <memory>
#include <string>

#include "field/field_object.h"
#include "platform/gpu/d3dx_math.h"

class CFieldMap;

namespace brosselt {

// The animation a model plays for a requested name: a direction pattern ending in its one
// "%d" becomes the first direction's name ("ATTACK0_%d" plays "ATTACK0_1"); any other name
// is played as it is.
std::string ModelAnimationName(const char* name);

class CModelObj : public CObject {
 public:
  // Blend time from a running animation into a newly requested one, in seconds.
  static constexpr double kBlendTime = 0.2;

  CModelObj();
  ~CModelObj() override;

  void Release() override;
  // Loads the model (a relative path lies in the models' folder) with its material extension,
  // with the model texture reduction in force; false (no model) on failure.
  bool Load(const char* path) override;
  void ClearAnime() override { current_.clear(); }
  void SetAnime(const char* name, bool loop, double time) override;
  double GetAnimeTime(const char* name) const override;
  void Update(double dt) override;

  CFieldMap* Map() const { return map_.get(); }
  const std::string& CurrentAnime() const { return current_; }
  // The placement the channels give: scaling by scale x size factor, then the rotation
  // (yaw, pitch, roll) about the centre and the move to position + offset (+ height offset).
  D3DXMATRIX WorldMatrix() const;

 protected:
  const char* ClassName() const override { return "CModelObj"; }

 private:
  std::shared_ptr<CFieldMap> map_;
  std::string current_;
  std::string requested_;
};

}  // namespace brosselt
