/*
 * Shows a number as a row of digit quads, with a word label for two of the kinds. The constructor
 * drops the sign and splits the magnitude into digits; Update then sizes and places the quads for
 * the view of that moment and returns false. Each quad rises and fades without the popup, so later
 * camera moves do not change its size or spacing.
 */
#include "effects/popup.h"

#include <cmath>
#include <new>

#include "effects/spawn_helpers.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/effect_view.h"

namespace efEffect {

namespace {

constexpr double kPopupLife = 1.2;
constexpr int kPopupLayer = 8;

int RowOfKind(int kind) { return kind == 2 ? 1 : kind == 4 ? 2 : 0; }

// A rising white quad of the popup layer: p0 + (0, rise, 0) x sqrt(seconds), fading after
// 80% of its life.
CBillboard* RisingQuad(const char* texture, const D3DXVECTOR3& at, const D3DXVECTOR2& half, const D3DXVECTOR4& rect,
                       float rise, bool lowest) {
  auto* q = new (std::nothrow) CBillboard(kPopupLife, SBillboardParam(0, at, half, 0xFFFFFFFFu, rect), kPopupLayer);
  if (!q) return nullptr;
  q->depthTest = false;
  // The rise is fast at first and then slows: half of `rise` after 0.25 s, about 1.1 times it at
  // the end of the 1.2 s life.
  q->positionChannel.tween = TweenVec3Rate;
  q->positionChannel.ease = EaseSqrt;
  q->positionChannel.p1 = {0, rise, 0};
  SetAlphaEnvelope(q, 0.0f, 0.8f);
  return EnterPiece(q, texture, lowest);
}

}  // namespace

CPopup::CPopup(const D3DXVECTOR3& p, std::int64_t number, int kind_, bool flag)
    : CSpellEffect(16, 0.0), origin(p), kind(kind_), labelFlag(flag ? 1 : 0), row(RowOfKind(kind_)) {
  position = p;
  // The magnitude in unsigned 64-bit arithmetic: the most negative number has no positive
  // counterpart in its own type.
  magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  std::uint64_t v = magnitude;
  // The body runs before the test, so 0 still yields one digit. A 32-bit magnitude has at most ten
  // digits and fits; a longer number would keep its lowest ten.
  do {
    digits[count++] = static_cast<std::uint8_t>(v % 10);
    v /= 10;
  } while (v != 0 && count < kPopupMaxDigits);
}

D3DXVECTOR4 CPopup::DigitRect(int d, int r) {
  // Cells are 32 by 48 texels, starting at v = 192, and two texels are left out on each side so
  // that filtering does not pick up a neighbour. Digit 3 of row 1 spans u 98 to 126 and v 242 to
  // 286, over 512.
  return {(32.0f * d + 2) / 512, (48.0f * r + 194) / 512, (32.0f * d + 30) / 512, (48.0f * r + 238) / 512};
}

bool CPopup::Update(double) {
  const float D = g_effectView.distance;
  // Beyond a distance of 80 the size grows in step with it, which holds the size on screen steady:
  // 160 gives 2.
  const float B = D <= 80 ? 1.0f : D / 80;
  const float l = 0.4f * B, h = 0.6f * B;
  const float rise = 1.5f * B;
  // Across the screen: perpendicular to the horizontal part of the view direction.
  D3DXVECTOR3 across(g_effectView.direction.z, 0, -g_effectView.direction.x);
  const float length = std::sqrt(across.x * across.x + across.z * across.z);
  // Looking straight up or down leaves no horizontal part, so the x axis stands in and a division
  // by zero is avoided.
  across = length > 1e-6f ? across / length : D3DXVECTOR3(1, 0, 0);
  if (kind == 3 || kind == 5) {
    // The label widens with the digit count. A single digit gets the larger factor, so its label
    // is not too narrow: half widths at B = 1 are 0.8 for one digit and 2.4 for four.
    const float F = count > 1 ? 1.5f : 2.0f;
    RisingQuad(labelFlag ? "hit3" : "hit4", origin, {count * l * F, F * h}, {0, 0, 1, 1}, rise, false);
  }
  if (kind >= 2 && kind <= 5) {
    for (int i = 0; i < count; ++i) {
      // The row is centred on the origin, with the lowest digit at the positive end of `across`:
      // three digits at B = 1 sit at 0.4, 0 and -0.4.
      const float offset = (count - 1) * 0.2f * B - i * 0.4f * B;
      RisingQuad("Panel", origin + across * offset, {l, h}, DigitRect(digits[i], row), rise, true);
    }
  }
  return false;
}

CEffect* MakePopupDigits(const D3DXVECTOR3& p, std::int32_t number) {
  return NoteEffect(new (std::nothrow) CPopup(p, number, 2, false));
}
CEffect* MakePopupHit(const D3DXVECTOR3& p, std::int32_t number, bool flag) {
  return NoteEffect(new (std::nothrow) CPopup(p, number, 3, flag));
}
CEffect* MakePopupDigitsAlt(const D3DXVECTOR3& p, std::int32_t number) {
  return NoteEffect(new (std::nothrow) CPopup(p, number, 4, false));
}
CEffect* MakePopupHitAlt(const D3DXVECTOR3& p, std::int32_t number, bool flag) {
  return NoteEffect(new (std::nothrow) CPopup(p, number, 5, flag));
}

}  // namespace efEffect
