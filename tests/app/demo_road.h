// The scripted input of the demo's road after the opening, shared by the program runs that
// walk it: the second battle won and its result pages read, and the trial cave walked from
// its entrance to the market street. Frames count from the event that starts each part (see
// each comment); MovedBy puts them in place in a longer run.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cave_walk.h"
#include "demo_opening.h"

// The second battle, after the fourth page: the party is healed and meets one slime (group
// 14). Its frames count from the Return that reads page 4.
// The first unit attacks it by keyboard through the attack list (its glided pointer rests
// on the slime); the second casts its first skill, whose glided pointer rests off the grid
// until the right key puts it on the slime. The two hits (12 and 35) beat its 20 HP in the
// party's first turn: the victory is settled and the result pages open.
inline constexpr const char* kSecondBattleWon[] = {
    "80 key RETURN down", "81 key RETURN up",
    "92 key RETURN down", "93 key RETURN up",
    "104 key RETURN down", "105 key RETURN up",
    "140 key RETURN down", "141 key RETURN up",
    "170 key RETURN down", "171 key RETURN up",
    "176 key DOWN down", "177 key DOWN up",
    "184 key RETURN down", "185 key RETURN up",
    "196 key RETURN down", "197 key RETURN up",
    "225 key RIGHT down", "226 key RIGHT up",
    "240 key RETURN down", "241 key RETURN up",
};
// The first result page stands from about frame 383 (the same count): the pointer rests
// over the middle of the screen, where the pages stand; the pages are dismissed at
// kPageDismissals, and Return at kPageFiveRead reads the fifth page, after which the party
// enters the trial cave.
inline constexpr const char* kResultPagesPointer[] = {"399 mouse move -2000 -2000", "400 mouse move 512 288"};
inline constexpr int kPageDismissals[] = {409, 429, 449};
inline constexpr int kPageFiveRead = 519;

// The trial cave from its battle on, after the walk to it (kCaveWalkToBattle), its frames
// counted as the walk's: the floor's first frame is 0 (the cave entered from a start script at
// once; on the road, the Return that reads page 5, two frames on). The party waits on the
// command screens by frame 1010: Return on the unit under the glided pointer, the fifth verb
// (auto battle), Return, up from no to yes, Return. All four fight on their own and win in
// their second turn (by frame 1550); the three result pages (experience, money, items) stand
// by frame 1570 and are read at 1600, 1620 and 1640. The floor is loaded again with the party
// on (3, 1) facing east by frame 1730.
inline constexpr const char* kCaveBattleWon =
    "1010 key RETURN down\n1011 key RETURN up\n"
    "1020 key DOWN down\n1021 key DOWN up\n1026 key DOWN down\n1027 key DOWN up\n"
    "1032 key DOWN down\n1033 key DOWN up\n1038 key DOWN down\n1039 key DOWN up\n"
    "1046 key RETURN down\n1047 key RETURN up\n1056 key UP down\n1057 key UP up\n"
    "1062 key RETURN down\n1063 key RETURN up\n"
    "1600 key RETURN down\n1601 key RETURN up\n1620 key RETURN down\n1621 key RETURN up\n"
    "1640 key RETURN down\n1641 key RETURN up\n";
// The way out asks first (the pointer leaves the answers): up to "出る", Return. Frames count
// from the step onto the exit; the party stands on the market street, its choice open, 110
// frames after that step.
inline constexpr const char* kCaveLeft =
    "20 mouse move -2000 -2000\n60 key UP down\n61 key UP up\n66 key RETURN down\n67 key RETURN up\n";
inline constexpr int kCaveLeftToTheMarket = 110;
// The lines of `text` (one a line, each ended by a line end) moved `frames` later.
inline std::string MovedLinesBy(const char* text, int frames) {
  std::string moved;
  for (const char *line = text, *end; (end = std::strchr(line, '\n')) != nullptr; line = end + 1)
    moved += MovedBy(std::string(line, end).c_str(), frames) + "\n";
  return moved;
}
// From (3, 1) right to (4, 1), down onto the exit at (4, 2), which leads out to the market
// street.
inline const std::string kCaveBattleToTheStreet = std::string(kCaveBattleWon) +
                                                  "1730 key RIGHT down\n1731 key RIGHT up\n"
                                                  "1770 key DOWN down\n1771 key DOWN up\n" +
                                                  MovedLinesBy(kCaveLeft, 1770);
