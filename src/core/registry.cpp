/*
 * Passes settings calls on to the platform's settings store, turning null keys and names into
 * empty strings. Sizes are settled here first: reads are clipped to the caller's buffer, and
 * writes without a size are measured by type. WriteRegistryDword combines the existence test with
 * the plain write.
 */
#include "core/registry.h"

#include <cstring>

#include "platform/settings_store.h"

namespace {

const char* OrEmpty(const char* s) { return s ? s : ""; }

platform::SettingsStore& Store() { return platform::SettingsStore::Instance(); }

}  // namespace

bool ReadRegistryValue(const char* subKey, const char* name, void* buffer, DWORD size,
                       DWORD* count) {
  if (count) *count = 0;
  if (size == 0) size = 4;
  platform::SettingsValue value;
  if (!Store().ReadValue(OrEmpty(subKey), OrEmpty(name), &value)) return false;
  DWORD n = static_cast<DWORD>(value.data.size());
  // A longer value is cut without failing: size 8 against 20 stored bytes copies 8 and returns
  // true.
  if (n > size) n = size;
  if (buffer && n > 0) std::memcpy(buffer, value.data.data(), n);
  if (count) *count = n;
  return true;
}

bool WriteRegistryValue(const char* subKey, const char* name, DWORD type, const void* data,
                        DWORD size) {
  if (size == 0) size = RegistryValueSize(type, data);
  // Null data passes only when the size is still 0, as for a null REG_SZ, and then an empty value
  // is written.
  if (size > 0 && !data) return false;
  return Store().WriteValue(OrEmpty(subKey), OrEmpty(name), type, data, size);
}

int WriteRegistryDword(DWORD value, DWORD defaultValue, const char* subKey, const char* name) {
  // Once a value is stored, the default must be written too, or the old value would come back at
  // the next read.
  if (value == defaultValue && !HasRegistryValue(subKey, name)) return -1;
  return WriteRegistryValue(subKey, name, REG_DWORD, &value, 4) ? 1 : 0;
}

bool DeleteRegistryValue(const char* subKey, const char* name) {
  return Store().DeleteValue(OrEmpty(subKey), OrEmpty(name));
}

bool HasRegistryValue(const char* subKey, const char* name) {
  return Store().HasValue(OrEmpty(subKey), OrEmpty(name));
}

DWORD RegistryValueSize(DWORD type, const void* data) {
  const auto* p = static_cast<const unsigned char*>(data);
  switch (type) {
    case REG_SZ:
      return p ? static_cast<DWORD>(std::strlen(reinterpret_cast<const char*>(p)) + 1) : 0;
    case REG_DWORD:
      return 4;
    case REG_MULTI_SZ: {
      if (!p) return 0;
      // The two zero bytes are the scan's only bound, so the data must contain them. For 'a', 'b',
      // 0, 0 it stops at i = 2 and the size is 4.
      DWORD i = 0;
      while (!(p[i] == 0 && p[i + 1] == 0)) ++i;
      return i + 2;
    }
    case REG_QWORD:
      return 8;
    default:
      return 0;
  }
}
