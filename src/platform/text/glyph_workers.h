// Characters of a font rendered ahead on worker threads: a page of new kanji rasterises on
// several cores while its caller converts and uploads the glyphs that are ready. Each worker
// has its own FreeType library and opens its own faces (kept for the next batches), so no
// FreeType object is shared between threads; results are the same as the font's own face
// gives (see glyph_render.h). The caller takes the results in any order: a character no
// worker has started is rendered by the caller itself, one a worker is rendering is waited
// for. Only FreeType and plain memory are touched off the caller's thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/text/text_font.h"

namespace platform::text {

class GlyphBatch {
 public:
  // Starts rendering the characters with their layout origin at (x, y). With no workers
  // (a one-core machine, or after StopGlyphWorkers) everything is rendered on Take.
  static std::unique_ptr<GlyphBatch> Start(TextFont& font, std::vector<char32_t> characters, float x, float y);
  // Characters not yet started are left undone; ones being rendered finish on their worker.
  ~GlyphBatch();
  GlyphBatch(const GlyphBatch&) = delete;
  GlyphBatch& operator=(const GlyphBatch&) = delete;

  std::size_t Size() const;
  // The coverage of character i, as TextFont::Render gives it; valid while the batch lives.
  Status Take(std::size_t i, GlyphCoverage* out);

  struct Shared;

 private:
  GlyphBatch() = default;
  TextFont* font_ = nullptr;
  std::shared_ptr<Shared> shared_;
};

// How many workers render ahead (0 on a machine with one core).
int GlyphWorkerCount();
// Ends the workers (joined) and closes their faces; the next batch starts them again.
void StopGlyphWorkers();

}  // namespace platform::text
