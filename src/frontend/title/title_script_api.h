// The title's script functions: the bodies that replace the title stubs of the script API
// (the title data loaders, the item list, sections and pages, the gallery flags and viewer).
#pragma once

#include "script/script_api_entry.h"

ScriptApiList TitleBodies();

// A name format of _AddTitleItem: plain text with at most one integer conversion (flags,
// width and precision as digits, no length modifier); "%%" is a percent sign.
bool IsTitleNameFormat(const char* format);

// The title's input dead time in seconds: while above 0 the title ignores key and mouse
// presses (the title process lowers it by the frame time).
extern double g_TitleInputDeadTime;
