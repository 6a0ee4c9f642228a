// The scripted input that plays the demo's opening in a program run, one line per event:
// frames 5-141 play the three pages, the choice, the message box and the star picked at 140;
// the first battle starts at frame 142 and its party waits on the command screens from about
// frame 221, the pointer gliding onto the first free unit.
#pragma once

inline constexpr const char* kDemoOpening[] = {
    "5 mouse move -2000 -2000", "6 mouse move 400 200", "20 mouse left down", "21 mouse left up",
    "40 key RETURN down",       "41 key RETURN up",     "60 mouse left down", "61 mouse left up",
    "80 mouse left down",       "81 mouse left up",     "100 mouse left down", "101 mouse left up",
    "120 mouse move 470 -33",   "140 key RETURN down",  "141 key RETURN up",
};
