// What a start that cannot run the game's scripts tells the terminal and the player's box: the
// cause, in the box in Japanese words with the reader's own detail as it stands.
#include "app/start_failure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/files/files_fixture.h"
#include "core/text_literal.h"
#include "platform/text_encoding.h"
#include "script/script_files.h"

namespace {

class StartFailureReasonTest : public FilesFixture {
 protected:
  // The reason as the terminal and the box give it (files by their real paths), after the
  // program folder's archives are mounted.
  StartFailureReason Shown(const std::string& global_error = {}, const std::string& start_error = {}) {
    MountArchives(GetResourcePath(0, "*.pak"));
    WaitForArchives();
    return StartScriptFailure(ScriptResourcePath("start"), global_error, start_error, true);
  }
  // A file's real path as the box names it.
  std::string Real(const std::string& relative) const {
    return platform::Utf8ToCp932((std::filesystem::path(Game()) / relative).string());
  }
};

// A damaged archive: the box says why it cannot be read, as the terminal does, in words and
// with the reader's detail.
TEST_F(StartFailureReasonTest, ADamagedArchiveIsNamedWithWhyItCannotBeRead) {
  const std::string archive = ArchiveBytes({Folder("script", {File("start.scb", "x = 1\n")})});
  std::string noise(4000, '\0');
  unsigned seed = 7;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  const std::string larger = ArchiveBytes({File("noise.bin", noise), Folder("script", {File("start.scb", "x = 1\n")})});
  std::string damaged = archive;
  damaged[kArchiveHeaderSize + 12] ^= 1;  // the directory's unpacked size in the index header
  struct Case {
    const char* what;
    std::string bytes;
    const char* words;   // the box's words for the cause
    const char* detail;  // the reader's own, in the box and on the terminal
  } cases[] = {
      {"another kind of file", std::string(5000, 'Z'), "アーカイブの形式ではありません",
       "not an archive of version 0"},
      {"cut short", archive.substr(0, archive.size() / 2), "ファイルが途中で切れています",
       "directory past the end of the file"},
      {"cut inside its entries", larger.substr(0, larger.size() / 2), "ファイルが途中で切れています",
       "entry data past the end of the archive"},
      {"cut inside its header", archive.substr(0, 10), "ファイルが途中で切れています", "truncated header"},
      {"its directory damaged", damaged, "アーカイブの目録が壊れています", "directory does not inflate to its size"},
  };
  for (const Case& c : cases) {
    Put("data.pak", c.bytes);
    const StartFailureReason shown = Shown();
    const std::string file = Real("data.pak");
    EXPECT_EQ(shown.text.rfind("the game data \"" + file + "\" is damaged: " + c.detail, 0), 0u)
        << c.what << ": " << shown.text;
    const std::string box = Sjis("ゲームデータ「") + file + Sjis("」が壊れています。\r\n") + Sjis(c.words) + Sjis("（");
    // The detail in the box is the terminal's, whole.
    const std::string detail = shown.text.substr(shown.text.find("damaged: ") + 9);
    EXPECT_EQ(shown.box, box + detail + Sjis("）。")) << c.what << ": " << platform::Cp932ToUtf8(shown.box);
    UnmountArchives();
  }
}

// Without archives, loose scripts are the game data (a game run from its files): the start
// script they lack is the cause; a folder without either holds no game data.
TEST_F(StartFailureReasonTest, LooseScriptsWithoutTheStartScriptNameTheStartScript) {
  const std::string folder = platform::Utf8ToCp932(Game()) + "/";
  EXPECT_EQ(Shown().text, "no game data: no archives (*.pak) in \"" + folder + "\"");
  EXPECT_EQ(Shown().box, Sjis("フォルダ「") + folder + Sjis("」にゲームデータ（*.pak）がありません。"));
  Put("script/_global.scb", "function reload() end\n");
  const StartFailureReason shown = Shown();
  const std::string start = Real("script/start.scb");
  EXPECT_EQ(shown.text, "the start script \"" + start + "\" cannot be loaded: the game data has no such script");
  EXPECT_EQ(shown.box, Sjis("ゲームデータにスクリプト「") + start + Sjis("」がありません。"))
      << platform::Cp932ToUtf8(shown.box);
}

// "_global" that does not compile is named, with its load's report, before the start script.
TEST_F(StartFailureReasonTest, AGlobalScriptThatDoesNotCompileIsNamed) {
  Put("script/_global.scb", "function f(\n");
  Put("script/start.scb", "x = 1\n");
  const std::string error = "SCRIPT SYNTAX ERROR : [string \"_global.scb\"]:2: <name> expected near '<eof>'";
  const StartFailureReason shown = Shown(error);
  const std::string global = Real("script/_global.scb");
  EXPECT_EQ(shown.text, "the script \"" + global + "\" cannot be loaded: " + error);
  EXPECT_EQ(shown.box, Sjis("スクリプト「") + global + Sjis("」を読み込めません。\r\n") + error)
      << platform::Cp932ToUtf8(shown.box);
}

}  // namespace
