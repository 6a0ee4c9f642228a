// The script functions of the text-list menus.
#include "menu2/menu_script_api.h"

#include "core/files/resource_path.h"
#include "menu2/select_menu.h"
#include "script/script_binding.h"

namespace {

// A picture name: "frame.png" gives bmp\frame0.png … bmp\frame4.png for menus made later.
void SetMenuDefaultFrame(const char* name) {
  const char* path = GetResourcePath(22, name);
  CSelectMenu::SetDefaultFrame(*path ? path : nullptr);
}

constexpr ScriptApiEntry kEntries[] = {
    Function<"_SetMenuDefaultFrame", &SetMenuDefaultFrame>(),
};

}  // namespace

ScriptApiList MenuApi() { return kEntries; }
