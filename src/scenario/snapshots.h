// The small picture and the line of text a saved game shows. The picture is taken only while
// the scenario screen is stable (no short transition running, no battle busy, no menu open),
// after the frame has been drawn and before it is presented, so a save made from a menu shows
// the screen as it was before the menu opened. Auto saves made while the screen was not stable
// get their thumbnails after the next stable frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

class D3DTexture;

struct SnapshotState {
  bool waitSeen = false;    // a `_wait` asked for a new thumbnail since the last check
  bool waited = false;
  bool animating = false;
  bool requested = false;   // take a snapshot after this frame
  int hold = 0;             // while nonzero no new request is made
  bool forced = true;       // a request may be made although system flag 11 is set
  bool taken = false;       // a snapshot was taken since the text was last replaced
  bool slotsPending = false;
  std::vector<int> pendingSlots;
  std::string title;
  std::string text;
  D3DTexture* snapshot = nullptr;  // a reference to the canvas once a taken frame is scaled, or null
  D3DTexture* canvas = nullptr;    // made when the first thumbnail is written
  // The frame is copied whole (a texture of the back buffer's own size) when it is taken and
  // scaled into the canvas only when a thumbnail is written: the copy is a plain one, the
  // scaling needs the driver's filtering. Scaling at each capture instead was measured slower
  // with the software rasteriser: its filtered scaling builds shaders the first time it runs in
  // a process (tens of milliseconds, then on the first stable frame) and costs several times
  // the plain copy on every stable frame (bench/snapshot_bench.cpp).
  D3DTexture* frame = nullptr;
  bool scalePending = false;
  long frameRect[4] = {0, 0, 0, 0};  // the part of the frame the snapshot shows
};

SnapshotState& Snapshots();

// A scene transition of this length holds the snapshot (in (0, 3] seconds).
bool IsShortSceneTransition(double seconds);
// Whether a short transition runs; empty restores the scenario items' own answer.
void SetShortTransitionQuery(std::function<bool()> query);
// What the battle answers: whether a running battle is busy (its screen must not be taken).
void SetBattleBusyQuery(std::function<bool()> query);

// The end of each scenario update: decides whether the scene is stable and requests a snapshot.
void CheckSceneStable();
// After drawing, when a snapshot is requested: takes it and writes the waiting thumbnails.
void ProcessSnapshotRequests();
bool CaptureSnapshot();
// The page text (null: nothing) that goes with the next snapshot.
void AddSnapshotText(const char* text);
// A `_wait` given its flag: the text starts again and the scene counts as changed.
void NoteSnapshotWait();
// The snapshot rule of the page, clear, choice and link commands (with force: always).
void RequestSaveSnapshot(bool force);
// Before a frame is drawn: when it takes a snapshot of its own, the last frame's copy (still
// waiting for the back buffer to be drawn over) is not made.
void DropSupersededSnapshot();
// `_snapshot_for_save`: with now, checks the scene at once and takes the snapshot when allowed.
void SnapshotForSave(bool now);
// Writes a slot's thumbnail now from the last snapshot and title.
bool WriteSnapshotForSlot(int slot);
// An auto save's thumbnail waits for the next stable frame.
void QueueSnapshotSlot(int slot);
// `ResetScenario`: no text, title, snapshot or waiting slots.
void ClearSnapshots();
// The device is going away: the canvas and snapshot are released.
void ReleaseSnapshotTextures();
