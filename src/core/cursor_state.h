// The cursor's process-wide state, shared by the cursor's own files only.
#pragma once

#include "core/cursor_definitions.h"
#include "graphics/d3d_plane.h"

struct CursorState {
  int shownKind = 14;  // 14: nothing built
  int builtSet = -1;
  int frame = 0;
  bool wantedVisible = false;
  bool deviceVisible = false;
  double animationTime = 0.0;
  // The cursor picture as a system-memory surface plane. The hardware cursor's cell is
  // g_hardwareCursorPlane, the software cursor's g_softwareCursorTexture. All are released
  // before the device goes (shut-down step 3).
  D3DPlane* image = nullptr;
  bool imageForHardware = false;  // the picture's format follows the cursor mode
  // Columns whose build failed are not retried (nor logged again) until the set or the
  // cursor mode changes or a rebuild is forced, so a broken set cannot flood the log.
  unsigned failedColumns = 0;
  int failedSet = -1;
  bool failedHardware = false;

  double autoMoveX = -1.0, autoMoveY = -1.0;
  double autoMoveAccumulator = 0.0;
};
CursorState& Cursor();

// Kinds outside the 16 columns are shown as the ordinary cursor.
int NormalizedCursorKind(int kind);
// The picture column of a kind: 14 shows column 0.
inline int CursorColumn(int kind) { return kind == 14 ? 0 : kind; }

// Step 7 of DrawCursor: copies the cell into the hardware or software cursor, loading the
// picture first. False when the device refused (logged); *wholeSet tells that no column of
// the set can work (no picture, no usable cell size).
bool BuildCursorCell(const CursorRecord& record, int column, int frame, bool* wholeSet);
// Releases the picture, the hardware cell and the software texture.
void ReleaseCursorSurfaces();
