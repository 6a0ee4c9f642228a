// The scripted walk through the demo's trial cave (started by kCaveProbeStart) up to its
// battle. The leader enters on (2, 2) facing east; the floor's name stands in the message
// window until Return reads it. Right to (3, 2); up faces the box (opened at about frame 150:
// the game is saved there and the spell stones are set into the staffs; Return reads what the
// message window says of it); right pushes the block to (5, 2); the pad's stick takes him down
// to (4, 3), the down key to (4, 4); right faces the locked door (Return reads that it is
// locked); a mouse drag to the left of him takes him to (3, 4), the left key faces the switch
// (Return reads that a door opened); right three times through the open door onto the pit,
// where the second floor's name stands for a while. On the second floor two steps right, from (1, 1) to (3, 1), meet the dragon: its
// battle starts at about frame 905 and the party's first turn opens at frame 933; by frame
// 1010 the pointer has glided onto Ari and the party waits for its commands.
#pragma once

inline constexpr const char* kCaveWalkToBattle =
    "10 key RETURN down\n11 key RETURN up\n"
    "100 key RIGHT down\n101 key RIGHT up\n"
    "140 key UP down\n150 key UP up\n"
    "175 key RETURN down\n176 key RETURN up\n"
    "200 key RIGHT down\n201 key RIGHT up\n"
    "280 pad axis y 1000\n281 pad axis y 0\n"
    "320 key DOWN down\n321 key DOWN up\n"
    "360 key RIGHT down\n370 key RIGHT up\n"
    "395 key RETURN down\n396 key RETURN up\n"
    "410 mouse move -2000 -2000\n411 mouse move 200 330\n420 mouse left down\n424 mouse left up\n"
    "460 key LEFT down\n470 key LEFT up\n"
    "500 key RETURN down\n501 key RETURN up\n"
    "520 key RIGHT down\n521 key RIGHT up\n"
    "560 key RIGHT down\n561 key RIGHT up\n"
    "600 key RIGHT down\n601 key RIGHT up\n"
    "860 key RIGHT down\n861 key RIGHT up\n"
    "900 key RIGHT down\n901 key RIGHT up\n";

// The frame from which the party's first command is taken.
inline constexpr int kCaveFirstCommandFrame = 1010;
