// A cell of the grid menu (also a row header or an item's header): caption, balloon help,
// three colours by menu state, flags for cursor, decide, hover and alignment, and the
// owner's value. The change counter keys the cell's measured-text cache.
#pragma once

#include <cstdint>
#include <string>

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

class CMenu2Item {
 public:
  CMenu2Item() : CMenu2Item(0, nullptr, 0, std::string()) {}
  CMenu2Item(std::uint32_t flags, const char* caption, std::uintptr_t value, const std::string& help);
  CMenu2Item(std::uint32_t flags, const char* caption, std::uint32_t colour, std::uintptr_t value,
             const std::string& help);
  CMenu2Item(CMenu2Item&& other) noexcept;
  CMenu2Item& operator=(CMenu2Item&& other) noexcept;

  void SetColor(std::uint32_t argb);

  std::string caption;
  std::string help;
  std::uint32_t colours[3];
  std::uint32_t flags;
  std::uintptr_t value;
  std::uint32_t changes = 1;
};

}  // namespace menu2
