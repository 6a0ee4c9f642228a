// The scripted input that plays the demo's opening in a program run, one line per event:
// frames 5-141 play the three pages, the choice, the message box and the star picked at 140;
// the two field scenes that follow are each left by a right click: the walker's at frames
// 142/143, the apprentice model's at 144/145. They move the whole road after them by
// kFieldSceneFrames: the first battle starts at frame 146 and its party waits on the command
// screens from about frame 225, the pointer gliding onto the first free unit.
#pragma once

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game_run.h"

inline constexpr const char* kDemoOpening[] = {
    "5 mouse move -2000 -2000", "6 mouse move 400 200", "20 mouse left down", "21 mouse left up",
    "40 key RETURN down",       "41 key RETURN up",     "60 mouse left down", "61 mouse left up",
    "80 mouse left down",       "81 mouse left up",     "100 mouse left down", "101 mouse left up",
    "120 mouse move 470 -33",   "140 key RETURN down",  "141 key RETURN up",
    "142 mouse right down",     "143 mouse right up",   "144 mouse right down", "145 mouse right up",
};

// The frames each field scene after the star costs on the demo's road (its right click),
// and all of them together: every frame number of a run that goes past the opening is
// kFieldSceneFrames later than before the scenes were there.
inline constexpr int kWalkerSceneFrames = 2;
inline constexpr int kModelSceneFrames = 2;
inline constexpr int kFieldSceneFrames = kWalkerSceneFrames + kModelSceneFrames;
// The frame at which the model scene, opened after the walker's, is on top.
inline constexpr int kModelSceneFrame = 144;

// An input line `frames` later.
inline std::string MovedBy(const char* line, int frames) {
  char* rest = nullptr;
  const long frame = std::strtol(line, &rest, 10);
  return std::to_string(frame + frames) + rest;
}

// An input line of the road after the opening, moved by the field scenes' frames.
inline std::string AfterFieldScene(const char* line) { return MovedBy(line, kFieldSceneFrames); }

// The opening with the input lines before `scene_frame` (the frame a scene's right click
// starts at), so that the run stays in that scene; then `extra` lines.
inline std::filesystem::path WriteOpeningUntil(const std::filesystem::path& path, long scene_frame,
                                               const std::vector<std::string>& extra) {
  std::ofstream out(path);
  for (const char* line : kDemoOpening)
    if (std::strtol(line, nullptr, 10) < scene_frame) out << line << "\n";
  for (const std::string& line : extra) out << line << "\n";
  return path;
}

// The opening up to the star, staying in the walker's field scene (without its right click);
// then `extra` lines.
inline std::filesystem::path WriteOpeningInScene(const std::filesystem::path& path,
                                                 const std::vector<std::string>& extra) {
  return WriteOpeningUntil(path, kModelSceneFrame - kWalkerSceneFrames, extra);
}

// The opening with the walker's scene left, staying in the model scene that follows; then
// `extra` lines.
inline std::filesystem::path WriteOpeningInModelScene(const std::filesystem::path& path,
                                                      const std::vector<std::string>& extra) {
  return WriteOpeningUntil(path, kModelSceneFrame, extra);
}

// Typing as input lines: a key every two frames from `*frame` on ('\n' is Return), which
// ends past the last key.
inline void TypeKeys(std::vector<std::string>* lines, int* frame, const std::string& text) {
  for (char c : text) {
    const std::string key = c == '\n' ? "RETURN" : std::string(1, static_cast<char>(std::toupper(c)));
    lines->push_back(std::to_string(*frame) + " key " + key + " down");
    lines->push_back(std::to_string(*frame + 1) + " key " + key + " up");
    *frame += 2;
  }
}

