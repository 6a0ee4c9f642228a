// A step's watch on its sprite: the sprite's destructor marks every watch of the steps
// running on it, so a step whose callback deleted the sprite stops without touching it; and
// a callback that started another animation (or loaded another file) ends the step that
// called it, which would otherwise go on with the cursors of the animation it replaced.
#pragma once

#include "graphics/sprite/sprite.h"

class SpriteDeathWatch {
 public:
  explicit SpriteDeathWatch(ISprite* sprite)
      : outer(sprite->watch_), generation(sprite->animationGeneration_), sprite_(sprite) {
    sprite->watch_ = this;
  }
  ~SpriteDeathWatch() {
    if (!deleted) sprite_->watch_ = outer;
  }
  SpriteDeathWatch(const SpriteDeathWatch&) = delete;
  SpriteDeathWatch& operator=(const SpriteDeathWatch&) = delete;

  // After a callback: the sprite is gone or plays something else.
  bool Interrupted() const { return deleted || sprite_->animationGeneration_ != generation; }

  bool deleted = false;
  SpriteDeathWatch* outer;
  const std::uint32_t generation;

 private:
  ISprite* sprite_;
};
