// How many physical processor cores the machine has (hyper-threads of one core count once).
#pragma once

namespace platform {

// Distinct (package, core) pairs of the online processors; 0 when the system does not say.
int PhysicalCoreCount();

}  // namespace platform