// The whole walk, and the frame by which the party stands on the market street, its choice open.
inline const std::string kCaveWalk = std::string(kCaveWalkToBattle) + kCaveBattleToTheStreet;
inline constexpr int kCaveWalkToTheMarket = 1770 + kCaveLeftToTheMarket;

// The same walk with a detour by the old tablet after the battle: from (3, 1) down to (3, 2),
// left twice to (1, 2), down onto the poison swamp (1, 3) and on to (1, 4), right onto the
// moving floor, which carries the party to (4, 4) by frame 2060; up faces the tablet at 2100.
// Its camera glides over to the warp, holds, and sinks low behind the party, where the rock
// wall south of the leader stands between them, at kCaveLowView (PrintScreen there shows the
// leader through the wall); it is back by about 2390. Return reads the tablet's page at 2450,
// right steps onto the warp at 2500, which brings the party to (3, 2) beside the way out, and
// right steps onto the exit at 2620.
inline const std::string kCaveWalkByTheTablet =
    std::string(kCaveWalkToBattle) + kCaveBattleWon +
    "1730 key DOWN down\n1731 key DOWN up\n1770 key LEFT down\n1771 key LEFT up\n"
    "1810 key LEFT down\n1811 key LEFT up\n1850 key DOWN down\n1851 key DOWN up\n"
    "1910 key DOWN down\n1911 key DOWN up\n1970 key RIGHT down\n1971 key RIGHT up\n"
    "2100 key UP down\n2101 key UP up\n"
    "2450 key RETURN down\n2451 key RETURN up\n2500 key RIGHT down\n2501 key RIGHT up\n"
    "2620 key RIGHT down\n2621 key RIGHT up\n" +
    MovedLinesBy(kCaveLeft, 2620);
inline constexpr int kCaveLowView = 2315;
inline constexpr int kCaveWalkByTheTabletToTheMarket = 2620 + kCaveLeftToTheMarket;

// On the market street, its choice open from about frame 10 (the frames of these key
// presses, each released a frame later, count from the street's start):
// the shop (the first answer), its "準備する" (two rows down from "買う"), "アイテム", "使う",
// the first potion and zod, the first member of the target selection: the potion is used by
// the party's script while the shop stays open (the balloon under the menus says so until
// Return at 150 reads it); Backspace backs out of the menus and leaves the shop, and the
// street's choice comes back by frame 230.
inline const std::vector<std::pair<int, const char*>> kShopPotionUsed = {
    {20, "RETURN"}, {40, "DOWN"},  {46, "DOWN"},  {52, "RETURN"}, {62, "RETURN"}, {72, "RETURN"}, {82, "RETURN"},
    {92, "RETURN"}, {150, "RETURN"}, {170, "BACK"}, {180, "BACK"}, {190, "BACK"}, {200, "BACK"}, {210, "BACK"}};
// The square (the fourth answer), whose first visit tells of Clare's return on a page that
// Return reads, and Escape on its command menu, which leads back to the street's choice by
// frame 110.
inline const std::vector<std::pair<int, const char*>> kSquareLeftByEscape = {
    {20, "DOWN"}, {26, "DOWN"}, {32, "DOWN"}, {38, "RETURN"}, {60, "RETURN"}, {90, "ESCAPE"}};
// The road's end (the fifth answer, "旅立つ"): the staff roll, then the title.
inline const std::vector<std::pair<int, const char*>> kStreetDeparture = {
    {20, "DOWN"}, {26, "DOWN"}, {32, "DOWN"}, {38, "DOWN"}, {44, "RETURN"}};
