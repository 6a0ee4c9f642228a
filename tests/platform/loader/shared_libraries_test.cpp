// Libraries opened on first use (the movie tests load FFmpeg this way): what is found, and
// what a missing library or entry point reports instead of failing later.
#include "platform/loader/shared_libraries.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SharedLibraries, FindsEntryPointsAndNamesWhatIsMissing) {
  platform::SharedLibraries zlib;
  ASSERT_TRUE(zlib.Open({"libz.so.1"})) << zlib.problem();
  const char* (*version)() = nullptr;
  EXPECT_TRUE(zlib.Bind(version, "zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_NE(std::string(version()), "");
  int (*missing)() = nullptr;
  EXPECT_FALSE(zlib.Bind(missing, "no_such_entry_point"));
  EXPECT_EQ(missing, nullptr);
  EXPECT_NE(zlib.problem().find("no_such_entry_point"), std::string::npos);

  platform::SharedLibraries absent;
  EXPECT_FALSE(absent.Open({"libz.so.1", "libvostrel-absent.so.0"}));
  EXPECT_NE(absent.problem().find("libvostrel-absent.so.0"), std::string::npos);
}

// GTK's own threads run on after the dialogs are closed: a library kept for the whole run is
// still mapped after its owner went (unloading it at exit crashed those threads).
TEST(SharedLibraries, WhatIsKeptForTheProcessStaysMappedAfterItsOwnerGoes) {
  const char* name = "libgtk-3.so.0";
  if (void* already = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(already);
    GTEST_SKIP() << name << " is loaded already";
  }
  {
    platform::SharedLibraries gtk(platform::SharedLibraries::Lifetime::kProcess);
    if (!gtk.Open({name})) GTEST_SKIP() << gtk.problem();
  }
  void* still = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr);
  if (still) dlclose(still);
}

}  // namespace
