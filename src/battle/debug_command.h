// The battle's typed debug commands, read while the Applications key is held: "omni"
// toggles the hidden verb, "dear" fills the dear gauge, "win", "lose" and "esc" end the
// battle at once; in a map test a plain Escape ends it. They work only in developer builds
// or with the developer setting on, and never touch the party's saved records.
#pragma once

#include "framework/advancer.h"
#include "framework/suicidable.h"

namespace velmora::battle {

class system_t;

// While on, the verb choice offers the hidden verb.
extern bool g_omni;

class debug_command_t : public advancer::advancable_t, public suicidable_t {
 public:
  debug_command_t(system_t& system, bool escape) : system(system), escape(escape) {
    set_priority(0x7FFFFFFF);
  }
  void advance(const advancer::advance_context_t& context) override;

  system_t& system;
  bool escape;
};

}  // namespace velmora::battle
