// A cell of the grid menu (also a row header or an item's header): caption, balloon help,
// three colours by menu state, flags for cursor, decide, hover and alignment, and the
// owner's value. The change counter keys the cell's measured-text cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class D3DFont;

namespace menu2 {

constexpr std::uint32_t kCellNoCursor = 0x2;
constexpr std::uint32_t kCellDisabled = 0x8;
constexpr std::uint32_t kCellDecideNoCell = 0x10;
constexpr std::uint32_t kCellCancelNoCell = 0x20;
constexpr std::uint32_t kCellNoHoverShape = 0x100;
constexpr std::uint32_t kCellCentre = 0x10000;
constexpr std::uint32_t kCellRight = 0x20000;
constexpr std::uint32_t kCellTop = 0x100000;
constexpr std::uint32_t kCellBottom = 0x200000;

// Each component above 255 counts as 255.
std::uint32_t MakeColor(unsigned r, unsigned g, unsigned b, unsigned a);
// Alpha kept, red, green and blue halved.
std::uint32_t DimColor(std::uint32_t argb);

class CMenu2;
class CClipGuard;
class CMenu2Item;

// What the cell drawing callback gets: the menu's font, the cell, the menu's state (0
// focused in the top group, 1 in the top group, 2 in a back group), the cell's rectangle
// on the screen (unclipped) and the clip guard in force.
struct SDrawParam {
  D3DFont* font = nullptr;
  const CMenu2Item* cell = nullptr;
  std::int32_t state = 0;
  float x = 0, y = 0, width = 0, height = 0;
  CClipGuard* clip = nullptr;
};

// What the balloon callback gets when the pointer rests on a cell.
struct SBalloonParam {
  const CMenu2Item* cell = nullptr;
  std::uint8_t state = 0;
  float x = 0, y = 0, width = 0, height = 0;
};

class CMenu2Item {
 public:
  using SDrawParam = menu2::SDrawParam;
  using SBalloonParam = menu2::SBalloonParam;
  // The caption's measured place in a cell, kept until the cell, font or size changes.
  struct SLayoutCache {
    std::uint32_t changes = 0;
    const D3DFont* font = nullptr;
    float width = 0, height = 0;
    float x = 0, y = 0;
  };

  CMenu2Item() : CMenu2Item(0, nullptr, 0, std::string()) {}
  CMenu2Item(std::uint32_t flags, const char* caption, std::uintptr_t value, const std::string& help);
  CMenu2Item(std::uint32_t flags, const char* caption, std::uint32_t colour, std::uintptr_t value,
             const std::string& help);
  CMenu2Item(CMenu2Item&& other) noexcept;
  CMenu2Item& operator=(CMenu2Item&& other) noexcept;

  void SetColor(std::uint32_t argb);
  // Draws the caption aligned by the flags in the colour (offset: an extra shift or null).
  void DrawText(const SDrawParam& param, std::uint32_t colour, const float* offset) const;
  // The default drawing: the caption in the colour of the menu's state.
  static void CDefaultDraw(const CMenu2& menu, const SDrawParam& param);
  // The default balloon: the help text below the cell's middle; 0 without one.
  static unsigned CDefaultBalloon(const CMenu2& menu, const SBalloonParam& param);

  std::string caption;
  std::string help;
  std::uint32_t colours[3];
  std::uint32_t flags;
  std::uintptr_t value;
  std::uint32_t changes = 1;
  mutable std::unique_ptr<SLayoutCache> cache;
};

}  // namespace menu2
