/*
 * Remembers whether the picture decoders work, as a state read and changed only under the graphics
 * lock. WIC_EnsureFactory runs the check only while the state is "not tried" and otherwise answers
 * from it; WIC_CreateFactory repeats the check whatever the state.
 */
#include "graphics/imaging_factory.h"

#include <mutex>
#include <string>

#include "graphics/d3d_application.h"
#include "platform/image/image.h"

namespace {

int g_state = kImagingFactoryNotTried;

std::function<bool()>& Probe() {
  static std::function<bool()> probe;
  return probe;
}

// A one-pixel picture written and read back through the platform decoders.
bool DecodersAnswer() {
  // The three colour bytes differ, so a swapped channel fails the comparison; the mask leaves
  // alpha out of it.
  platform::image::Image image;
  image.info.width = image.info.height = 1;
  image.pixels = {0xFF204060u};
  const auto bmp = platform::image::EncodeBmp(image);
  platform::image::Image back;
  std::string error;
  return !bmp.empty() && platform::image::DecodeImage(bmp.data(), bmp.size(), &back, &error) &&
         back.pixels.size() == 1 && (back.pixels[0] & 0xFFFFFF) == 0x204060u;
}

}  // namespace

bool WIC_CreateFactory() {
  std::lock_guard lock(D3D_GraphicsLock());
  const auto& probe = Probe();
  g_state = (probe ? probe() : DecodersAnswer()) ? kImagingFactoryAvailable : kImagingFactoryFailed;
  return g_state == kImagingFactoryAvailable;
}

void WIC_Release() {
  std::lock_guard lock(D3D_GraphicsLock());
  if (g_state == kImagingFactoryAvailable) g_state = kImagingFactoryNotTried;
}

int WIC_FactoryState() {
  std::lock_guard lock(D3D_GraphicsLock());
  return g_state;
}

bool WIC_EnsureFactory() {
  std::lock_guard lock(D3D_GraphicsLock());
  // WIC_CreateFactory takes the graphics lock again on this thread, so that lock has to be
  // recursive.
  if (g_state == kImagingFactoryNotTried) WIC_CreateFactory();
  return g_state == kImagingFactoryAvailable;
}

// Leaves the state alone: a new probe counts only at the next creation. An empty function brings
// back the decoder check.
void WIC_SetFactoryProbe(std::function<bool()> probe) {
  std::lock_guard lock(D3D_GraphicsLock());
  Probe() = std::move(probe);
}
