// Choices: the text-list menu of answer lines that `_param` and `_select` build over the
// message area, its placement, and its handler, which answers the script through "Result"
// and "Code", notes the answer in the selection history, the choice record and the backlog.
#pragma once

#include <cstdint>
#include <vector>

class CSelectMenu;

struct ChoiceState {
  CSelectMenu* building = nullptr;  // the menu `_param` builds before `_select` shows it
  int showing = 0;
  bool cancellable = false;
  int number = 0;                   // the `_select` number
  float anchorX = 0.5f, anchorY = 0.5f;
  std::uint32_t colour = 0xFFFFFFFFu;
  struct Anchor {
    CSelectMenu* menu;
    float x, y;
  };
  std::vector<Anchor> anchors;
};
ChoiceState& Choices();

CSelectMenu* CreateChoiceMenu();
void PlaceChoiceMenu(CSelectMenu* menu);
std::int32_t ChoiceHandler(CSelectMenu* menu, int event, std::intptr_t parameter, std::uint32_t user);

// The script commands.
void ChoiceParam(const char* text, int code, const char* note);
// texts: 16 answers, the first empty one ends the list.
void ChoiceSelect(int number, bool cancellable, int cursor, const char* const* texts);
void SetChoiceMenuPos(double x, double y);
void SetChoiceMenuColour(int a, int r, int g, int b);

bool IsChoiceShowing();
// A text-list menu other than hidden ones is open while a menu is active: the script waits.
bool SelectMenuHoldsScript();
bool AllSelectMenusHidden();
// Back to no choice (the scenario reset; the menus themselves are deleted there).
void ResetChoices();
