#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/value/zf_block.h"
#include "platform/local_memory.h"
#include "platform/text_encoding.h"
#include "scenario/read_records.h"
#include "scenario/save/save_image.h"
#include "scenario/save/save_thumbnail.h"
#include "script/script_var_block.h"
#include "tools/tool_runner.h"

namespace {

class SaveTool : public ToolRunner {
 protected:
  SaveTool() : ToolRunner("vostrel-save") {}

  // Runs the tool under a locale of the given character set, putting LC_ALL back after.
  Run ToolIn(const char* locale, const std::string& args) {
    const char* old = std::getenv("LC_ALL");
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("LC_ALL", locale, 1);
    Run run = Tool(args);
    if (kept)
      setenv("LC_ALL", kept->c_str(), 1);
    else
      unsetenv("LC_ALL");
    return run;
  }

  static std::string SaveFile(const char* scriptName, bool cutShort, const char* title = "Chapter one") {
    save::SaveImage image;
    image.header.version = save::kSaveVersion;
    image.header.productVersion = 1u << 24 | 4u << 16 | 2u;
    save::SetHeaderText(image.header.productName, save::kSaveProductName);
    save::SetHeaderText(image.header.build, save::kSaveBuild);
    save::SetHeaderText(image.header.title, title);
    save::SetHeaderText(image.header.scriptName, scriptName);
    save::SetHeaderText(image.header.label, "top");
    ScriptVarMap vars{{"CompleteFlag", 1}, {"SystemFlag", 2}};
    SaveScriptVars(vars, image.body);
    image.body.insert(image.body.end(), 6, 0);
    image.scriptState = {1, 2, 3, 4};
    std::vector<std::uint8_t> raw = save::SerializeSaveImage(image);
    if (cutShort) raw.resize(raw.size() - 2);
    DWORD size = 0;
    void* block = CompressBlock(raw.data(), -1, static_cast<DWORD>(raw.size()), &size);
    std::string bytes(static_cast<const char*>(block), size);
    LocalFree(block);
    return bytes;
  }
};

TEST_F(SaveTool, DumpShowsHeaderAndSections) {
  Put("save001.dat", SaveFile("start", false));
  Run run = Tool("dump " + Path("save001.dat"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("version: 5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("product version: 1.4.2\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("title: Chapter one\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("script: start\nlabel: top\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 variables\n    CompleteFlag\n    SystemFlag\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("party and dungeon sections: 6 bytes\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("script state: 4 bytes\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("loadable: yes\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("thumbnail: none\n"), std::string::npos) << run.out;

  std::vector<std::uint8_t> bitmap(70, 0);
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  bitmap[10] = 54;
  const auto good = save::BuildThumbnailFile(bitmap.data(), bitmap.size(), 0, "{base/ruby}text");
  Put("save001.bmp", std::string(good.begin(), good.end()));
  run = Tool("dump " + Path("save001.dat"));
  EXPECT_NE(run.out.find("thumbnail: slot 0, label \"basetext\", bitmap 70 bytes\n"), std::string::npos) << run.out;
  const auto other = save::BuildThumbnailFile(bitmap.data(), bitmap.size(), 5, "x");
  Put("save001.bmp", std::string(other.begin(), other.end()));
  run = Tool("dump " + Path("save001.dat"));
  EXPECT_NE(run.out.find("thumbnail: not usable for slot 0\n"), std::string::npos) << run.out;
}

TEST_F(SaveTool, DamagedOrUnloadableSavesFail) {
  Put("cut.dat", SaveFile("start", true));
  Run run = Tool("dump " + Path("cut.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("damaged: script-state block runs past the end"), std::string::npos) << run.err;

  Put("path.dat", SaveFile("../start", false));
  run = Tool("dump " + Path("path.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("loadable: no (script name is not a bare name)"), std::string::npos) << run.out;

  run = Tool("dump " + Path("none.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read"), std::string::npos);

  EXPECT_EQ(Tool("").status, 2);
}

// The title is CP932 in the file and shown in the terminal's encoding: UTF-8 for a UTF-8
// locale and for the plain C locale.
TEST_F(SaveTool, TextsAreShownInTheTerminalsEncoding) {
  const std::string title = platform::Utf8ToCp932("星詠の塔の朝");
  Put("save002.dat", SaveFile("start", false, title.c_str()));
  for (const char* locale : {"C.UTF-8", "C"}) {
    const Run run = ToolIn(locale, "dump " + Path("save002.dat"));
    EXPECT_EQ(run.status, 0) << locale << run.err;
    EXPECT_NE(run.out.find("title: 星詠の塔の朝\n"), std::string::npos) << locale << run.out;
  }
}

// The two records beside the saves: the pages read of each script and the answers given.
TEST_F(SaveTool, DumpReadsThePagesReadAndTheAnswersGiven) {
  const std::string script = platform::Utf8ToCp932("序章");
  const auto read = SerializeReadTextFile({{"start", {0x0B}}, {script, {0x00, 0x01}}});
  Put("save900.dat", std::string(read.begin(), read.end()));
  Run run = Tool("dump " + Path("save900.dat"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "pages read: 2 scripts\n  start: 0 1 3\n  序章: 8\n");

  const auto answers = SerializeChoiceFile({{"start", {{}, {0, 1}, {-1}}}});
  Put("save901.dat", std::string(answers.begin(), answers.end()));
  run = Tool("dump " + Path("save901.dat"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "answers given: 1 scripts\n  start:\n    choice 1: 0 1\n    choice 2: -1\n");

  Put("save900.dat", std::string(read.begin(), read.end() - 1));
  run = Tool("dump " + Path("save900.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("damaged record of the pages read"), std::string::npos) << run.err;
}

}  // namespace
