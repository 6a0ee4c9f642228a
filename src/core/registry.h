// The settings key of the program ("Software\PellumorWorks\Vostrel" of the current user,
// with sub-keys such as "main", "custom" and "voice"): reading, writing, testing and
// deleting values. A null or empty sub-key names the settings key itself; key and value
// names compare without regard to case. Failures are reported by the result only.
#pragma once

#include "platform/win_types.h"

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Reads at most size bytes (a size of 0 means a 32-bit value, 4 bytes); *count receives
// the bytes read, 0 on failure. A shorter value leaves the rest of the buffer unchanged;
// the stored type is not compared with what the caller expects.
bool ReadRegistryValue(const char* subKey, const char* name, void* buffer, DWORD size,
                       DWORD* count = nullptr);

// Creates the key path as needed. A size of 0 is replaced by RegistryValueSize(type, data).
bool WriteRegistryValue(const char* subKey, const char* name, DWORD type, const void* data,
                        DWORD size);

// 1 written, 0 failed, -1 not written: a value equal to its default is not stored until
// it has been stored once, so untouched settings never appear in the file.
int WriteRegistryDword(DWORD value, DWORD defaultValue, const char* subKey, const char* name);

// Creates the key when missing, then deletes the value; true when a value was deleted.
bool DeleteRegistryValue(const char* subKey, const char* name);

bool HasRegistryValue(const char* subKey, const char* name);

// REG_SZ: length + 1; REG_DWORD: 4; REG_MULTI_SZ: offset of the first two consecutive zero
// bytes + 2; REG_QWORD: 8; other types: 0.
DWORD RegistryValueSize(DWORD type, const void* data);
