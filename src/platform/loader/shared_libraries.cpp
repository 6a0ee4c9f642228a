#include "platform/loader/shared_libraries.h"

#include <dlfcn.h>

namespace platform {

SharedLibraries::~SharedLibraries() {
  if (lifetime_ == Lifetime::kProcess) return;
  for (void* handle : handles_) dlclose(handle);
}

bool SharedLibraries::Open(std::initializer_list<std::string> names) {
  for (const std::string& name : names) {
    const int keep = lifetime_ == Lifetime::kProcess ? RTLD_NODELETE : 0;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | keep);
    if (!handle) {
      const char* why = dlerror();
      problem_ = why ? why : "cannot open " + name;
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

}  // namespace platform
