// The system-information record: facts about the machine gathered once per run, read by the
// system-information page and by the engine where it sizes itself to the machine.
#pragma once

struct SystemReport {
  // Physical processor cores; 1 when the system reports none.
  int physicalCores = 1;
};

// The process-wide record, collected on the first call; later calls return the same record.
const SystemReport* GetSystemReport();