// The first party turn by keyboard and mouse, the second by pad. Keyboard: Return on the
// unit under the glided pointer opens the verb menu, three rows down is guard, Return
// gives it. Mouse (moves are relative: first into the corner): a click on the second
// unit's cell, then a click on guard in the menu. The enemies' turn follows; from about
// frame 580 the pad: button 0 on the unit, the stick down five rows to escape, button 0,
// the stick up from no to yes, button 0. The party runs (the script's "btl_escape"
// answers true), the battle ends and Return reads the scenario's last page.
inline constexpr const char* kGuardsThenEscape[] = {
    "240 key RETURN down", "241 key RETURN up",
    "250 key DOWN down", "251 key DOWN up", "256 key DOWN down", "257 key DOWN up",
    "262 key DOWN down", "263 key DOWN up",
    "270 key RETURN down", "271 key RETURN up",
    "300 mouse move -2000 -2000", "301 mouse move 789 288",
    "305 mouse left down", "306 mouse left up",
    "320 mouse move -2000 -2000", "321 mouse move 510 198",
    "325 mouse left down", "326 mouse left up",
    "608 pad button 0 down", "609 pad button 0 up",
    "618 pad axis y 1000", "619 pad axis y 0", "624 pad axis y 1000", "625 pad axis y 0",
    "630 pad axis y 1000", "631 pad axis y 0", "636 pad axis y 1000", "637 pad axis y 0",
    "642 pad axis y 1000", "643 pad axis y 0",
    "648 pad button 0 down", "649 pad button 0 up",
    "658 pad axis y -1000", "659 pad axis y 0",
    "668 pad button 0 down", "669 pad button 0 up",
    "838 key RETURN down", "839 key RETURN up",
};

// Auto battle by keyboard: the fifth verb, then yes above the question's no. The party
// then fights on its own, its attacks aimed at the nearest enemy as each turn is resolved,
// and wins in its fifth turn (about frame 1540): Mina's weapon pushes the enemies it hits one
// column back, the dragon's stance has it and a slime strike back, and the dragon's blow
// poisons Ari.
inline constexpr const char* kAutoBattle[] = {
    "240 key RETURN down", "241 key RETURN up",
    "250 key DOWN down", "251 key DOWN up", "256 key DOWN down", "257 key DOWN up",
    "262 key DOWN down", "263 key DOWN up", "268 key DOWN down", "269 key DOWN up",
    "276 key RETURN down", "277 key RETURN up",
    "286 key UP down", "287 key UP up",
    "292 key RETURN down", "293 key RETURN up",
};

// The party only guards until it falls: in each of its turns Ari's guard by keyboard (Return
// on the glided pointer, three rows down, Return) and Mina's by mouse (a click on her cell,
// then on guard). The turns open at frames 219, 585, 982 and 1365; the slimes' blows poison
// both, and each guard halves the blows of the enemies' turn after it. Ari falls to the
// slimes' fireballs in the enemies' fourth turn (frame 1628); Mina, alone, guards by keyboard
// in the turns opening at 1732, 2062, 2259 and about 2450 and falls to a fireball in the
// enemies' seventh turn (frame 2637). "show_result" runs with the defeat and Return reads the
// last page at kDefeatPageRead.
inline constexpr int kDefeatPageRead = 2771;
inline constexpr const char* kGuardUntilDefeat[] = {
    "240 key RETURN down", "241 key RETURN up", "250 key DOWN down", "251 key DOWN up",
    "256 key DOWN down", "257 key DOWN up", "262 key DOWN down", "263 key DOWN up",
    "270 key RETURN down", "271 key RETURN up", "300 mouse move -2000 -2000", "301 mouse move 789 288",
    "305 mouse left down", "306 mouse left up", "320 mouse move -2000 -2000", "321 mouse move 510 198",
    "325 mouse left down", "326 mouse left up", "611 key RETURN down", "612 key RETURN up",
    "621 key DOWN down", "622 key DOWN up", "627 key DOWN down", "628 key DOWN up",
    "633 key DOWN down", "634 key DOWN up", "641 key RETURN down", "642 key RETURN up",
    "671 mouse move -2000 -2000", "672 mouse move 789 288", "676 mouse left down", "677 mouse left up",
    "691 mouse move -2000 -2000", "692 mouse move 510 198", "696 mouse left down", "697 mouse left up",
    "1006 key RETURN down", "1007 key RETURN up", "1016 key DOWN down", "1017 key DOWN up",
    "1022 key DOWN down", "1023 key DOWN up", "1028 key DOWN down", "1029 key DOWN up",
    "1036 key RETURN down", "1037 key RETURN up", "1066 mouse move -2000 -2000", "1067 mouse move 789 288",
    "1071 mouse left down", "1072 mouse left up", "1086 mouse move -2000 -2000", "1087 mouse move 510 198",
    "1091 mouse left down", "1092 mouse left up", "1388 key RETURN down", "1389 key RETURN up",
    "1398 key DOWN down", "1399 key DOWN up", "1404 key DOWN down", "1405 key DOWN up",
    "1410 key DOWN down", "1411 key DOWN up", "1418 key RETURN down", "1419 key RETURN up",
    "1448 mouse move -2000 -2000", "1449 mouse move 789 288", "1453 mouse left down", "1454 mouse left up",
    "1468 mouse move -2000 -2000", "1469 mouse move 510 198", "1473 mouse left down", "1474 mouse left up",
    "1754 key RETURN down", "1755 key RETURN up", "1764 key DOWN down", "1765 key DOWN up",
    "1770 key DOWN down", "1771 key DOWN up", "1776 key DOWN down", "1777 key DOWN up",
    "1784 key RETURN down", "1785 key RETURN up",
    "2084 key RETURN down", "2085 key RETURN up", "2094 key DOWN down", "2095 key DOWN up",
    "2100 key DOWN down", "2101 key DOWN up", "2106 key DOWN down", "2107 key DOWN up",
    "2114 key RETURN down", "2115 key RETURN up",
    "2281 key RETURN down", "2282 key RETURN up", "2291 key DOWN down", "2292 key DOWN up",
    "2297 key DOWN down", "2298 key DOWN up", "2303 key DOWN down", "2304 key DOWN up",
    "2311 key RETURN down", "2312 key RETURN up",
    "2472 key RETURN down", "2473 key RETURN up", "2482 key DOWN down", "2483 key DOWN up",
    "2488 key DOWN down", "2489 key DOWN up", "2494 key DOWN down", "2495 key DOWN up",
    "2502 key RETURN down", "2503 key RETURN up",
    "2771 key RETURN down", "2772 key RETURN up",
};

