// What a saved game keeps of the running scenario: the reader's answers since the last save
// point and the number of pages shown since then. A load enters the saved script again and
// replays it silently (muted, with waits of no length and the music deferred), answering every
// choice from the saved answers, until the saved page is reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SelectionRecord {
  std::int32_t result = 0;
  std::int32_t code = 0;
};

// The answers given since the last save point, oldest first.
const std::vector<SelectionRecord>& SelectionHistory();
// A choice or click selection was answered ("Result" and "Code" after the answer).
void RecordSelection(std::int32_t result, std::int32_t code);

// True while a load replays the script silently.
bool IsReplayActive();
// During a replay: the next saved answer (the index moves on in every case); false when the
// history holds no more answers.
bool NextReplayAnswer(SelectionRecord* answer);
// A wait met during a silent step: its time lets the scenario items catch up afterwards.
void AddReplayTime(double seconds);
// Music requests met during a replay: only the last is carried out when it ends (track 0 stops).
void DeferReplayMusic(int track, int loopMode, int volume);

// The save point of `_save`: the history and the page counter start again; a save point with
// a place of its own is entered there on load without a replay.
void MarkSavePoint(bool hasPlace);
// `ResetScenario`: no history, page counter 0 and valid, no replay.
void ClearScriptState();

// The script-state block: u32 format 1, u32 page counter (0 when the counter is not valid or
// system flag 11 is set), u32 n, n × (i32 result, i32 code). Returns the bytes appended.
std::uint32_t SaveScriptState(std::vector<std::uint8_t>& out);
// Checks a block of `size` bytes: the header must be there and n records must fit.
bool CheckScriptState(const std::uint8_t* block, std::size_t size, std::string* why = nullptr);
// Takes a checked block: the page counter to replay to and the history.
void LoadScriptState(const std::uint8_t* block, std::size_t size);
// The page the next replay runs to (the loaded page counter).
std::uint32_t ReplayTargetPage();

// Replaces the script variables from a saved "SCR " block of `size` bytes; the bytes after the
// block, or null (logged) when the block is refused. On success: "se001", system flags 0-2 on,
// the music stopped and the next music request forced, system flag 13 off.
const std::uint8_t* LoadScriptData(const std::uint8_t* block, std::size_t size);

// One silent step: a waiting page ends as an advance would, the modes go off and the script
// runs once; the scenario items then catch up with the time the step's waits asked for.
void ResumeSilently();
// Runs the entered script silently to the loaded page, or until the script gives the game to
// another process (the dungeon, a battle), whose play no replay can answer: the load then goes
// on from there. False when there is no script, the script ends or stops making progress
// before the page; the master volume is restored and the deferred music and the kept sounds
// are started again in every case.
bool ReplayToSavedPage();

// Shift + Print Screen: the save header, the process and script stacks and the screen's text in
// the log.
void DumpScenarioState();
