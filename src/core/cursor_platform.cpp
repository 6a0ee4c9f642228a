// The engine's cursor platform: the main window and the system pointer.
#include "core/cursor.h"
#include "core/globals.h"

bool CursorPlatform::Framed() { return g_presentParams.Windowed != 0; }
bool CursorPlatform::PointerInWindow() { return true; }
bool CursorPlatform::DisguiseActive() { return false; }
POINT CursorPlatform::PointerPosition() { return POINT{-1, -1}; }
void CursorPlatform::MovePointer(POINT) {}
void CursorPlatform::SetSystemCursor(bool arrow) {}
