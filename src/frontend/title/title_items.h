// Title items: the rectangles with up to three pictures that make up every title screen,
// read from item files (whole grids of cells per record) and animated by tween files; the
// item list of the running title with its adding mark, exit flag and hover indices; and the
// drawing of one item with its tweens, shadow, glow and balloon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/title/title_cursor.h"
#include "platform/win_types.h"

class D3DTexture;
class CTextBalloon;

constexpr std::size_t kTitleItemRecordSize = 252;
constexpr std::size_t kTitleTweenSize = 48;

struct TitleItemRecord {
  std::int32_t id = 0;
  std::string pictures[3];
  std::int32_t layer = 0, flags = 0, countA = 0, countB = 0, maxCells = 0, layout = 0;
  std::int32_t width = 0, height = 0, stepX = 0, stepY = 0, x = 0, y = 0;
  POINT source[3]{};
  std::string script, label;
  std::int32_t leftResult = -1, rightResult = -1, nameFilter = -1, pageCondition = 0;
};

struct TitleTween {
  std::int32_t id = 0, flags = 0;
  float delay = 0, duration = 0, clock = 0;
  std::int32_t kind = 0, curve = 0, reverse = 0;
  float values[4]{};
};

// The records of an item file (a remainder is ignored); names are read within their fields.
std::vector<TitleItemRecord> ParseTitleItemRecords(const std::uint8_t* data, std::size_t size);
std::vector<TitleTween> ParseTitleTweens(const std::uint8_t* data, std::size_t size);

// One cell of a record's grid that makes an item, in reference-screen pixels.
struct TitleCell {
  RECT rect{};
  RECT source[3]{};
  std::int32_t leftResult = -1, rightResult = -1, nameIndex = -1;
};
// The cells a record makes on page p (-1 = none), with the gallery states of the name table.
std::vector<TitleCell> ExpandTitleRecord(const TitleItemRecord& record, int page);

struct TitleItem {
  TitleItem() = default;
  ~TitleItem();
  TitleItem(const TitleItem&) = delete;
  TitleItem& operator=(const TitleItem&) = delete;

  std::int32_t id = 0;
  D3DTexture* textures[3]{};
  std::string pictures[3];
  std::int32_t layer = 0, flags = 0;
  RECT rect{};  // client pixels
  RECT source[3]{};
  std::string script, label;
  std::int32_t leftResult = -1, rightResult = -1, nameIndex = -1;
  std::vector<TitleTween> tweens;
};

constexpr int kTitleItemShadow = 1, kTitleItemGlow = 2, kTitleItemDim = 4;

struct TitleItemList {
  std::vector<std::unique_ptr<TitleItem>> items;  // in drawing order
  int mark = 0;                                    // items before the current adding began
  double hoverTime = 0;                            // seconds since the hover last changed
  // Item indices, -1 none: under the mouse, left button went down on, drawn pressed, label
  // still to call, label called last.
  int hover = -1, pressed = -1, clicked = -1, decided = -1, lastCalled = -1;
  bool rightHeld = false;  // a right press was consumed: the next one waits for the release
  bool exit = false;
  CCursor cursor;
  std::vector<std::string> files;  // the item files appended (engine paths), for the log

  void ResetIndices() { hover = pressed = clicked = decided = lastCalled = -1; }
};

// The running title's list (null before InitTitle) and its balloon (null when none).
extern TitleItemList* g_TitleItemList;
extern CTextBalloon* g_TitleBalloon;
void CloseTitleBalloon();
// A fresh list in place of the current one.
void CreateTitleItemList();
void DestroyTitleItemList();

// Appends the items of an item file and a tween file (engine paths; the tween path may be
// empty). False when a file cannot be read (nothing appended) or an item of it is damaged (a
// picture that cannot be loaded, a script outside its folder): that item is logged and left
// out, and the others are appended.
bool AppendTitleItems(TitleItemList& list, const char* itemPath, const char* tweenPath);

void AdvanceTitleItems(TitleItemList& list, float dt);

// Tween values of an item drawn in a state (0 normal, 1 hovered, 2 pressed).
struct TitleTweenLook {
  float offset[2] = {0, 0};
  float scale[2] = {1, 1};
  float rotation = 0;  // radians
  float colour[4] = {1, 1, 1, 1};
};
TitleTweenLook EvaluateTitleTweens(const TitleItem& item, int state);

// Draws the item in a state with the hover pulse (0..255); hoverTime (seconds) decides the
// balloon of a hovered item.
void DrawTitleItem(TitleItem& item, int state, int pulse, double hoverTime);
// Forgets the shadow colour taken at the first shadowed draw (a new run).
void ResetTitleShadowColour();
