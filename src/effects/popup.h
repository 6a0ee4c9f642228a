// Words and numbers that rise above a point for a moment: a popup spawns its label and
// digit quads (layer 8, over the scene, never depth-tested) at its first update and ends.
// Digits come from the "Panel" sheet, one row of ten digits per kind.
#pragma once

#include <cstdint>

#include "effects/spell_effect.h"

namespace efEffect {

constexpr int kPopupMaxDigits = 10;

class CPopup : public CSpellEffect {
 public:
  // kind 2 to 5: 2 digits of row 1, 3 and 5 label and digits of row 0, 4 digits of row 2.
  // The label is "hit3" with the flag, else "hit4" (kinds 3 and 5 only).
  CPopup(const D3DXVECTOR3& position, std::int64_t number, int kind, bool labelFlag);
  bool Update(double step) override;

  // The texture rectangle (u0, v0, u1, v1) of a digit in a row of the sheet.
  static D3DXVECTOR4 DigitRect(int digit, int row);

  D3DXVECTOR3 origin;
  std::uint64_t magnitude = 0;
  std::uint8_t digits[kPopupMaxDigits] = {};  // least significant first
  int count = 0;
  int kind;
  std::uint8_t labelFlag;
  int row;
};

// The popup creators: the number is the 32-bit integer a request holds in its first value.
CEffect* MakePopupDigits(const D3DXVECTOR3& position, std::int32_t number);                // kind 2
CEffect* MakePopupHit(const D3DXVECTOR3& position, std::int32_t number, bool labelFlag);   // kind 3
CEffect* MakePopupDigitsAlt(const D3DXVECTOR3& position, std::int32_t number);             // kind 4
CEffect* MakePopupHitAlt(const D3DXVECTOR3& position, std::int32_t number, bool labelFlag);  // kind 5

}  // namespace efEffect
