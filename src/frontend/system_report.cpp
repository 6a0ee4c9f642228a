#include "frontend/system_report.h"

#include "platform/cpu_cores.h"

const SystemReport* GetSystemReport() {
  static const SystemReport report = [] {
    SystemReport r;
    const int cores = platform::PhysicalCoreCount();
    r.physicalCores = cores > 0 ? cores : 1;
    return r;
  }();
  return &report;
}
