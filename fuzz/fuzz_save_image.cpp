// Save files from outside: the bytes as a whole save file (a ZF block) and as an uncompressed
// image. A taken image must lie inside the bytes, write back to an image that reads the same,
// and its script-state block must pass or fail its own check without reading past it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "scenario/read_records.h"
#include "scenario/save/save_image.h"
#include "scenario/script_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

namespace {

void CheckImage(const save::SaveImage& image) {
  const std::vector<std::uint8_t> bytes = save::SerializeSaveImage(image);
  save::SaveImage again;
  if (!save::ParseSaveImage(bytes.data(), bytes.size(), again)) __builtin_trap();
  if (again.body != image.body || again.scriptState != image.scriptState ||
      std::strcmp(again.header.title, image.header.title) != 0 ||
      std::strcmp(again.header.label, image.header.label) != 0)
    __builtin_trap();
  CheckScriptState(image.scriptState.data(), image.scriptState.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);  // exactly the bytes, nothing after them
  save::SaveImage image;
  if (save::ParseSaveImage(copy.data(), copy.size(), image)) CheckImage(image);
  save::SaveImage file;
  if (save::ParseSaveFile(copy.data(), copy.size(), file)) CheckImage(file);
  // The same bytes as the records of read pages and answers.
  std::vector<ReadTextEntry> pages;
  if (ParseReadTextFile(copy.data(), copy.size(), &pages)) {
    const std::vector<std::uint8_t> back = SerializeReadTextFile(pages);
    if (back != copy) __builtin_trap();
  }
  std::vector<ChoiceEntry> choices;
  if (ParseChoiceFile(copy.data(), copy.size(), &choices)) {
    const std::vector<std::uint8_t> back = SerializeChoiceFile(choices);
    if (back != copy) __builtin_trap();
  }
  return 0;
}
