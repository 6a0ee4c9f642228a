// The help balloons of the town menus: a text balloon without tail, breaking lines at line
// feeds only, placed on the menu grid; the holder owns it and closes it when it is replaced
// or deleted. Beside the windows' own balloons there is one free balloon that scripts set.
#pragma once

#include <cstdint>

class CTextBalloon;

class MenuBalloon {
 public:
  MenuBalloon() = default;
  MenuBalloon(const MenuBalloon&) = delete;
  MenuBalloon& operator=(const MenuBalloon&) = delete;
  ~MenuBalloon();

  // Replaces the balloon by one holding the placeholder, its left edge at cell x of row y
  // and w cells wide; false (and no balloon) when its frame picture cannot be loaded.
  bool Create(const char* placeholder, std::int32_t x, std::int32_t y, std::int32_t w);
  void SetText(const char* text);
  CTextBalloon* Get() const { return balloon_; }

 private:
  void Close();
  CTextBalloon* balloon_ = nullptr;
};

// "\n " once less than the number of lines: the placeholder of a balloon that many lines high.
const char* BalloonPlaceholder(std::int32_t lines);

// The free balloon: 42 cells wide from cell 11 of row 25, four lines, holding the text
// (none for null), in place of the one shown before; and its removal.
void SetMenuBalloon(const char* text);
void ClearMenuBalloon();
const MenuBalloon* CurrentMenuBalloon();
