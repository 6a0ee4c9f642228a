// Text balloons: speech-bubble pop-ups (a nine-slice frame from the picture "baloon" with a
// tail pointing at an anchor) holding an optional title, an optional picture and lines of
// text. Every live balloon is on one list in creation order; each frame the frame tick
// clears their drawn flags before the scene and draws, after it, those that no owner drew.
// Frame thread only.
#pragma once

#include <string>
#include <vector>

#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"

class CTextBalloon;
// Codes: 1 before the balloon draws itself (non-zero: the owner drew it), 2 after drawing
// (the argument points to the text origin x, y as two ints), 3 on Close.
using TextBalloonCallback = int (*)(CTextBalloon* balloon, int code, void* argument, int userData);

constexpr unsigned kBalloonDrawn = 0x1;        // drawn in this frame
constexpr unsigned kBalloonHidden = 0x4;
constexpr unsigned kBalloonFree = 0x10000;     // not kept inside the view
constexpr unsigned kBalloonTailUp = 0x1000000;   // balloon below its anchor
constexpr unsigned kBalloonTailDown = 0x2000000;

class CTextBalloon {
 public:
  // A balloon for content of w x h pixels anchored at (x, y); null when the frame picture
  // cannot be loaded.
  static CTextBalloon* Create(int x, int y, int w, int h);
  // A balloon sized to the text ("\n" and "/" break lines, "[...]" colour tags take no
  // room) in the given font, or the default bold "ＭＳ ゴシック" scaled to the view.
  static CTextBalloon* CreateWithText(int x, int y, const char* text, const LOGFONTA* description);

  // Replaces the body (null clears it) with what of the text can show in the back buffer
  // (BalloonShownText with the balloon's font, line height and line breaks: set
  // `literalSlash` first); the size stays.
  void SetText(const char* text);
  // Takes a reference to the font (null only releases the old one); a line height of 0
  // becomes 1.2 times the font's height.
  void SetFont(D3DFont* newFont, int newLineHeight);
  // Moves the balloon to the anchor by the anchoring rule, keeping its size.
  void SetAnchor(int x, int y);
  int Draw();
  // Releases the balloon's resources, takes it off the live list and tells the owner
  // (code 3); returns the callback's result. The caller then deletes the record.
  int Close();

  // The frame tick: before the scene, and after it for the balloons no owner drew.
  static void ClearDrawnFlags();
  static void DrawAll();
  // The live list in creation order.
  static const std::vector<CTextBalloon*>& LiveList();

  // The frame cell: a quarter of the frame texture's width and height.
  int CellWidth() const;
  int CellHeight() const;

  D3DTexture* frame = nullptr;
  D3DTexture* picture = nullptr;  // owners set it and give the balloon one reference
  D3DFont* font = nullptr;
  double textThreshold = 0.0;  // title, body and picture are drawn only while >= 0
  int noTail = 0;
  int literalSlash = 0;
  unsigned flags = 0;
  int anchorX = 0, anchorY = 0;
  // A sized balloon's given size; a text balloon's longest line in bytes and its line count.
  int contentWidth = 0, contentHeight = 0;
  RECT rect{};
  int lineHeight = 0;
  std::string title;  // empty: none
  std::string body;
  TextBalloonCallback callback = nullptr;
  int userData = 0;

 private:
  // Places a W x H rectangle for the anchor: below it when there is no room above.
  void Place(int x, int y, int width, int height);
  void DrawFrame();
  void DrawTail();
  void DrawContents(int originX, int originY);
};

// The lines of a text as balloons measure them: split at "\n" and "/" (and "/" only while
// `slashBreaks`), each counting its bytes outside "[...]" tags.
std::vector<int> BalloonLineBytes(const char* text, bool slashBreaks);
// The text without tags and line breaks, as its extent is measured.
std::string BalloonExtentText(const char* text);
// What of a text a balloon can ever show on a target `width` x `height` pixels: the lines
// (at "\n", and "/" while `slashBreaks`, empty ones taking no room) that start above its
// bottom, `lineStep` apart from the top, each cut where the font's pen passes the right edge
// (lines a CR breaks inside one, the font's own line step apart, likewise), and at most
// kBalloonLineBytes bytes of each. The line breaks between the lines stay as they stand, a
// run of them cut to what the lines kept can fill, so that a text that fits is kept whole and
// is measured as before. Bounded by the target, not by the text: a balloon lays out and
// draws this, never a script's whole text. Without a font the lines keep their bytes.
constexpr std::size_t kBalloonLineBytes = 2048;
std::string BalloonShownText(const char* text, bool slashBreaks, const D3DFont* font, int lineStep, int width,
                             int height);
