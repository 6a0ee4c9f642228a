// The battle port: the only way from the scenario scripts into a battle. It builds the
// battle process from an initializer, finds the running battle again by its process name,
// switches its flags, reads and sets its result and releases it; and it ends a running
// battle when the game state is reset or the party data is carried over.
#pragma once

#include <cstdint>

namespace velmora::battle {

// Ends the running battle (if any), collects the script host's garbage so that scripts
// drop the old party record, then resets the party record. A new game and every scenario
// reset call it.
void release_running_battle();

// takeover_user_data_: ends the running battle, then keeps the party's levels, equipment
// and stock while nobody is a present member until the scripts set members again.
void takeover_user_data();

// The btl_ script functions. Those that need a battle log "Battle is not started." with
// their name and give their default when there is none.
bool port_initialize(std::int32_t group, std::int32_t level_base);
bool port_initialize_for_maptest(const char* name);
bool port_is_visible();
void port_set_visible(bool flag);
bool port_is_active();
void port_set_active(bool flag);
bool port_run();
std::int32_t port_result();
bool port_release(std::int32_t result);
void port_terminate();
bool port_capture(const char* name, std::int32_t layer, double scale);
bool port_look_to_pc(double rate);

}  // namespace velmora::battle
