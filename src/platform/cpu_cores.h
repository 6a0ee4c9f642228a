// How many physical processor cores the machine has (hyper-threads of one core count once).
#pragma once

namespace platform {

// Distinct (package, core) pairs of the online processors; 0 when the system does not say.
int PhysicalCoreCount();

// The cores the process can work on, for the size of a pool of workers: the physical cores,
// but no more than the processors its affinity allows (a process pinned to two processors of
// a larger machine has two). 0 when the system says neither.
int UsableCoreCount();

}  // namespace platform
