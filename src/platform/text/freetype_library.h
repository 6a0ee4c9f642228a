// The FreeType library object shared by the open fonts. FreeType's library is not safe for
// concurrent face creation, so opening and closing faces goes through its lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>

namespace platform::text {

struct FreeTypeLibrary {
  FT_Library library = nullptr;
  std::mutex lock;
  ~FreeTypeLibrary();
};

// The running library, or null before StartEngine and after StopEngine.
std::shared_ptr<FreeTypeLibrary> CurrentLibrary();

}  // namespace platform::text
