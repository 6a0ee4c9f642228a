// Shared libraries that only some features need (dialogs, movies) are opened the first time
// such a feature runs, not when the program starts: start-up then loads and relocates only
// what every run uses. The platform layer still owns them; its callers see no difference.
#pragma once

#include <mutex>
#include <string>
#include <utility>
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
  bool Open(const std::vector<std::string>& names);
  // The address of an entry point in any of the opened libraries, or null.
  void* Find(const char* name) const;
  // Looks up an entry point into `slot`; false (and the name in problem()) when missing.
  template <class F>
  bool Bind(F*& slot, const char* name) {
    slot = reinterpret_cast<F*>(Find(name));
    if (!slot) problem_ = std::string("no entry point ") + name;
    return slot != nullptr;
  }
  // Records why the libraries cannot be used (a library that would not start); false.
  bool Refuse(std::string why) {
    problem_ = std::move(why);
    return false;
  }
  const std::string& problem() const { return problem_; }

 private:
  Lifetime lifetime_;
  std::vector<void*> handles_;
  std::string problem_;
};

// Libraries a feature opens the first time it runs and keeps to the end of the run. The first
// call of Load (from any thread; others wait for it) opens them and runs `setUp`, which looks
// the entry points up with Bind (and may start the library, or Refuse); later calls answer at
// once. When anything failed, problem() says "<what> is not available: <reason>", and stderr
// said it once.
class LibrariesOnFirstUse {
 public:
  LibrariesOnFirstUse(std::string what, std::vector<std::string> names)
      : what_(std::move(what)), names_(std::move(names)) {}

  template <class SetUp>
  bool Load(SetUp setUp) {
    std::call_once(once_, [&] { Settle(libraries_.Open(names_) && setUp(libraries_)); });
    return loaded_;
  }
  const std::string& problem() const { return problem_; }

 private:
  void Settle(bool ok);

  std::string what_;
  std::vector<std::string> names_;
  std::once_flag once_;
  SharedLibraries libraries_{SharedLibraries::Lifetime::kProcess};
  bool loaded_ = false;
  std::string problem_;
};

}  // namespace platform
