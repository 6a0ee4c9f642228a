// What `_is_exist` asks: kind 1 a game file, 2 a loaded texture, 3 a layer item, 4 a sprite
// item of that name; any other kind is false.
#pragma once

bool IsScenarioThingPresent(const char* name, int kind);
