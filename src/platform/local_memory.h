// The local-memory heap: whole files, tables and compressed blocks are handed between
// modules in blocks from LocalAlloc, and whoever receives one frees it with LocalFree.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/win_types.h"

using HLOCAL = void*;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Null on failure (also for sizes the address space cannot hold).
inline HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (p && (flags & LMEM_ZEROINIT)) std::memset(p, 0, bytes);
  return p;
}

// Always succeeds; returns null as the system's LocalFree does on success.
inline HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}
