// The battle port's side of the party record: what a new game, a scenario reset and the
// data carry-over do to a running battle and the party.
#pragma once

namespace velmora::battle {

// Ends the running battle (none can run yet), collects the script host's garbage so that
// scripts drop the old party record, then resets the party record. A new game and every
// scenario reset call it.
void release_running_battle();

// takeover_user_data_: ends the running battle, then keeps the party's levels, equipment
// and stock while nobody is a present member until the scripts set members again.
void takeover_user_data();

}  // namespace velmora::battle
