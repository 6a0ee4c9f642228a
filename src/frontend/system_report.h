// The system report: the machine examined once per run, right after the archives are
// mounted. The first call of GetSystemReport writes the "[Information]" block into the log
// (processor, operating system, language, memory, drives, media library) and fills one
// program-wide record; later calls return the same record and log nothing. The log block is
// what a player sends with a support mail; the record feeds the system-information page and
// the decisions that depend on the machine (skinning workers, desktop composition).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system_info.h"

// One drive of the report: on this platform a mounted file system, named by its mount point.
struct DriveInfo {
  bool present = false;
  int type = 0;  // the kinds of platform::DriveKind
  std::string path;
  std::uint64_t freeBytes = 0;   // fixed drives only
  std::uint64_t totalBytes = 0;  // fixed drives only
};

struct SystemReport {
  std::uint32_t size = sizeof(SystemReport);
  std::uint32_t features = 0;           // identification leaf 1, EDX
  std::uint32_t features2 = 0;          // leaf 1, ECX
  std::uint32_t extendedFeatures7 = 0;  // leaf 7 sub-leaf 0, EBX
  std::uint32_t amdFeatures = 0;        // leaf 0x80000001, EDX
  std::uint32_t amdFeatures2 = 0;       // leaf 0x80000001, ECX
  std::uint32_t clock = 0;              // 10 kHz units (MHz × 100); 0 when not known
  std::uint32_t brandIndex = 0;         // leaf 1 EBX, low byte
  std::string vendor;                   // the 12-character vendor string
  std::string processorName;            // at most 63 characters
  std::uint32_t logicalProcessors = 1;  // 1 to 32
  std::uint32_t physicalCores = 1;
  std::uint32_t logicalThreads = 1;
  // Bits 0 to 3: a system with the newer movie renderer and desktop composition, … up to one
  // whose composition can no longer be switched off; every bit on this platform.
  std::uint32_t osFlags = 0;
  std::string osText;    // at most 255 characters
  std::string language;  // at most 31 characters
  std::uint64_t totalMemory = 0;
  std::vector<DriveInfo> drives;  // at most 26
};

// The machine as the report reads it; tests build their own.
struct MachineFacts {
  bool hasCpuid = false;
  std::function<platform::CpuidRegisters(std::uint32_t leaf, std::uint32_t subleaf)> cpuid;
  std::uint32_t clock = 0;
  int onlineProcessors = 1;
  int physicalCores = 0;  // 0: the system does not say
  int configuredProcessors = 1;
  std::string osText;
  std::string language;
  std::uint64_t totalMemory = 0;
  std::vector<platform::MountedDrive> drives;
  int mediaMajor = 0, mediaMinor = 0, mediaPatch = 0;  // 0.0.0: not known
};

// The facts of this machine, on any thread; all but the media library's version, which
// GetSystemReport asks on the main thread.
MachineFacts ReadMachineFacts();

// Examines the facts, writes the "[Information]" block into the log and returns the record.
SystemReport BuildSystemReport(const MachineFacts& facts);

// Starts reading this machine's facts on a worker (the processor clock's measurement, the
// mounted drives' sizes), so that GetSystemReport's first call, made later at start-up, only
// examines and logs them. Once, before GetSystemReport; later calls do nothing.
void PrepareSystemReport();
// Waits for the facts PrepareSystemReport started reading, should nothing have taken them:
// a run that ends early (no display, a second instance) must not take the statics away from
// under the worker as the process ends.
void FinishSystemReportWork();

// The process-wide record, built from this machine on the first call (which logs the block
// and hands the system flags to the engine; it takes the facts PrepareSystemReport read, or
// reads them itself); later calls return the same record at once. Main thread.
const SystemReport* GetSystemReport();

// The parts of the examination, for tests.
// Leading and trailing white space removed, every run of white space shrunk to its last
// character.
std::string CleanProcessorName(const std::string& brand);
// The vendor's index in the vendor table; 11 for an unknown vendor string.
int VendorIndex(const std::string& vendor);
const char* VendorDisplayName(int vendorIndex);
// The name the tables give for a processor without a brand string ("" when none), with the
// brand index (1..15) taking precedence; CP932, as the log and the pages hold text.
std::string ProcessorTableName(int vendorIndex, int family, int model, std::uint32_t brandIndex);
// The "CPU Feature: " line.
std::string FeatureLine(int vendorIndex, std::uint32_t edx1, std::uint32_t ecx1, std::uint32_t ebx7,
                        std::uint32_t edx81, std::uint32_t ecx81);
// A clock in 10 kHz units as "3.45GHz" (from 100000 up) or "999.99MHz".
std::string FormatClock(std::uint32_t clock);
