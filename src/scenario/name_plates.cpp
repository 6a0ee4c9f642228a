/*
 * Reads the speakers' name plates from a table of fixed 72-byte records and builds the text for
 * the name line from them. The table is loaded at the first lookup and shared by later ones until
 * ForgetNamePlates drops it. Parsing yields at least one record, which is why a lookup can fall
 * back on record 0 without a check.
 */
#include "scenario/name_plates.h"

#include <cstring>
#include <optional>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "platform/local_memory.h"

namespace {

// Empty means not loaded yet. A failed load still fills it with the default plate, so the file is
// not tried again at each lookup.
std::optional<std::vector<NamePlateRecord>> g_plates;

std::string Field(const std::uint8_t* p) {
  const void* zero = std::memchr(p, 0, 32);
  const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - p) : 32;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Builds the value byte by byte, lowest first, so it needs no alignment: 01 02 00 00 gives 513.
std::uint32_t Word(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<NamePlateRecord> ParseNamePlates(const std::uint8_t* data, std::size_t size) {
  std::vector<NamePlateRecord> plates;
  if (!data || size < kNamePlateRecordSize) {
    plates.push_back({"*", "%s", 0, 0xFFFFFFFF});
    return plates;
  }
  for (std::size_t i = 0; i + kNamePlateRecordSize <= size; i += kNamePlateRecordSize) {
    const std::uint8_t* r = data + i;
    plates.push_back({Field(r), Field(r + 32), static_cast<std::int32_t>(Word(r + 64)), Word(r + 68)});
  }
  return plates;
}

const std::vector<NamePlateRecord>& NamePlates() {
  if (!g_plates) {
    DWORD size = 0;
    void* block = LoadWholeFile(GetResourcePath(10, "mainName"), &size, 0);
    // The records copy their text out of the block, so it can be freed straight after.
    g_plates = ParseNamePlates(static_cast<const std::uint8_t*>(block), block ? size : 0);
    if (block) LocalFree(block);
  }
  return *g_plates;
}

// References handed out by NamePlates and GetNamePlate are dead after this call.
void ForgetNamePlates() { g_plates.reset(); }

const NamePlateRecord& GetNamePlate(const char* speaker) {
  const std::vector<NamePlateRecord>& plates = NamePlates();
  if (speaker)
    for (std::size_t i = 1; i < plates.size(); ++i)
      if (plates[i].name == speaker) return plates[i];
  return plates[0];
}

// Scans the template once and does not scan the inserted name: "[%s]%%%s" with "Ann" gives
// "[Ann]%%s", where "%%" became one "%" and the second "%s" stayed as text.
std::string ApplyNamePlate(const NamePlateRecord& plate, const std::string& name) {
  std::string out;
  bool used = false;
  const std::string& f = plate.format;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      if (f[i + 1] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
      if (f[i + 1] == 's' && !used) {
        out += name;
        used = true;
        ++i;
        continue;
      }
    }
    out.push_back(f[i]);
  }
  return out;
}
