// A locale whose decimal point is a comma, made with localedef in a scratch folder and set
// for LC_NUMERIC while the object lives (as a library or a script that calls setlocale would
// leave the process). LOCPATH is restored afterwards.
#pragma once

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "core/scratch_folder.h"

class CommaLocale {
 public:
  CommaLocale() {
    std::ofstream(folder_.File("comma.src")) << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                                                "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                                "grouping 3;3\nEND LC_NUMERIC\n";
    const std::string make = "localedef -c -i " + folder_.File("comma.src") + " -f ANSI_X3.4-1968 " +
                             folder_.File("comma") + " >/dev/null 2>&1";
    if (std::system(make.c_str()) == -1) return;
    if (const char* path = std::getenv("LOCPATH")) previous_ = path;
    setenv("LOCPATH", folder_.path().c_str(), 1);
    set_ = setlocale(LC_NUMERIC, "comma") != nullptr;
  }
  ~CommaLocale() {
    setlocale(LC_NUMERIC, "C");
    if (previous_)
      setenv("LOCPATH", previous_->c_str(), 1);
    else
      unsetenv("LOCPATH");
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False where localedef or the locale sources (Debian's "locales") are missing.
  bool set() const { return set_; }
  // A file in the locale's scratch folder (the test's own: a second ScratchFolder would be the
  // same folder).
  std::string File(const std::string& name) const { return folder_.File(name); }

 private:
  ScratchFolder folder_;
  std::optional<std::string> previous_;
  bool set_ = false;
};
