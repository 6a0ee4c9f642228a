// The pictures of the battle's own screens (its status, command, log and comment frames, the
// grid's layers, the units' shadow) are decoded on the picture loader's workers from a
// battle's first frame on, so that the frames that first show them only upload them.
#pragma once

#include <string>
#include <vector>

namespace velmora::battle {

// The file-texture names of those pictures, in the order the battle first shows them.
std::vector<std::string> battle_picture_names();
// Asks the picture loader for each one not loaded yet; how many it queued.
int request_battle_pictures();

}  // namespace velmora::battle
