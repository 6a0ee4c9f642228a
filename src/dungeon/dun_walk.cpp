// The walking step and the menu countdown of the dungeon process. The walking rules (input,
// moves over the grid, moving and slide floors, pushing, events, encounters, poison steps)
// come with the walking module; until then the leader stands still and no request is made.
#include "dungeon/dun_main.h"

void CDunMain::UpdateWalk(double) {}

void CDunMain::UpdateMenuRequest(double) {}
