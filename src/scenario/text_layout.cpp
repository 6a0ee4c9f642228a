/*
 * Turns marked-up CP932 text into placed glyphs, one visual line per call. DrawMessageLine
 * prepares the page, picks the point, colour and indent, and hands over to LayoutTextLine, which
 * reads from the caller's position until the line is full or ends. Typed glyphs go one by one into
 * the text queue; an untyped line goes to the callback in one call. The position carries over
 * between calls, so a long text is drawn by calling again until the position has passed its end.
 */
#include "scenario/text_layout.h"

#include <algorithm>
#include <cstring>

#include "core/frame_tick.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_font.h"
#include "scenario/global_words.h"
#include "scenario/message_window.h"
#include "scenario/name_plates.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_modes.h"
#include "scenario/read_records.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/text_queue.h"

namespace {

// Two-byte characters stored back to back; InTable walks them in pairs, so each entry has to stay
// two bytes long.
constexpr char kNoLineStart[] =
    "\x81\x66\x81\x68\x81\x8C\x81\x8D\x81\x41\x81\x42\x81\x58\x81\x72\x81\x74\x81\x76\x81\x78\x81\x7A\x81\x6C"
    "\x82\x9F\x82\xA1\x82\xA3\x82\xA5\x82\xA7\x82\xC1\x82\xE1\x82\xE3\x82\xE5\x82\xEC\x81\x4A\x81\x4B\x81\x54"
    "\x81\x55\x83\x40\x83\x42\x83\x44\x83\x46\x83\x48\x83\x62\x83\x83\x83\x85\x83\x87\x83\x8E\x83\x95\x83\x96"
    "\x81\x45\x81\x5B\x81\x52\x81\x53\x81\x49\x81\x93\x81\x6A\x81\x43\x81\x44\x81\x46\x81\x47\x81\x48\x81\x6E"
    "\x81\x70\x81\x64";
// Begins with the same two bytes as kIndent, so text that already starts with the indent counts as
// opening too.
constexpr char kOpening[] = "\x81\x40\x81\x65\x81\x67\x81\x71\x81\x73\x81\x75\x81\x77\x81\x79\x81\x6B\x81\x69\x81\x6D\x81\x6F";
constexpr char kIndent[] = "\x81\x40";  // "　"

bool InTable(const char* table, std::size_t size, const char* c) {
  if (!c || !IsCp932Lead(static_cast<unsigned char>(c[0])) || !c[1]) return false;
  // Stepping by two keeps to character boundaries: the second byte of one entry and the first of
  // the next cannot match as a pair.
  for (std::size_t i = 0; i + 1 < size; i += 2)
    if (table[i] == c[0] && table[i + 1] == c[1]) return true;
  return false;
}

// The bytes of the character at `i`: 2 for a whole double-byte character, else 1.
std::size_t CharBytes(const std::string& text, std::size_t i) {
  // A lead byte with nothing after it counts as one byte, which Acceptable then turns down.
  return IsCp932Lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() && text[i + 1] != '\0' ? 2 : 1;
}

bool Acceptable(const std::string& ch) {
  if (ch.size() == 2) return true;
  const auto c = static_cast<unsigned char>(ch[0]);
  return c >= 0x20 && c <= 0x7E;
}

// A tag without full alpha takes the alpha of the base: 0x00FF8000 over 0xFFFFFFFF gives
// 0xFFFF8000. Zero and values with alpha 0xFF pass unchanged.
std::uint32_t TagColour(std::uint32_t value, std::uint32_t base) {
  if (value != 0 && value < 0xFF000000u) return (base & 0xFF000000u) | (value & 0x00FFFFFFu);
  return value;
}

// Stops at the first character that is neither a digit nor a letter, and gives 0 for an empty
// string. Beyond eight digits only the low 32 bits remain.
std::uint32_t ParseHex(const std::string& digits) {
  std::uint32_t v = 0;
  for (char ch : digits) {
    const auto c = static_cast<unsigned char>(ch);
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
      d = (c | 0x20) - 87;
    else
      break;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// The line ends at `i` (escaped or not): how many bytes it takes, else 0.
std::size_t LineEnd(const std::string& text, std::size_t i, bool escapes) {
  // The four-byte form is tested before the two-byte ones, so an escaped pair ends one line
  // instead of two.
  if (escapes && text.compare(i, 4, "\\r\\n") == 0) return 4;
  if (escapes && (text.compare(i, 2, "\\r") == 0 || text.compare(i, 2, "\\n") == 0)) return 2;
  if (text.compare(i, 2, "\r\n") == 0) return 2;
  if (text[i] == '\r' || text[i] == '\n') return 1;
  return 0;
}

struct Layout {
  int x, y;
  int w;             // full-width advance
  // Counted in bytes, that is in half-width cells.
  int limit;         // 2N
  std::string& line;
  // Bytes of tags kept in `line`; they take no room on screen, so PenX subtracts them.
  std::size_t tagBytes = 0;
  // Bytes that fill the line: the prefix and the placed characters, but no tags.
  std::size_t counted = 0;
  std::uint32_t base, current;
  GlyphCallback callback;
  D3DFont* font;
  bool typed;
  bool rejected = false;

  // One byte is half an advance. With w = 24 and a line of 12 bytes, 6 of them a tag, the pen
  // stands 6 * 24 / 2 = 72 to the right of x.
  int PenX() const { return x + static_cast<int>((line.size() - tagBytes) * w / 2); }
  void Place(const std::string& ch) {
    // Taken before the append, as PenX depends on the length of the line.
    const int px = PenX();
    // An untyped glyph only moves the recorded end here; LayoutTextLine draws the whole line when
    // it is complete.
    if (typed)
      AddTextPiece(callback, px, y, font, current, ch.c_str(), true);
    else
      RecordTextEnd(px, y, static_cast<int>(ch.size()), font);
    line += ch;
    counted += ch.size();
  }
};

void PlaceRuby(Layout& l, int baseStart, std::size_t baseBytes, const std::string& ruby) {
  if (!g_Settings.MsgUseRuby || ruby.empty()) return;
  D3DFont* rubyFont = RubyFont(CurrentMessageWindowIndex());
  if (!rubyFont) return;
  const int c = CellSize();
  const double m = CurrentView().scale;
  // Readings are 4/9 of a cell wide: 16 for a cell of 36.
  const int r = 4 * c / 9;
  const int rubyY = l.y + static_cast<int>(1.99 * m) - 4 * c / 9;
  const int b = static_cast<int>(baseBytes) * l.w / 2;
  const int rw = static_cast<int>(ruby.size()) * r / 2;
  for (std::size_t k = 0; k < ruby.size();) {
    const std::size_t n = CharBytes(ruby, k);
    const std::string ch = ruby.substr(k, n);
    // A reading wider than its base is centred over it, a narrower one is spread along it. With
    // cells of 36, base width 36 and a 6-byte reading of width 48, glyphs start at -6, 10 and 26
    // from the base. With base width 72 and a 4-byte reading they start at 10 and 46, the middle
    // of each half.
    const int kk = static_cast<int>(k);
    const int px = b < rw ? baseStart + (b - rw) / 2 + kk * r / 2
                          : baseStart + (kk + 1) * b / static_cast<int>(ruby.size()) - 2 * c / 9;
    // Typed readings do not advance the due time. They are queued after their whole base, so they
    // appear together with the next character of the text.
    if (l.typed)
      AddTextPiece(l.callback, px, rubyY, rubyFont, l.current, ch.c_str(), false);
    else if (l.callback)
      l.callback(px, rubyY, rubyFont, l.base, ch.c_str());
    k += n;
  }
}

// Splits "{base/ruby}" at `i`; false when the group is not closed.
bool ReadRuby(const std::string& text, std::size_t i, std::string* base, std::string* ruby, std::size_t* end) {
  bool inBase = true;
  for (std::size_t j = i + 1; j < text.size();) {
    const std::size_t n = CharBytes(text, j);
    // Only single-byte characters count as delimiters, since the second byte of a CP932 character
    // can equal the closing brace.
    if (n == 1 && text[j] == '}') {
      *end = j + 1;
      return true;
    }
    if (n == 1 && text[j] == '/' && inBase) {
      inBase = false;
    } else {
      (inBase ? base : ruby)->append(text, j, n);
    }
    j += n;
  }
  return false;
}

// The wheel turned toward the reader by more than a notch while it may advance.
bool WheelTurnedTowardReader() {
  return FrameState().window_active && WheelMovement() < -2 * WheelThreshold() && Scenario().wheelBlockTime <= 0.0;
}

}  // namespace

// The size leaves out the terminating zero, which is not part of a pair.
bool MayNotStartLine(const char* c) { return InTable(kNoLineStart, sizeof kNoLineStart - 1, c); }
bool IsOpeningCharacter(const char* c) { return InTable(kOpening, sizeof kOpening - 1, c); }

bool LayoutTextLine(int y, int x, const std::string& text, std::size_t* position, std::string& line,
                    std::uint32_t colour, bool escapes, GlyphCallback callback, D3DFont* font, bool typed) {
  if (!font) font = MessageFont(CurrentMessageWindowIndex());
  const int c = CellSize();
  const int w = font && font->cellWidth > 0 ? font->cellWidth : c;
  // Two cells more than the column count. With 28 columns the limit is 60 bytes: ordinary text
  // stops at 58, enough for the indent and 28 full-width characters, and the last cell is kept for
  // a character that may not start a line.
  int n = GetTextColumn() + 2;
  // Keeps the width in pixels when the font is narrower or wider than the cell: 30 cells of 36
  // become 45 of 24.
  if (w != c) n = (GetTextColumn() + 2) * c / w;
  // Without a delay there is nothing to type, so the line is drawn at once.
  if (typed && CurrentCharacterDelay() == 0.0) typed = false;
  Layout l{x, y, w, 2 * n, line};
  l.base = l.current = colour;
  l.callback = callback;
  l.font = font;
  l.typed = typed;
  l.counted = line.size();
  // The prefix is queued without advancing the time, so it appears with the first glyph. Untyped,
  // it is drawn with the rest of the line.
  if (!line.empty()) {
    if (typed)
      AddTextPiece(callback, x, y, font, colour, line.c_str(), false);
    else
      RecordTextEnd(x, y, static_cast<int>(line.size()), font);
  }
  std::size_t& i = *position;
  // The second condition lets a full line in once more when the text is used up, so that the
  // position moves past the end and the caller does not get an extra empty line.
  while (static_cast<int>(l.counted) < l.limit || i >= text.size()) {
    if (i >= text.size() || text[i] == '\0') {
      ++i;
      break;
    }
    if (const std::size_t end = LineEnd(text, i, escapes)) {
      i += end;
      break;
    }
    const char first = text[i];
    // The tag stays in `line` for the callback but takes no width. One that is not closed swallows
    // the rest of the text.
    if (first == '[') {
      const std::size_t close = text.find(']', i + 1);
      const std::size_t end = close == std::string::npos ? text.size() : close + 1;
      const std::string tag = text.substr(i, end - i);
      line += tag;
      l.tagBytes += tag.size();
      // An empty tag returns to the base colour; a filled one sets the colour of the glyphs typed
      // after it.
      if (typed && close != std::string::npos)
        l.current = close == i + 1 ? l.base : TagColour(ParseHex(text.substr(i + 1, close - i - 1)), l.base);
      i = end;
      continue;
    }
    std::string base, ruby;
    std::size_t rubyEnd = 0;
    if (first == '{' && ReadRuby(text, i, &base, &ruby, &rubyEnd)) {
      // A group that fits nowhere else is laid out on an empty line anyway.
      const bool empty = l.counted <= (line.compare(0, 2, kIndent) == 0 ? 2u : 0u);
      // A group is not split over lines. At a limit of 60, a line of 54 bytes takes a base of 4
      // but breaks before one of 6, with the position still on the brace. The exception for an
      // empty line keeps an overlong group from stopping progress for good.
      if (static_cast<int>(line.size() + base.size()) > l.limit - 2 && !empty) break;
      const int baseStart = l.PenX();
      for (std::size_t k = 0; k < base.size();) {
        const std::size_t nb = CharBytes(base, k);
        std::string ch = base.substr(k, nb);
        if (!Acceptable(ch)) ch = " ", l.rejected = true;
        l.Place(ch);
        k += nb;
      }
      // Comes after the base glyphs so that the typed order is base first, reading second.
      PlaceRuby(l, baseStart, base.size(), ruby);
      i = rubyEnd;
      continue;
    }
    // The word is placed whole and its own characters are not read as markup. A hash at the very
    // end of the text is an ordinary character.
    if (first == '#' && i + 1 < text.size()) {
      const std::string word = GetGlobalWord(static_cast<unsigned char>(text[i + 1]) - '0');
      const bool empty = l.counted <= (line.compare(0, 2, kIndent) == 0 ? 2u : 0u);
      if (static_cast<int>(word.size() + line.size()) >= l.limit - 2 && !empty) break;
      for (std::size_t k = 0; k < word.size();) {
        const std::size_t nb = CharBytes(word, k);
        std::string ch = word.substr(k, nb);
        if (!Acceptable(ch)) ch = " ", l.rejected = true;
        l.Place(ch);
        k += nb;
      }
      i += 2;
      continue;
    }
    const std::size_t nb = CharBytes(text, i);
    std::string ch = text.substr(i, nb);
    // Only the reserved last cell is left. A character that may not start a line goes there,
    // unless the next one is of that kind too; then both move down.
    if (static_cast<int>(l.counted) >= l.limit - 2) {
      if (!MayNotStartLine(ch.c_str())) break;
      const std::size_t next = i + nb;
      if (next < text.size() && MayNotStartLine(text.c_str() + next)) break;
    }
    if (!Acceptable(ch)) ch = " ", l.rejected = true;
    l.Place(ch);
    i += nb;
  }
  // The untyped line is passed on in one piece, tags included, in the colour the caller gave.
  if (!typed && callback) callback(x, y, font, colour, line.c_str());
  return !l.rejected;
}

namespace {

// Where the current window's next visual line of text starts: (x, y) on its message layer.
POINT NextMessageLinePoint(int index, D3DFont* font) {
  const MessageWindow& w = GetMessageWindow(index);
  const int c = CellSize();
  const double m = CurrentView().scale;
  // A Windows font record may hold a negative height, so the sign is dropped.
  const int fontHeight = font ? std::abs(static_cast<int>(font->record.lfHeight)) : c;
  // The pitch is 1.4 cells plus what the font exceeds the cell by: a cell of 36 gives 50, and a
  // font of 40 in it gives 54.
  const int pitch = (fontHeight > 0 ? fontHeight : c) - c + static_cast<int>(1.4 * c);
  const int above = w.anchor[1].y < w.anchor[2].y ? w.anchor[2].y - w.anchor[1].y : 0;
  const int line = std::max(w.lineIndex, 0);
  // Starts a cell left of the text anchor, which the indent fills, or three cells left when a face
  // is shown on that side.
  POINT at{w.anchor[2].x - (w.face && w.faceSide ? 3 * c : c), c / 2 + above + line * pitch};
  const TextQueue& q = TextQueueState();
  // With a draw point set the anchors no longer count. The extra 4/9 of a cell leaves room for
  // readings above the first line.
  if (q.drawPointX != kNoDrawPoint) {
    at.x = static_cast<int>(1.99 * m);
    at.y = static_cast<int>(1.99 * m) + 4 * c / 9 + line * pitch;
  }
  return at;
}

}  // namespace

bool MessageLineCanShow(const MessageLineOptions& options) {
  const int index = CurrentMessageWindowIndex();
  const MessageWindow& w = GetMessageWindow(index);
  D3DFont* font = options.font ? options.font : MessageFont(index);
  // The first line of a page is laid out whatever: it starts the page (clears the layer).
  if (options.newText && w.lineIndex <= 0) return true;
  // Only the top of the line is compared, so a line cut off at the bottom still counts. A height
  // of 0 or less sets no bound.
  return w.layerHeight <= 0 || NextMessageLinePoint(index, font).y < w.layerHeight;
}

bool DrawMessageLine(const std::string& text, std::size_t* position, const MessageLineOptions& options) {
  const int index = CurrentMessageWindowIndex();
  MessageWindow& w = GetMessageWindow(index);
  w.lineIndex = std::max(w.lineIndex, 0);
  // A new page must be cleared before anything is laid out, or its glyphs would join the old queue
  // and clock.
  if (options.newText && w.lineIndex == 0) {
    ClearMessageLayer();
    TextQueueState().pageLengthWait = g_Settings.MsgAutoInterval;
    ClearTextQueue();
  }
  const int c = CellSize();
  const int top = std::min(w.anchor[1].y, w.anchor[2].y);
  std::string line;
  if (options.name) {
    const NamePlateRecord& plate = GetNamePlate(text.c_str());
    const std::string shown = ApplyNamePlate(plate, text);
    std::size_t at = 0;
    const bool ok = LayoutTextLine(w.anchor[1].y - top, w.anchor[1].x + c * plate.indent, shown, &at, line,
                                   plate.colour, false, DrawMessageGlyph, options.font, false);
    *position = text.size() + 1;
    return ok;
  }
  D3DFont* font = options.font ? options.font : MessageFont(index);
  const POINT next = NextMessageLinePoint(index, font);
  const int x = next.x, y = next.y;
  const std::uint32_t colour = g_Settings.MsgAlreadyColor && !IsCurrentPageUnread() ? 0xFF00C0FFu : w.colour;
  const std::size_t at = *position;
  // Clamped because a finished text leaves the position one past its size.
  const char* first = text.c_str() + std::min(at, text.size());
  if (at < text.size()) {
    const bool space = std::strncmp(first, kIndent, 2) == 0;
    // An opening character gets no indent and hangs in the indent cell, so what follows it lines
    // up with the other lines. Text that brings its own space gets another only on its first line.
    if (space ? options.firstLine : !IsOpeningCharacter(first)) line = kIndent;
  }
  const bool typed = !IsSkipHeld() && !WheelTurnedTowardReader();
  const bool ok = LayoutTextLine(y, x, text, position, line, colour, true, DrawMessageGlyph, font, typed);
  // Raised after the layout, since the point above was worked out from the old index.
  ++w.lineIndex;
  TextQueue& tq = TextQueueState();
  // Half the unit is added per byte: 40 bytes at a unit of 100 add 2000 ms to the page's starting
  // interval.
  if (!g_Settings.MsgAutoNoVoiceToSkip)
    tq.pageLengthWait += static_cast<int>(line.size()) * g_Settings.MsgAutoUnit / 2;
  else
    tq.pageLengthWait = 1;
  return ok;
}

void PrecacheMessageGlyphs(const std::vector<std::string>& expandedLines, const std::string& speaker,
                           D3DFont* font) {
  if (!font || expandedLines.empty()) return;
  std::string text = kIndent, readings;
  // A speaker that is empty or starts with an asterisk adds no glyphs.
  if (!speaker.empty() && speaker[0] != '*') text += ApplyNamePlate(GetNamePlate(speaker.c_str()), speaker);
  for (const std::string& line : expandedLines) {
    text += StripExpandedMarkup(line);
    std::string base, ruby;
    std::size_t end = 0;
    for (std::size_t i = 0; i < line.size(); i += CharBytes(line, i))
      if (line[i] == '{' && ReadRuby(line, i, &base, &ruby, &end)) readings += ruby;
  }
  font->PrecacheGlyphs(text.c_str());
  if (readings.empty() || !g_Settings.MsgUseRuby) return;
  if (D3DFont* rubyFont = RubyFont(CurrentMessageWindowIndex())) rubyFont->PrecacheGlyphs(readings.c_str());
}
