// Font files read through one mapping each: every FreeType face opened on a file, whichever
// library it belongs to (the drawing thread's, each glyph worker's, the menu's), reads the
// same pages. A face opened by file name maps the file anew, and the kernel counts each
// mapping's pages apart: the nine faces of a run held the Japanese font nine times over.
#pragma once

#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace platform::text {

// FT_New_Face on the file's shared mapping, which stays for the rest of the process (the
// few font files a run uses keep only the pages their faces read); FreeType's error code.
// Where the file cannot be mapped, FreeType opens it its own way.
int NewSharedFace(FT_LibraryRec_* library, const std::string& file, long index, FT_FaceRec_** face);

}  // namespace platform::text
