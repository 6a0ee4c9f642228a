// Every vostrel-NAME command answers --help on stdout with status 0 and --version with its
// name and the engine's version; a wrong command line shows the usage on stderr with status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

    // A wrong command line: the usage, after a line naming an unknown command or option.
    const std::string tool(name);
    const struct {
      const char* args;
      std::string first_line;
    } wrong[] = {
        {"", ""},
        {"--frobnicate", tool + ": unknown option \"--frobnicate\"\n"},
        {"bogus", tool + ": unknown command \"bogus\"\n"},
        {tool == "vostrel-pak" ? "list" : "dump", ""},
    };
    for (const auto& w : wrong) {
      const ToolRun r = Tool(folder, name, w.args);
      EXPECT_EQ(r.status, 2) << name << " " << w.args;
      EXPECT_EQ(r.out, "") << name << " " << w.args;
      EXPECT_EQ(r.err, w.first_line + help.out) << name << " " << w.args;
    }
  }
}

// A file that is not there, or a folder given for a file: one line on stderr that names the
// path as it was given, status 1, nothing on stdout (no engine log line with its own
// spelling of the path).
TEST(ToolOptions, AMissingInputFileIsNamedOnce) {
  ScratchFolder folder;
  const std::string missing = folder.File("missing.dat");
  const std::string json = folder.File("missing.json");
  const std::string dir = folder.path().string();
  const struct {
    const char* name;
    std::string args;
    std::string err;
  } cases[] = {
      {"vostrel-save", "dump '" + missing + "'", missing + ": no such file"},
      {"vostrel-save", "dump '" + dir + "'", dir + ": a folder, not a file"},
      {"vostrel-pak", "list '" + missing + "'", missing + ": no such file"},
      {"vostrel-pak", "extract '" + missing + "' '" + dir + "'", missing + ": no such file"},
      {"vostrel-pak", "create '" + missing + "' '" + folder.File("out.pak") + "'", missing + ": no such folder"},
      {"vostrel-value", "dump '" + missing + "'", missing + ": no such file"},
      {"vostrel-value", "fld '" + missing + "' 4", missing + ": no such file"},
      {"vostrel-value", "write '" + json + "' '" + folder.File("out.dat") + "'", json + ": no such file"},
      {"vostrel-value", "table '" + json + "' '" + folder.File("out.dat") + "'", json + ": no such file"},
      {"vostrel-sprite", "dump '" + missing + "'", missing + ": no such file"},
      {"vostrel-sprite", "info '" + missing + "'", missing + ": no such file"},
      {"vostrel-sprite", "write '" + json + "' '" + folder.File("out.spr") + "'", json + ": no such file"},
      {"vostrel-cursor", "dump '" + missing + "'", missing + ": no such file"},
      {"vostrel-cursor", "write '" + json + "' '" + folder.File("out.dat") + "'", json + ": no such file"},
  };
  for (const auto& c : cases) {
    const ToolRun r = Tool(folder, c.name, c.args);
    EXPECT_EQ(r.status, 1) << c.name << " " << c.args;
    EXPECT_EQ(r.out, "") << c.name << " " << c.args;
    EXPECT_EQ(r.err, std::string(c.name) + ": " + c.err + "\n") << c.name << " " << c.args;
  }
}

// A JSON file the tool cannot use: one line on stderr that names the file as it was given and
// where in it the problem is (a syntax error's line and column, a value's place in the
// document), status 1, nothing written.
TEST(ToolOptions, AJsonFileThatCannotBeUsedIsNamedWithThePlace) {
  ScratchFolder folder;
  const std::string json = folder.File("in.json");
  const std::string out = folder.File("out.dat");
  const struct {
    const char* name;
    const char* command;
    const char* text;
    std::string said;  // after "TOOL: PATH: "
  } cases[] = {
      {"vostrel-value", "write", "{\"a\": 1,\n  \"b\": }\n", "not JSON: line 2, column 8: "},
      {"vostrel-value", "write", "", "not JSON: line 1, column 1: "},
      {"vostrel-value", "write", "{\"a\": {\"$uint\": -1}}", "$.a: $uint needs a non-negative integer"},
      {"vostrel-value", "write", "[1, {\"b\": {\"$binary\": \"0g\"}}]", "$[1].b: not a hex byte string: 0g"},
      {"vostrel-value", "table", "{\"layout\": [\n", "not JSON: line 2, column 1: "},
      {"vostrel-value", "table", "{\"layout\": [], \"records\": 1}", "a table needs a \"layout\" array and a \"records\" array"},
      {"vostrel-value", "table", "{\"format\": 1, \"layout\": [], \"records\": []}",
       "format: needs a text, FLD0, FLD1 or headerless"},
      {"vostrel-value", "table", "{\"layout\": [{\"name\": 1, \"type\": \"u8\"}], \"records\": []}",
       "layout[0]: \"name\" needs a text"},
      {"vostrel-sprite", "write", "{\"format\":\n\n  \"SPA4\",,}", "not JSON: line 3, column 10: "},
      {"vostrel-sprite", "write", "{\"format\": \"SPX1\"}", "format: one of SPA2 SPA3 SPA4 SPA5 SPX0 SPX3 SPX4 SPX5"},
      {"vostrel-cursor", "write", "{\"sets\": [}", "not JSON: line 1, column 11: "},
      {"vostrel-cursor", "write", "{\"sets\": [{\"name\": \"a\", \"image\": \"b\"}]}", "sets[0]: missing \"cell\""},
  };
  for (const auto& c : cases) {
    std::ofstream(json, std::ios::binary) << c.text;
    const ToolRun r = Tool(folder, c.name, std::string(c.command) + " '" + json + "' '" + out + "'");
    const std::string where = std::string(c.name) + " " + c.command + " " + c.text;
    EXPECT_EQ(r.status, 1) << where;
    EXPECT_EQ(r.out, "") << where;
    EXPECT_EQ(r.err.rfind(std::string(c.name) + ": " + json + ": " + c.said, 0), 0u) << where << "\n" << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << where << "\n" << r.err;  // one line
    EXPECT_FALSE(std::filesystem::exists(out)) << where;
  }
}

}  // namespace
