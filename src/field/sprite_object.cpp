/*
 * Drives one sprite from a field object's state. Load creates the sprite, SetAnime stores the
 * wanted name or pattern and runs an Update that advances nothing, and Update turns the yaw seen
 * from the camera into a drawing number and mirror flag, switches the animation if the name
 * differs, steps it and copies the placement into the sprite. Render draws what the last Update
 * left there, so a moved object shows its new place only after another Update.
 */
#include "field/sprite_object.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "core/log.h"
#include "core/settings.h"
#include "field/field_map_info.h"
#include "field/render_pass_rules.h"
#include "field/sprite_direction.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"

namespace brosselt {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
// The two words differ in bit 16 alone (25 = 16 + 9), so that bit is what a looped request adds.
constexpr std::uint32_t kLoopFlags = 25;
constexpr std::uint32_t kOnceFlags = 9;

std::int32_t IgnoreEvent(ISprite*, std::int32_t, void*) { return 1; }
std::int32_t IgnoreEnd(ISprite*, double, void*) { return 1; }

}  // namespace

CSpriteObj::CSpriteObj() = default;

CSpriteObj::~CSpriteObj() { Release(); }

void CSpriteObj::Release() { sprite_.reset(); }

bool CSpriteObj::Load(const char* name) {
  Release();
  // The divisor is global, so it is set for this one creation and put back to 1 before the null
  // check; a failed load leaves no reduction behind for other textures.
  g_textureSizeDivisor = static_cast<UINT>(FieldTextureDivisor(g_Settings.CharReduce));
  ISprite* sprite = ISprite::Create(name);
  g_textureSizeDivisor = 1;
  if (!sprite) return false;
  sprite_.reset(sprite);
  sprite->mode = kSpriteModeField;
  sprite->pixelsPerUnit = 40.0f;
  return true;
}

void CSpriteObj::SetAnime(const char* name, bool loop, double time) {
  // A null name becomes an empty request, which leaves the running animation in place.
  requested_ = name ? name : "";
  std::string formatted;
  if (IsDirectionPattern(requested_) && !FormatDirectionName(requested_, 0, &formatted))
    LogPrint("CSpriteObj: animation pattern \"%s\" must hold exactly one %%d; it is played as a plain name.",
             requested_.c_str());
  // This replaces the whole flag word, mirror bit included; the Update below sets the mirror bit
  // again.
  if (sprite_) sprite_->flags = loop ? kLoopFlags : kOnceFlags;
  // The sign carries the meaning: for a time of 1.5, Update(-1.5) gets a step of 0 and a start of
  // 1.5. The time must not be negative, or it would advance the sprite.
  Update(-time);
}

double CSpriteObj::GetAnimeTime(const char* name) const {
  return sprite_ ? sprite_->GetAnimationLength(name) : 0.0;
}

void CSpriteObj::Update(double dt) {
  if (!HasFlag(kActive) || !sprite_) return;
  const double d = std::fabs(dt);
  const double step = timeRate_ * std::max(dt, 0.0);
  AdvanceDirection(step);
  // The direction may have run an animation command that replaced nothing we hold here, but
  // keep the sprite alive for the rest of the update all the same.
  const std::shared_ptr<ISprite> sprite = sprite_;
  if (!sprite) return;

  // The difference of two wrapped angles can be negative, hence the outer wrap; SnapViewAngle
  // takes angles from 0 up to 2 pi.
  const float relative = WrapTurn(WrapTurn(GetYaw()) - WrapTurn(g_FieldMapInfo.camera.yaw));
  std::string wanted;
  std::size_t cut = 0;
  bool mirror = false;
  // Formatting with 0 only tests the pattern here; a malformed one falls to the plain-name branch.
  if (IsDirectionPattern(requested_) && FormatDirectionName(requested_, 0, &wanted)) {
    // The stored angle is both the previous choice and the new result, which carries the
    // hysteresis from one update to the next.
    relativeAngle_ = SnapViewAngle(relativeAngle_, relative);
    const SSpriteDirection direction =
        SpriteDirectionFor(definition.directionMode, WrapDegrees(relativeAngle_ * kDegreesPerRadian));
    FormatDirectionName(requested_, direction.number, &wanted);
    mirror = direction.mirror;
    cut = 2;
  } else {
    relativeAngle_ = relative;
    mirror = WrapDegrees(relativeAngle_ * kDegreesPerRadian) < 180.0f;
    wanted = requested_.substr(0, 31);
  }

  // The sprite is touched only when the name changes, so repeating a request does not restart it;
  // ClearAnime empties current_ and forces a new start.
  if (!requested_.empty() && strcasecmp(wanted.c_str(), current_.c_str()) != 0) {
    double start = d;
    // For a pattern the last two characters are left out: "STAND_1" and "STAND_3" are compared
    // over five characters, "STAND", and count as one motion.
    const std::size_t same = wanted.size() > cut ? wanted.size() - cut : 0;
    // Only the direction changed: the motion keeps its phase.
    if (!current_.empty() && strncasecmp(wanted.c_str(), current_.c_str(), same) == 0) start = sprite->elapsed;
    sprite->SetAnimation(wanted.c_str(), sprite->flags, start);
    current_ = wanted;
  }
  sprite->eventCallback = IgnoreEvent;
  sprite->eventArgument = this;
  sprite->endCallback = IgnoreEnd;
  sprite->endArgument = this;
  if (mirror)
    sprite->flags |= kSpriteMirrorX;
  else
    sprite->flags &= ~kSpriteMirrorX;
  sprite->StepAnimation(step);

  const float size = definition.sizeFactor;
  sprite->position[0] = position_.x + offset_.x;
  sprite->position[1] = position_.y + offset_.y + definition.heightOffset;
  sprite->position[2] = position_.z + offset_.z;
  sprite->scale[0] = scale_.x * size;
  sprite->scale[1] = scale_.y * size;
  sprite->scale[2] = scale_.z;
  sprite->colour = FieldColorFromValue(colour_);
  sprite->angle = angle_.z;
}

void CSpriteObj::Render(int pass, int layer) {
  if (!HasFlag(kVisible) || !sprite_ || sprite_->mode != layer) return;
  // The top byte of the colour is alpha. A translucent sprite skips pass 0 and draws both of its
  // passes, in order, during pass 1.
  if ((sprite_->colour >> 24) < 255) {
    if (pass == 0) return;
    if (pass == 1) {
      sprite_->Draw3D(0);
      sprite_->Draw3D(1);
      return;
    }
  }
  sprite_->Draw3D(pass);
}

}  // namespace brosselt
