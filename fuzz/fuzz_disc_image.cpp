// Disc image files from outside: a cue sheet, a toc file and an nrg image, as the checks made
// before the disc library reads them see each, give a kind and a verdict, never a read past
// the file or a wait on what it names.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/audio/disc_image_check.h"

namespace {

std::string g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/fuzz_disc_image.XXXXXX";
  if (::mkdtemp(folder)) g_folder = folder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_folder.empty()) return 0;
  std::size_t sum = 0;
  for (const char* name : {"/disc.nrg", "/disc.cue", "/disc.toc"}) {
    const std::string path = g_folder + name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
    const platform::DiscImageCheck check = platform::CheckDiscImage(path);
    sum += check.problem.size() + static_cast<std::size_t>(check.kind);
    std::remove(path.c_str());
  }
  volatile std::size_t sink = sum;
  (void)sink;
  return 0;
}
