// Shared libraries that only some features need (dialogs, movies) are opened the first time
// such a feature runs, not when the program starts: start-up then loads and relocates only
// what every run uses. The platform layer still owns them; its callers see no difference.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class SharedLibraries {
 public:
  // Whether the libraries are unloaded when the object goes. Toolkits such as GTK start
  // threads of their own that run on until the process ends, so what a feature keeps for
  // the whole run stays mapped to the end (unloading them at exit crashes those threads).
  enum class Lifetime { kObject, kProcess };

  explicit SharedLibraries(Lifetime lifetime = Lifetime::kObject) : lifetime_(lifetime) {}
  ~SharedLibraries();
  SharedLibraries(const SharedLibraries&) = delete;
  SharedLibraries& operator=(const SharedLibraries&) = delete;

  // Opens every library of the list (by file name, searched as the system searches them);
  // false, with the reason in problem(), unless all opened. The libraries stay open until
  // the object goes (or, with Lifetime::kProcess, until the process ends).
  bool Open(std::initializer_list<std::string> names);
  // The address of an entry point in any of the opened libraries, or null.
  void* Find(const char* name) const;
  // Looks up an entry point into `slot`; false (and the name in problem()) when missing.
  template <class F>
  bool Bind(F*& slot, const char* name) {
    slot = reinterpret_cast<F*>(Find(name));
    if (!slot) problem_ = std::string("no entry point ") + name;
    return slot != nullptr;
  }
  const std::string& problem() const { return problem_; }

 private:
  Lifetime lifetime_;
  std::vector<void*> handles_;
  std::string problem_;
};

}  // namespace platform
