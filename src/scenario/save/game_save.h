// Saving and loading the game. The scenario keeps one current save image, rebuilt at each save
// point: the header names the script and label to enter again, the body holds the script
// variables, the party and the dungeon, and the script-state block the answers and the page to
// replay to. A load reads and checks the whole file, every section included, before the running
// game is reset, so a damaged save leaves the game as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scenario/save/save_image.h"

namespace save {

// The sections of the body written by the subsystems above the scenario player (installed by
// the composition root). Each checker takes the section at `position` without changing any
// state and moves `position` past it; each loader does the same and takes it into the game.
struct GameSaveSections {
  bool (*saveParty)(std::vector<std::uint8_t>& body) = nullptr;
  bool (*checkParty)(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end) = nullptr;
  bool (*loadParty)(const std::uint8_t* header, const std::uint8_t*& position, const std::uint8_t* end) = nullptr;
  bool (*saveDungeon)(std::vector<std::uint8_t>& body) = nullptr;
  bool (*checkDungeon)(const std::uint8_t*& position, const std::uint8_t* end) = nullptr;
  bool (*loadDungeon)(const std::uint8_t*& position, const std::uint8_t* end) = nullptr;
};
void SetGameSaveSections(const GameSaveSections& sections);

// The image the next save writes.
SaveImage& CurrentSaveImage();

// Builds the current image: with a title the header is filled anew (a title that is empty or
// starts with "*" keeps the previous title; an empty label takes the running script's label);
// without one only the party and dungeon sections are rebuilt. 0, or 3 when the script
// variables cannot be written; with saveNow the result of saving into the next auto slot.
int PushGameData(const char* title, const char* label, bool saveNow);
// Writes the current image into the slot of a save command (40400 + slot). 0 saved; 2 writing
// a regular slot failed; 4 no slot; 5 declined, or the slot is used and neither confirm nor
// force was given; 6 no save point has filled the image yet (logged; the slot keeps its save).
int SaveGameData(int command, bool confirm, bool force);
// Whether a save point has filled the current image's header since the program started (or a
// load brought one), so that there is a game to save.
bool HasSavePoint();
// Loads the slot of a load command (40200 + slot). 0 loaded; 1 the file is missing, damaged or
// not a save this program may load; 3 the body could not be restored (or the replay failed);
// 4 no slot.
int LoadGameData(int command, bool warn);
// The auto slot the next auto save goes to.
int NextAutoSaveSlot();
// "SystemFlag" and "CompleteFlag" from the global game data file (number 980). True when read.
bool LoadGlobalFlags();

// `_save` (title, place, auto save): a save point, with the save image built when saving is
// allowed.
void SavePointCommand(const char* title, const char* place, bool autoSave);

// The current auto slot (the newest one, looked up the first time).
int CurrentAutoSaveSlot();
// The slot loaded last (-1 for none).
int LastLoadedSlot();

}  // namespace save
