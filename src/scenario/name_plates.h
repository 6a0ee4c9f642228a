// The name plates of "mainName.dat": for each speaker the text that stands for the name on
// the name line (a template with one "%s"), its indent in character cells and its colour.
// Record 0 is the plate of every speaker the table does not list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NamePlateRecord {
  std::string name;
  std::string format;
  std::int32_t indent = 0;
  std::uint32_t colour = 0xFFFFFFFF;
};

constexpr std::size_t kNamePlateRecordSize = 72;

// Parses the file's bytes: floor(size / 72) records, both 32-byte texts cut at their first
// zero (or at 32 bytes); fewer than 72 bytes give the single default plate ("*", "%s").
std::vector<NamePlateRecord> ParseNamePlates(const std::uint8_t* data, std::size_t size);
// The table, loaded from "mainName.dat" on first use and kept until exit.
const std::vector<NamePlateRecord>& NamePlates();
void ForgetNamePlates();
// The first record after record 0 whose name equals `speaker` exactly; else record 0.
const NamePlateRecord& GetNamePlate(const char* speaker);
// The template with its first "%s" replaced by the name ("%%" stands for "%"); any other
// conversion is kept as it stands, never handed to a formatting function.
std::string ApplyNamePlate(const NamePlateRecord& plate, const std::string& name);
