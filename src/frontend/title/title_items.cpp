/*
 * Builds the title's items from an item file and an optional tween file, and moves their tween
 * clocks. AppendTitleItems parses the item file into records, ExpandTitleRecord turns a record
 * into the grid cells that the current page and the gallery names allow, and each cell becomes an
 * item in screen pixels with its own textures and tweens. AdvanceTitleItems then runs the clocks
 * that EvaluateTitleTweens reads. Page and name states are read only while the list is built, so
 * the title tables must be loaded first and a later change needs the items built again.
 */
#include "frontend/title/title_items.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/view.h"
#include "frontend/title/title_data.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_texture.h"
#include "graphics/picture_loader.h"

// Owned here and null while there is no list; users such as the entry menu's handler check it
// first.
TitleItemList* g_TitleItemList = nullptr;

namespace {

// More cells than any screen can show: a record asking for more is cut here.
constexpr int kMaxCellsPerRecord = 4096;

// Reads four little-endian bytes from the highest down, at any alignment: 01 02 00 00 gives 0x201
// = 513.
std::int32_t Int(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return static_cast<std::int32_t>(v);
}

// Copies the bits rather than converting the number, so the file's bytes are taken as an IEEE
// float.
float Float(const std::uint8_t* p) {
  const std::int32_t bits = Int(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Stops at the first NUL or at the field's end, so a name that fills its field needs no
// terminator.
std::string Text(const std::uint8_t* p, std::size_t size) {
  const char* s = reinterpret_cast<const char*>(p);
  return std::string(s, strnlen(s, size));
}

// 3 allows page 3 alone, -3 every page but 3, and 0 all pages. The negation is done in 64 bits
// because INT32_MIN has no positive 32-bit counterpart.
bool PageAllows(std::int32_t condition, int page) {
  if (condition > 0) return page == condition;
  if (condition < 0) return page != -static_cast<std::int64_t>(condition);
  return true;
}

// The next index of a counting field: -1 (none) stays none, and so does a count past the
// largest index (a damaged record).
std::int32_t NextIndex(std::int32_t index) {
  if (index == -1 || index == INT32_MAX) return -1;
  return index + 1;
}

RECT Moved(std::int32_t width, std::int32_t height, std::int64_t dx, std::int64_t dy) {
  return RECT{static_cast<LONG>(dx), static_cast<LONG>(dy), static_cast<LONG>(dx + width),
              static_cast<LONG>(dy + height)};
}

// Every whole record of a file read by `read`; a remainder is ignored.
template <typename T, typename Read>
std::vector<T> ReadRecords(const std::uint8_t* data, std::size_t size, std::size_t recordSize, Read read) {
  std::vector<T> records;
  for (std::size_t at = 0; at + recordSize <= size; at += recordSize) records.push_back(read(data + at));
  return records;
}

}  // namespace

// Offsets are fixed by the file format: the id at 0, three 32-byte picture names from 4, twelve
// integers from 100, three source points from 148, the script at 172, the label at 204 and four
// integers from 236 to 251. The order of the pointers in ints is the order in the file, so it must
// not be changed.
std::vector<TitleItemRecord> ParseTitleItemRecords(const std::uint8_t* data, std::size_t size) {
  return ReadRecords<TitleItemRecord>(data, size, kTitleItemRecordSize, [](const std::uint8_t* p) {
    TitleItemRecord r;
    r.id = Int(p);
    for (int k = 0; k < 3; ++k) r.pictures[k] = Text(p + 4 + 32 * k, 32);
    std::int32_t* ints[] = {&r.layer, &r.flags, &r.countA, &r.countB, &r.maxCells, &r.layout,
                            &r.width, &r.height, &r.stepX, &r.stepY, &r.x, &r.y};
    for (int i = 0; i < 12; ++i) *ints[i] = Int(p + 100 + 4 * i);
    for (int k = 0; k < 3; ++k) r.source[k] = POINT{Int(p + 148 + 8 * k), Int(p + 152 + 8 * k)};
    r.script = Text(p + 172, 32);
    r.label = Text(p + 204, 32);
    r.leftResult = Int(p + 236);
    r.rightResult = Int(p + 240);
    r.nameFilter = Int(p + 244);
    r.pageCondition = Int(p + 248);
    return r;
  });
}

std::vector<TitleTween> ParseTitleTweens(const std::uint8_t* data, std::size_t size) {
  return ReadRecords<TitleTween>(data, size, kTitleTweenSize, [](const std::uint8_t* p) {
    TitleTween t;
    t.id = Int(p);
    t.flags = Int(p + 4);
    t.delay = Float(p + 8);
    t.duration = Float(p + 12);
    t.clock = Float(p + 16);
    t.kind = Int(p + 20);
    t.curve = Int(p + 24);
    t.reverse = Int(p + 28);
    for (int k = 0; k < 4; ++k) t.values[k] = Float(p + 32 + 4 * k);
    return t;
  });
}

// Walks the record's grid and returns the cells to show, in unscaled units. Result numbers count
// up along the walk, so the walking order decides which number a cell gets. A page that the
// condition excludes gives no cells.
std::vector<TitleCell> ExpandTitleRecord(const TitleItemRecord& r, int page) {
  std::vector<TitleCell> cells;
  if (!PageAllows(r.pageCondition, page)) return cells;
  // Layout 1 fills row by row, the others run through countB first. With countA 3 and countB 2,
  // layouts 1 and 2 both make a grid 3 wide and 2 high, but layout 1 numbers across and layout 2
  // downwards.
  const std::int32_t inner = r.layout == 1 ? r.countA : r.countB;
  const std::int32_t outer = r.layout == 1 ? r.countB : r.countA;
  const std::int32_t limit = std::min(r.maxCells, kMaxCellsPerRecord);
  if (r.maxCells > kMaxCellsPerRecord && static_cast<std::int64_t>(inner) * outer > kMaxCellsPerRecord)
    LogPrint("Title: item %d: more than %d cells, the rest are left out", r.id, kMaxCellsPerRecord);
  std::int32_t left = r.leftResult, right = r.rightResult;
  // On page 0 there is no name, and NextIndex keeps it so; a record with a name filter then makes
  // no cells.
  std::int32_t name = page == 0 ? -1 : r.leftResult;
  int visited = 0;
  for (std::int32_t row = 0; row < outer && visited < limit; ++row) {
    for (std::int32_t col = 0; col < inner && visited < limit; ++col) {
      // Skipped cells count as well, so maxCells limits the places visited, not the items made.
      ++visited;
      bool make = true;
      std::int32_t nameIndex = -1;
      if (r.nameFilter != -1) {
        nameIndex = name;
        // Filter 2 keeps seen entries and 1 unseen ones. The masked filter is never negative, so
        // the state -1 of a missing or placeholder entry matches nothing.
        make = TitleNameState(name) == (r.nameFilter & 0xFF);
        name = NextIndex(name);
      }
      if (make) {
        std::int64_t xi = 0, yi = 0;
        if (r.layout == 1) {
          xi = col, yi = row;
        } else if (r.layout == 2) {
          xi = row, yi = col;
        } else if (r.layout == 3) {
          // Layout 3 steps diagonally, by the larger of the two indices on both axes.
          xi = yi = std::max(row, col);
        }
        TitleCell cell;
        // The step and the size are separate: with x 20, stepX 100 and width 80, the third column
        // spans 220 to 300.
        cell.rect = Moved(r.width, r.height, r.stepX * xi + r.x, r.stepY * yi + r.y);
        for (int k = 0; k < 3; ++k)
          cell.source[k] = Moved(r.width, r.height, r.width * xi + r.source[k].x, r.height * yi + r.source[k].y);
        // An unseen picture's cell gets no left result but keeps its right one.
        cell.leftResult = r.nameFilter == 1 ? -1 : left;
        cell.rightResult = right;
        cell.nameIndex = nameIndex;
        cells.push_back(cell);
      }
      // The numbers advance for skipped cells too, so they stay tied to the grid place: starting
      // at 10 with the second cell skipped, the third still gets 12.
      left = NextIndex(left);
      right = NextIndex(right);
    }
  }
  return cells;
}

// Gives back the textures LoadItemPicture stored, also for an item dropped because a later picture
// failed.
TitleItem::~TitleItem() {
  for (D3DTexture*& t : textures) ReleaseHeldTexture(t);
}

// Replaces a list that is still open; its items and their textures go with it.
void CreateTitleItemList() {
  DestroyTitleItemList();
  g_TitleItemList = new TitleItemList;
}

void DestroyTitleItemList() {
  delete g_TitleItemList;
  g_TitleItemList = nullptr;
}

namespace {

// Fills picture slot k. An empty name is a success without a texture, and DrawTitleItem then falls
// back to a lower slot. False makes the caller leave out the whole record.
bool LoadItemPicture(TitleItem& item, int k) {
  if (item.pictures[k].empty()) return true;
  const std::string name = "title\\" + item.pictures[k];
  const char* path = GetResourcePath(22, name.c_str());
  if (!*path) return false;
  // Without a device nothing is drawn: an item whose picture is there keeps its place and its
  // clicks, unpictured.
  if (!AppDevice()) {
    FileInfo info{};
    bool inArchive = false;
    return LocateFile(path, &info, &inArchive);
  }
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)) || !texture) return false;
  item.textures[k] = texture;
  RECT& s = item.source[k];
  // The source origin is wrapped into the image and the size kept. In an image 512 wide, a left of
  // 700 becomes 188 and -10 becomes 502; adding the width before the second remainder is what
  // turns negative values round.
  const LONG w = s.right - s.left, h = s.bottom - s.top;
  if (texture->imageWidth) s.left = static_cast<LONG>(((s.left % LONG(texture->imageWidth)) + LONG(texture->imageWidth)) % LONG(texture->imageWidth));
  if (texture->imageHeight) s.top = static_cast<LONG>(((s.top % LONG(texture->imageHeight)) + LONG(texture->imageHeight)) % LONG(texture->imageHeight));
  s.right = s.left + w;
  s.bottom = s.top + h;
  return true;
}

