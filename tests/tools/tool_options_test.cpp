// Every vostrel-NAME command answers --help on stdout with status 0 and --version with its
// name and the engine's version; a wrong command line shows the usage on stderr with status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/build_info.h"
#include "core/scratch_folder.h"

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun Tool(const ScratchFolder& folder, const std::string& name, const std::string& args) {
  const std::string out = folder.File("stdout"), err = folder.File("stderr");
  const std::string command = std::string("'") + VOSTREL_BINARY_DIR + "/bin/" + name + "' " + args + " >'" + out +
                              "' 2>'" + err + "' </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ScratchFolder::Read(out), ScratchFolder::Read(err)};
}

TEST(ToolOptions, HelpVersionAndWrongCommandLines) {
  ScratchFolder folder;
  for (const char* name : {"vostrel-pak", "vostrel-save", "vostrel-value", "vostrel-sprite", "vostrel-cursor"}) {
    if (!std::filesystem::exists(std::string(VOSTREL_BINARY_DIR) + "/bin/" + name)) {
      ADD_FAILURE() << name << " is not built";
      continue;
    }
    const ToolRun help = Tool(folder, name, "--help");
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(help.out.rfind("usage", 0), 0u) << name << ": " << help.out;
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
    EXPECT_EQ(help.err, "") << name;
    EXPECT_EQ(Tool(folder, name, "-h").out, help.out) << name;

    const ToolRun version = Tool(folder, name, "--version");
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out, std::string(name) + " " + VOSTREL_VERSION_STRING + "\n");

    for (const char* wrong : {"", "--frobnicate", "dump"}) {
      const ToolRun r = Tool(folder, name, wrong);
      EXPECT_EQ(r.status, 2) << name << " " << wrong;
      EXPECT_EQ(r.out, "") << name << " " << wrong;
      EXPECT_EQ(r.err, help.out) << name << " " << wrong;
    }
  }
}

}  // namespace
