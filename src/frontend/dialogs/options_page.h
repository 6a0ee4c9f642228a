// The "その他" page of the settings dialog: automatic cursor movement and its speed, balloon
// help and its delay, the disguise kinds, the cursor picture, pausing while inactive, two
// scenario options, the texture filters (offered by what the device can do, applied at
// once) and three battle options. A few older settings without controls are still saved
// and reset here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dialogs/dialog_page.h"
#include "platform/gpu/d3d9_types.h"

// "AdvNude": a content gate of the scenario. It is a convenience for the player, not access
// control: the settings file is the player's own to edit. Not read at start-up; the page
// stores it (as 0) only for a logged-in player and otherwise clears it for the run.
extern std::int32_t g_AdvNude;

// The texture filter values (0 point, 1 linear, 2..5 anisotropic ×2..×16) the device
// offers for minification or magnification, in order.
std::vector<int> TextureFilterChoices(const D3DCAPS9& caps, bool magnification);

class OptionsPageProc : public platform::DialogPageProc {
 public:
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnDestroy(platform::DialogPage& page) override;
};
