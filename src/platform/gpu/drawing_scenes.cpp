/*
 * Keeps one record of the scene on top, turning its name into a mask bit and counting arrivals for
 * the program cache to poll.
 */
#include "platform/gpu/drawing_scenes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform::gpu {
namespace {

DrawingScenes g_drawingScenes;

SceneMask SceneBitOf(std::string_view name) {
  constexpr std::size_t kBits = 64;
  static std::vector<std::string> names;
  std::size_t i = 0;
  while (i < names.size() && names[i] != name) ++i;
  if (i == names.size() && names.size() < kBits) names.emplace_back(name);
  // With 64 names stored, a new one leaves i at 64; clamping gives bit 63.
  return SceneMask{1} << std::min(i, kBits - 1);
}

}  // namespace

void SetDrawingScene(std::string_view top, bool arrived) {
  g_drawingScenes.top = top.empty() ? 0 : SceneBitOf(top);
  if (arrived) ++g_drawingScenes.arrivals;
}

const DrawingScenes& CurrentDrawingScenes() { return g_drawingScenes; }

}  // namespace platform::gpu
