/*
 * Opens libraries with dlopen, finds entry points across them in the order they were opened, and
 * records the outcome of a first-use load.
 */
#include "platform/loader/shared_libraries.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform {

SharedLibraries::~SharedLibraries() {
  if (lifetime_ == Lifetime::kProcess) return;
  for (void* handle : handles_) dlclose(handle);
}

bool SharedLibraries::Open(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const int keep = lifetime_ == Lifetime::kProcess ? RTLD_NODELETE : 0;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | keep);
    if (!handle) {
      const char* why = dlerror();
      // dlerror may return null, so a text with the library's name stands in.
      problem_ = why ? why : "cannot open " + name;
      // Libraries opened before the failure stay in handles_; with Lifetime::kObject the
      // destructor closes them.
      return false;
    }
    handles_.push_back(handle);
  }
  return true;
}

void* SharedLibraries::Find(const char* name) const {
  for (void* handle : handles_)
    if (void* address = dlsym(handle, name)) return address;
  return nullptr;
}

void LibrariesOnFirstUse::Settle(bool ok) {
  loaded_ = ok;
  if (ok) return;
  problem_ = what_ + " is not available: " + libraries_.problem();
  std::fprintf(stderr, "%s\n", problem_.c_str());
}

}  // namespace platform
