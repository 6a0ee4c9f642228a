// The typed-text queue: the characters of a page scheduled one after the other at the
// per-character delay and drawn into the message window when their time has come. The
// queue lives for one page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class D3DFont;

using TextPieceDraw = void (*)(int x, int y, D3DFont* font, std::uint32_t colour, const char* text);

struct TextPiece {
  double due = 0.0;  // below 0: already drawn
  TextPieceDraw draw = nullptr;
  int x = 0, y = 0;
  D3DFont* font = nullptr;  // one reference, held until drawn
  std::uint32_t colour = 0;
  std::string text;
};

constexpr int kNoDrawPoint = 0x7FFFFFFF;

struct TextQueue {
  std::vector<TextPiece> pieces;
  double nextDue = 0.0;
  double clock = 0.0;
  int endX = 0, endY = 0;  // after the last scheduled character
  double displayTime = 0.0;
  bool wheelPending = false;
  double delayOverride = -1.0;
  int drawPointX = kNoDrawPoint, drawPointY = kNoDrawPoint;
  int columns = 28;
  // The page's length-based wait in ms (grows with each line laid out).
  int pageLengthWait = 0;
};

TextQueue& TextQueueState();

// The per-character delay now: the override when not negative, else the "TextSpeed" one.
double CurrentCharacterDelay();

// Appends a piece due at the next due time (taking a reference on the font); with
// `advance` the next due time grows by the per-character delay. Then records the end
// position of the text for the enter cursor.
void AddTextPiece(TextPieceDraw draw, int x, int y, D3DFont* font, std::uint32_t colour, const char* text,
                  bool advance);
// The position after a character laid out at (x, y) with `bytes` bytes, for the enter
// cursor (kept only while no backlog view exists).
void RecordTextEnd(int x, int y, int bytes, D3DFont* font);
// Draws every piece whose due time has come.
void FireDueTextPieces();
// Makes every pending piece due now.
void MakeAllTextDue();
bool AllTextShown();
// Empties the queue and restarts its clock and due time (a new page).
void ClearTextQueue();
// ClearTextQueue, and every setting of the queue back to its start value.
void ResetTextQueue();
// 28 while a backlog view exists, else the column count.
int GetTextColumn();
