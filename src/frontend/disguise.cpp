#include "frontend/disguise.h"

#include <memory>

#include "core/log.h"

TDISGUISE* g_activeDisguise = nullptr;
TDISGUISE* g_lastDisguise = nullptr;

namespace {

// The black screen: it keeps the game paused and covered; closing asks the quit question.
class BlackScreenDisguise final : public TDISGUISE {
 public:
  bool PresentAllowed() override { return true; }
};

std::unique_ptr<TDISGUISE> g_blackScreen;

}  // namespace

bool ToggleDisguise() {
  if (g_activeDisguise) {
    if (!g_activeDisguise->AllowsRemoval()) return true;
    g_activeDisguise = nullptr;
    return false;
  }
  if (!g_blackScreen) g_blackScreen = std::make_unique<BlackScreenDisguise>();
  g_activeDisguise = g_lastDisguise = g_blackScreen.get();
  LogPrint("ToggleDisguise: black screen");
  return true;
}