// Workers decode the pictures of the records that are not loaded yet, so that the loads
// below wait for them rather than decode each in turn on the main thread.
void PrefetchTitleItemPictures(const std::vector<TitleItemRecord>& records) {
  std::vector<std::string> asked;
  for (const TitleItemRecord& r : records)
    for (const std::string& picture : r.pictures) {
      // Records often share pictures, so a name is asked for once.
      if (picture.empty() || std::find(asked.begin(), asked.end(), picture) != asked.end()) continue;
      asked.push_back(picture);
      const std::string path = GetResourcePath(22, ("title\\" + picture).c_str());
      if (path.empty() || D3D_FindTexture(path.c_str(), 1, D3DFMT_UNKNOWN, 1)) continue;
      PictureRequest request;
      request.path = path;
      request.filter = D3DX_FILTER_NONE;  // as LoadItemPicture loads it
      GamePictureLoader().Request(std::move(request));
    }
}

}  // namespace

// Appends the items of one file to the list. False does not mean that nothing was added: after a
// damaged script name or picture the other records are still appended. A missing item file or an
// unreadable tween file adds none.
bool AppendTitleItems(TitleItemList& list, const char* itemPathGiven, const char* tweenPathGiven) {
  // Copies: a path may live in the resource paths' buffer, which the picture loads reuse.
  const std::string itemFileName = itemPathGiven ? itemPathGiven : "";
  const std::string tweenFileName = tweenPathGiven ? tweenPathGiven : "";
  const char* itemPath = itemFileName.c_str();
  const char* tweenPath = tweenFileName.c_str();
  // Noted before loading, so the list also names a file that failed.
  list.files.push_back(itemFileName);
  FileBuffer itemFile = LoadFileBuffer(itemPath);
  if (itemFile.size() == 0) {
    LogPrint("Title: \"%s\": the item file is missing or empty", itemPath);
    return false;
  }
  if (itemFile.size() % kTitleItemRecordSize != 0)
    LogPrint("Title: \"%s\": damaged: %zu bytes after the last whole record are left out", itemPath,
             itemFile.size() % kTitleItemRecordSize);
  std::vector<TitleTween> tweens;
  FileInfo info{};
  bool inArchive = false;
  // A tween file that cannot be found just means no tweens; one that is found but reads as empty
  // is a failure.
  if (tweenPath && *tweenPath && LocateFile(tweenPath, &info, &inArchive)) {
    FileBuffer tweenFile = LoadFileBuffer(tweenPath);
    if (tweenFile.size() == 0) {
      LogPrint("Title: \"%s\": the tween file cannot be read", tweenPath);
      return false;
    }
    if (tweenFile.size() % kTitleTweenSize != 0)
      LogPrint("Title: \"%s\": damaged: %zu bytes after the last whole record are left out", tweenPath,
               tweenFile.size() % kTitleTweenSize);
    tweens = ParseTitleTweens(tweenFile.data(), tweenFile.size());
  }
  const int page = GetTitlePage();
  const ViewState& view = CurrentView();
  const std::vector<TitleItemRecord> records = ParseTitleItemRecords(itemFile.data(), itemFile.size());
  // Must come before the loop, which loads the pictures one after another.
  PrefetchTitleItemPictures(records);
  bool whole = true;
  for (const TitleItemRecord& r : records) {
    // A damaged item is left out and the others are shown: one bad record must not leave the
    // title without the items the player picks from.
    // A click calls a script of the script folder: a name that would leave it is refused.
    if (r.script != "*" && !r.script.empty() && !IsSafeResourceName(r.script)) {
      LogPrint("Title: \"%s\": item %d: script name \"%s\" leaves the script folder; the item is left out", itemPath,
               r.id, r.script.c_str());
      whole = false;
      continue;
    }
    // A record whose cells have no area can be neither seen nor clicked: a damaged file,
    // named here since the title would otherwise show nothing to say why.
    if (r.width <= 0 || r.height <= 0 || r.countA <= 0 || r.countB <= 0 || r.maxCells <= 0)
      LogPrint("Title: \"%s\": damaged: item %d shows nothing (%d x %d cells of %d x %d, at most %d)", itemPath,
               r.id, r.countA, r.countB, r.width, r.height, r.maxCells);
    // The record's items are gathered here and join the list only when all have loaded, so a grid
    // is shown whole or not at all.
    std::vector<std::unique_ptr<TitleItem>> cells;
    bool loaded = true;
    for (const TitleCell& cell : ExpandTitleRecord(r, page)) {
      auto item = std::make_unique<TitleItem>();
      item->id = r.id;
      item->layer = r.layer;
      item->flags = r.flags;
      item->script = r.script == "*" ? "title" : r.script;
      item->label = r.label;
      item->leftResult = cell.leftResult;
      item->rightResult = cell.rightResult;
      item->nameIndex = cell.nameIndex;
      // The size is scaled apart from the position so that all cells of a record stay equal. At
      // scale 1.5, a width of 33 gives 49; scaling both edges instead would make the cell from 33
      // to 66 run from 49 to 99, one pixel wider.
      const LONG w = static_cast<LONG>(r.width * view.scale), h = static_cast<LONG>(r.height * view.scale);
      // The view's own offset is already in screen pixels, so it is added after scaling.
      item->rect.left = static_cast<LONG>(cell.rect.left * view.scale) + view.rect.left;
      item->rect.top = static_cast<LONG>(cell.rect.top * view.scale) + view.rect.top;
      item->rect.right = item->rect.left + w;
      item->rect.bottom = item->rect.top + h;
      for (int k = 0; k < 3 && loaded; ++k) {
        item->pictures[k] = r.pictures[k];
        item->source[k] = cell.source[k];
        if (!LoadItemPicture(*item, k)) {
          LogPrint("Title: \"%s\": item %d: the picture \"title\\%s\" cannot be loaded; the item is left out", itemPath,
                   r.id, r.pictures[k].c_str());
          loaded = false;
        }
      }
      // The other cells use the same picture names, so there is no point in trying them.
      if (!loaded) break;
      // Tweens are matched by id and copied, so each item runs its own clocks; file order is kept,
      // which decides the order in which tweens of one kind play.
      for (const TitleTween& t : tweens)
        if (t.id == r.id) item->tweens.push_back(t);
      cells.push_back(std::move(item));
    }
    if (!loaded) {
      whole = false;
      continue;
    }
    for (auto& item : cells) list.items.push_back(std::move(item));
  }
  return whole;
}

// Moves every unfinished tween on by dt, in the unit of delay and duration. Tweens waiting behind
// another of their kind run too, so a follower's delay must cover the time before its turn.
void AdvanceTitleItems(TitleItemList& list, float dt) {
  for (auto& item : list.items)
    for (TitleTween& t : item->tweens) {
      if (t.duration == 0) continue;
      t.clock += dt;
      // A duration of 0 marks the tween as finished for good: with delay 0.5 and duration 1 that
      // happens once the clock reaches 1.5. The tween then no longer affects the look.
      if (t.clock >= t.delay + t.duration) t.duration = 0;
    }
}
