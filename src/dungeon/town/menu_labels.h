// The town menus' table of labels and help texts (77 ids), the party members' menu ids, the
// menu font and the icon sheet that menu texts draw their "{nn}" icons from.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

// The label of the id, "" when the table has none (CP932).
const char* GetMenuLabel(std::int32_t id);
// The label, a line feed, a full-width space and the help text; "" when the id has no help.
std::string GetMenuLabelHelp(std::int32_t id);

// Party members 10, 20 … 60 are menu items 52 … 57; anything else gives 0.
std::int32_t UnitToMenuId(std::uint32_t unit);
std::uint32_t MenuIdToUnit(std::int32_t id);

// "ＭＳ ゴシック", weight 400, Shift-JIS, antialiased, at the height.
LOGFONTA MenuFont(LONG height);

// The icon sheet "battle\bt_icon.png" is the fonts' default while any command menu holds it.
void AcquireMenuIcons();
void ReleaseMenuIcons();
std::int32_t MenuIconCount();
