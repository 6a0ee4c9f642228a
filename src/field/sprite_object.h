// `CSpriteObj`: a field object drawn by a sprite. Each update picks the animation to play
// (with a direction pattern, the drawing that matches the angle under which the field camera
// sees the object), steps it and places the sprite from the channels.
#pragma once

#include <memory>
#include <string>

#include "field/field_object.h"

class ISprite;

namespace brosselt {

class CSpriteObj : public CObject {
 public:
  CSpriteObj();
  ~CSpriteObj() override;

  void Release() override;
  // Loads the sprite file with the sprite texture reduction in force; false (no sprite) on failure.
  bool Load(const char* name) override;
  void ClearAnime() override { current_.clear(); }
  // Requests the animation (a name or a direction pattern such as "STAND_%d") and starts a newly
  // chosen one at `time` without advancing anything.
  void SetAnime(const char* name, bool loop, double time) override;
  double GetAnimeTime(const char* name) const override;
  void Update(double dt) override;
  void Render(int pass, int layer) override;

  ISprite* Sprite() const { return sprite_.get(); }
  const std::string& CurrentAnime() const { return current_; }
  float RelativeAngle() const { return relativeAngle_; }

 protected:
  const char* ClassName() const override { return "CSpriteObj"; }

 private:
  std::shared_ptr<ISprite> sprite_;
  float relativeAngle_ = 0.0f;  // the yaw seen from the camera, as last used (radians)
  std::string current_;         // what the sprite plays
  std::string requested_;       // the name or pattern SetAnime gave
};

}  // namespace brosselt
