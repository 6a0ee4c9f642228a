// A turning magic circle on the ground: every 0.1 s of its local time it lays a ring quad
// that turns a little and fades; it never ends by itself. The dispatcher hands it to its
// caller, who moves it and stops it (SetAlpha(0) ends it at its next update).
#pragma once

#include <cstdint>

#include "effects/spell_effect.h"

namespace efEffect {

class CMagicSquare : public CSpellEffect {
 public:
  CMagicSquare(float size, const D3DXVECTOR3& position, D3DCOLOR colour);
  void SetPosition(const D3DXVECTOR3& p) override { position = p; }
  // The one-integer setter of the effect interface: 0 stops the magic square at its next
  // update, any other value lets it run.
  void SetAlpha(unsigned value) override { stopped = value == 0 ? 1 : 0; }
  bool Update(double step) override;

  std::uint8_t stopped = 0;
  float size;
  D3DCOLOR colour;
};

// The colour of a variant (1 to 4; any other the default green).
D3DCOLOR MagicSquareColour(int variant);

}  // namespace efEffect
