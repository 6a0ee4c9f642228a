// What a disc image file must be before the disc library reads it. The library trusts what
// it reads: a cue sheet's data file is opened with a blocking open (a FIFO holds the caller
// for good), and an nrg image's chunk sizes are used unchecked (a huge one reads far outside
// the library's buffer). The checks here read the files themselves, opening nothing that may
// block, so that a damaged image is refused with a reason instead.
#pragma once

#include <string>

namespace platform {

enum class DiscImageKind {
  kSheet,  // a cue sheet (or the bin beside one) or a cdrdao toc file, by its name
  kNrg,    // a file that ends with an nrg footer
  kNone,   // anything else: no disc image
};

struct DiscImageCheck {
  DiscImageKind kind = DiscImageKind::kNone;
  std::string problem;  // empty when the library may read the image
};

// `path` must name a regular file (the caller has checked it).
DiscImageCheck CheckDiscImage(const std::string& path);

}  // namespace platform
