// Replies of the update server: reading one never crashes or reads past it, and whatever it
// offers (nothing, without the release key's signature) names only safe files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/online/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto manifest = ReadUpdateManifest(text, UpdatePublicKey())) {
    for (const UpdateFile& file : manifest->files)
      if (!IsSafeDownloadName(file.name)) __builtin_trap();
  }
  if (IsSafeDownloadName(UrlFileName(text)) && UrlFileName(text).find('/') != std::string::npos) __builtin_trap();
  return 0;
}
