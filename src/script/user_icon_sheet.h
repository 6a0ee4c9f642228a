// The two operations behind the scripts' user icons: loading the icon sheet that fonts
// draw "{n}" icons from, and reading its name back into a ring of 16 strings that stay
// valid until 16 later calls have reused them.
#pragma once

// An empty path releases the sheet (0); a relative path is a picture path (bmp\...). The
// result is whether the sheet was loaded.
int LoadUserIconSheet(const char* path, int columns, int rows, int iconSize);
// The loaded sheet's name in the next string of the ring; "" when none is loaded.
const char* GetUserIconPath();
