/*
 * Schedules glyphs on a clock that starts at 0 with each page. AddTextPiece stamps a piece with
 * the next due time and takes a font reference; FireDueTextPieces draws what the clock has reached
 * and gives the reference back. Drawn pieces stay in the list with a negative due time until the
 * queue is cleared.
 */
#include "scenario/text_queue.h"

#include "core/settings.h"
#include "graphics/d3d_font.h"
#include "scenario/backlog.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"

namespace {

// Nulling the pointer keeps a later clear from releasing the same reference twice.
void DropFont(TextPiece& piece) {
  if (piece.font) piece.font->Release();
  piece.font = nullptr;
}

}  // namespace

TextQueue& TextQueueState() {
  static TextQueue queue;
  return queue;
}

double CurrentCharacterDelay() {
  const TextQueue& q = TextQueueState();
  return q.delayOverride >= 0.0 ? q.delayOverride : TextSpeedDelay(g_Settings.TextSpeed);
}

void RecordTextEnd(int x, int y, int bytes, D3DFont* font) {
  if (BacklogViewExists()) return;
  TextQueue& q = TextQueueState();
  const int cell = font ? font->cellWidth : 0;
  const int line = font ? static_cast<int>(font->lineHeight) : 0;
  // Three quarters of a cell past the last whole cell: 4 bytes at a cell of 24 end 66 to the right
  // of x.
  q.endX = x + static_cast<int>((bytes / 2 + 0.75) * cell);
  q.endY = y + line;
}

void AddTextPiece(TextPieceDraw draw, int x, int y, D3DFont* font, std::uint32_t colour, const char* text,
                  bool advance) {
  TextQueue& q = TextQueueState();
  TextPiece piece;
  piece.due = q.nextDue;
  piece.draw = draw;
  piece.x = x;
  piece.y = y;
  piece.font = font;
  if (font) ++font->refCount;
  piece.colour = colour;
  piece.text = text ? text : "";
  q.pieces.push_back(std::move(piece));
  if (advance) q.nextDue += CurrentCharacterDelay();
  // Reads the text back from the queue because the local piece has been moved from.
  RecordTextEnd(x, y, static_cast<int>(q.pieces.back().text.size()), font);
}

void FireDueTextPieces() {
  TextQueue& q = TextQueueState();
  // A draw function may schedule more pieces: walk by index.
  for (std::size_t i = 0; i < q.pieces.size(); ++i) {
    if (q.pieces[i].due < 0.0 || q.pieces[i].due > q.clock) continue;
    // Marked before the call, so a draw function that fires the queue again does not draw this
    // piece twice.
    q.pieces[i].due = -1.0;
    // Works on a copy, as pieces added while drawing can move the vector's storage.
    TextPiece piece = q.pieces[i];
    if (piece.draw) piece.draw(piece.x, piece.y, piece.font, piece.colour, piece.text.c_str());
    if (i < q.pieces.size()) DropFont(q.pieces[i]);
  }
}

// Draws nothing itself; the next FireDueTextPieces does, in queue order.
void MakeAllTextDue() {
  TextQueue& q = TextQueueState();
  for (TextPiece& piece : q.pieces)
    if (piece.due >= 0.0) piece.due = 0.0;
}

bool AllTextShown() {
  for (const TextPiece& piece : TextQueueState().pieces)
    if (piece.due >= 0.0) return false;
  return true;
}

void ClearTextQueue() {
  TextQueue& q = TextQueueState();
  // Pieces do not release their font when destroyed, so this has to come before the clear.
  for (TextPiece& piece : q.pieces) DropFont(piece);
  q.pieces.clear();
  q.nextDue = 0.0;
  q.clock = 0.0;
}

void ResetTextQueue() {
  ClearTextQueue();
  TextQueue& q = TextQueueState();
  q.displayTime = 0.0;
  q.wheelPending = false;
  q.delayOverride = -1.0;
  q.drawPointX = q.drawPointY = kNoDrawPoint;
  q.columns = 28;
}

int GetTextColumn() { return BacklogViewExists() ? 28 : TextQueueState().columns; }