// A quick save and, right after it, a quick load on the opening's third page (shown from
// about frame 61; its click at 80 ends it), as frames from kQuickSaveLoadAt: the pointer
// goes to the quick-save button (712, 428) and clicks it, then to the quick-load button
// (816, 428); Return answers the load's question 9 frames after it opened, while the pointer
// still glides onto its highlighted "はい". The load goes back to the third page and the
// pointer back where the opening has it. The rest of the opening comes kQuickSaveLoadFrames
// later.
inline constexpr int kQuickSaveLoadAt = 70;
inline constexpr int kQuickSaveLoadFrames = 160;
inline constexpr const char* kQuickSaveLoad[] = {
    "0 mouse move -2000 -2000", "1 mouse move 712 428",  "15 mouse left down",       "16 mouse left up",
    "30 mouse move -2000 -2000", "31 mouse move 816 428", "45 mouse left down",       "46 mouse left up",
    "55 key RETURN down",        "56 key RETURN up",      "156 mouse move -2000 -2000", "157 mouse move 400 200",
};

// A run of the demo with the text speed its input counts on (each page shown at once), and
// any further settings lines.
// The field's own full-screen passes off (its glare, shadows and normal maps), for runs that
// check only what the log says: their field frames cost a sixth of the whole picture's on the
// software rasteriser. The field scene's own runs check those passes' pixels.
inline constexpr char kFieldPassesOff[] =
    "\"GlareEnable\"=dword:00000000\n\"ShadowEnable\"=dword:00000000\n\"BumpEnable\"=dword:00000000\n";

inline GameRun DemoRun(const std::filesystem::path& home, const std::string& more_settings = "") {
  GameRun run{home, ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n" + more_settings);
  return run;
}

// Writes the opening followed by a battle's input lines into an input file.
template <std::size_t N>
std::filesystem::path WriteInput(const std::filesystem::path& path, const char* const (&battle)[N]) {
  std::ofstream out(path);
  for (const char* line : kDemoOpening) out << line << "\n";
  for (const char* line : battle) out << AfterFieldScene(line) << "\n";
  return path;
}

// The opening with the down key before the choice's Return (frames 34/35),
// then auto battle for the party once its first turn has come (the fifth verb, then yes).
inline std::filesystem::path WriteForestPath(const std::filesystem::path& path) {
  std::ofstream out(path);
  for (const char* line : kDemoOpening) {
    if (std::string(line).rfind("40 key RETURN down", 0) == 0) out << "34 key DOWN down\n35 key DOWN up\n";
    out << line << "\n";
  }
  for (const char* line : {"440 key RETURN down", "441 key RETURN up", "450 key DOWN down", "451 key DOWN up",
                           "456 key DOWN down", "457 key DOWN up", "462 key DOWN down", "463 key DOWN up",
                           "468 key DOWN down", "469 key DOWN up", "476 key RETURN down", "477 key RETURN up",
                           "486 key UP down", "487 key UP up", "492 key RETURN down", "493 key RETURN up"})
    out << AfterFieldScene(line) << "\n";
  return path;
}
