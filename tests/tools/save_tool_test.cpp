/*
 * Builds save files, thumbnails and side records in memory with the engine's own serialisers,
 * writes them to the test folder and checks what the vostrel-save command says about them. A test
 * takes the bytes from SaveFile or a record serialiser, stores them with Put, runs the command
 * through Tool and compares status, stdout and stderr. Because the engine code makes the input, a
 * change of the format reaches both sides, and what is tested is the command's reading and its
 * wording. Status 1 stands for a file that cannot be used and 2 for a wrong command line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <tuple>
#include <string>

#include "core/value/binary_value_writer.h"
#include "core/value/zf_block.h"
#include "gamedata/user_data_blob.h"
#include "gamedata/user_data_store.h"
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
    // The pointer from getenv may go stale at the next setenv, so the value is copied into a
    // string before the variable is changed.
    const char* old = std::getenv("LC_ALL");
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    // The change is made in the test process itself, since the child started by std::system
    // inherits its environment.
    setenv("LC_ALL", locale, 1);
    Run run = Tool(args);
    // A variable that was not set is removed again, not left as an empty text, so later tests see
    // the environment they would have had.
    if (kept)
      setenv("LC_ALL", kept->c_str(), 1);
    else
      unsetenv("LC_ALL");
    return run;
  }

  // Gives the bytes of a whole compressed save. The sections go straight after the script
  // variables in the body, and the default is six zero bytes. With cutShort the image loses its
  // last two bytes before it is compressed, so the block still unpacks and the fault is met only
  // when the image inside is parsed.
  static std::string SaveFile(const char* scriptName, bool cutShort, const char* title = "Chapter one",
                              const std::vector<std::uint8_t>& sections = std::vector<std::uint8_t>(6, 0)) {
    save::SaveImage image;
    image.header.version = save::kSaveVersion;
    // The parts are packed as top byte, next byte and low 16 bits: 1, 4 and 2 give 0x01040002,
    // which the dump shows as 1.4.2.
    image.header.productVersion = 1u << 24 | 4u << 16 | 2u;
    save::SetHeaderText(image.header.productName, save::kSaveProductName);
    save::SetHeaderText(image.header.build, save::kSaveBuild);
    save::SetHeaderText(image.header.title, title);
    save::SetHeaderText(image.header.scriptName, scriptName);
    save::SetHeaderText(image.header.label, "top");
    ScriptVarMap vars{{"CompleteFlag", 1}, {"SystemFlag", 2}};
    SaveScriptVars(vars, image.body);
    image.body.insert(image.body.end(), sections.begin(), sections.end());
    image.scriptState = {1, 2, 3, 4};
    std::vector<std::uint8_t> raw = save::SerializeSaveImage(image);
    if (cutShort) raw.resize(raw.size() - 2);
    DWORD size = 0;
    void* block = CompressBlock(raw.data(), -1, static_cast<DWORD>(raw.size()), &size);
    // The block holds binary data that may contain zero bytes, so the string is made with the
    // explicit size, and it must be made before LocalFree releases the block.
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

  // The smallest start of a BMP file: the "BM" mark and, at offset 10, where the pixels begin. 54
  // is the 14-byte file header plus the 40-byte info header, which leaves 16 bytes of pixels out
  // of 70.
  std::vector<std::uint8_t> bitmap(70, 0);
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  bitmap[10] = 54;
  const auto good = save::BuildThumbnailFile(bitmap.data(), bitmap.size(), 0, "{base/ruby}text");
  // The thumbnail is found by the save's name, so it must be save001.bmp. The slot counts from 0
  // while the file name counts from 1, hence slot 0 here. Of the label's ruby markup only the base
  // text is shown.
  Put("save001.bmp", std::string(good.begin(), good.end()));
  run = Tool("dump " + Path("save001.dat"));
  EXPECT_NE(run.out.find("thumbnail: slot 0, label \"basetext\", bitmap 70 bytes\n"), std::string::npos) << run.out;
  // The same picture made for slot 5 replaces the file. The thumbnail carries its own slot number,
  // and one that differs from the save's slot is reported as not usable.
  const auto other = save::BuildThumbnailFile(bitmap.data(), bitmap.size(), 5, "x");
  Put("save001.bmp", std::string(other.begin(), other.end()));
  run = Tool("dump " + Path("save001.dat"));
  EXPECT_NE(run.out.find("thumbnail: not usable for slot 0\n"), std::string::npos) << run.out;
}

// The party record as the game writes it (through the pending payload): money, the stock and
// the members with their levels, then the dungeon's bytes after it.
TEST_F(SaveTool, DumpShowsThePartysMoneyItemsAndMembers) {
  // Makes one member's record as a separate finished document of alternating keys and values. It
  // is then stored as a blob in the unit array, so the dump has to parse it a second time. 55 and
  // 12.5 are exact in a float and print without stray digits.
  auto member = [](bool exist, int level, int exp) {
    binary_value::writer_t w;
    w.write_string("exist");
    w.write_bool(exist);
    w.write_string("lv");
    w.write_int(level);
    w.write_string("exp");
    w.write_int(exp);
    w.write_string("hp");
    w.write_float(55);
    w.write_string("mp");
    w.write_float(12.5f);
    w.write_string("weapon");
    w.write_int(0x10000101);
    return w.finish();
  };
  binary_value::writer_t w;
  {
    // The nested writer lives in a block of its own, so it is destroyed before the next member of
    // w is begun.
    binary_value::writer_t units = w.begin_member_array("unit");
    // The unit array is flat: an id, then that member's record, then the next id. The flag in the
    // tuple becomes "in the party" or "not in the party".
    for (auto [id, exist, level, exp] : {std::tuple{1, true, 7, 120}, std::tuple{4, false, 3, 20}}) {
      const std::vector<std::uint8_t> bytes = member(exist, level, exp);
      units.write_int(id);
      units.write_binary(bytes.data(), bytes.size());
    }
  }
  {
    binary_value::writer_t item = w.begin_member_array("item");
    {
      binary_value::writer_t counts = item.begin_array();
      // The stock is a flat list of id and count pairs, so four numbers make two kinds: 301 is
      // 0x0000012D with 3 of it, and 0x20000002 with 1.
      for (int v : {301, 3, 0x20000002, 1}) counts.write_int(v);
    }
    binary_value::writer_t collected = item.begin_array();
  }
  {
    binary_value::writer_t general = w.begin_member_array("general");
    // The entries are told apart by position: money first, then the quest. The expected dump has
    // no line for the two values after them.
    general.write_int(1234);
    general.write_int(2);
    general.write_bool(false);
    general.write_int(0);
  }
  // The pending payload is shared by the whole process, so the earlier one is kept here and put
  // back once the sections have been made from this test's payload.
  const std::vector<std::uint8_t> kept = velmora::pending_user_data();
  velmora::set_pending_user_data(w.finish());
  std::vector<std::uint8_t> sections;
  ASSERT_TRUE(velmora::save_user_data(sections));
  velmora::set_pending_user_data(kept);
  // Taken before the dungeon's bytes are added, so it is the length of the party record alone,
  // header included, and the dump must find that border by itself.
  const std::size_t party = sections.size();
  sections.insert(sections.end(), 5, 0);  // the dungeon's section

  Put("save003.dat", SaveFile("start", false, "Chapter one", sections));
  Run run = Tool("dump " + Path("save003.dat"));
  EXPECT_EQ(run.status, 0) << run.err;
  // One unbroken text, so the order of the lines matters and an extra line between them fails the
  // test too.
  const std::string expected = "  party: " + std::to_string(party) +
                               " bytes\n    money: 1234\n    quest: 2\n    items: 2 kinds\n      0x0000012D x 3\n"
                               "      0x20000002 x 1\n    members: 2\n"
                               "    unit 0x00000001: level 7, exp 120, hp 55, mp 12.5, weapon 0x10000101, in the party\n"
                               "    unit 0x00000004: level 3, exp 20, hp 55, mp 12.5, weapon 0x10000101, not in the party\n"
                               "  dungeon sections: 5 bytes\n";
  EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;

  // A party record whose CRC-32 does not match is shown as damaged.
  sections[velmora::kUserDataHeaderSize] ^= 0xFF;
  // The byte turned over is the first one after the record's header. XOR with 0xFF changes it
  // whatever it was, so the stored checksum cannot fit, while the save around it still unpacks.
  Put("save004.dat", SaveFile("start", false, "Chapter one", sections));
  run = Tool("dump " + Path("save004.dat"));
  EXPECT_NE(run.out.find("  party: damaged (CRC-32 mismatch)\n"), std::string::npos) << run.out;
}

// Files that are not saves at all (a game archive, a table, text) are named as such, not as
// damaged saves.
TEST_F(SaveTool, DumpRefusesAFileThatIsNotASave) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"data.pak", std::string("PACK") + std::string(300, '\x01')},
      {"btText.dat", std::string("\x90\xed\x93\xac\r\n", 6) + std::string(40, 'a')},
      {"short.dat", "ZF"},
      {"empty.dat", ""},
  };
  for (const Case& c : cases) {
    Put(c.name, c.bytes);
    const Run run = Tool("dump " + Path(c.name));
    EXPECT_EQ(run.status, 1) << c.name;
    // For the empty file only the status is checked, and its message is left open.
    if (!c.bytes.empty()) {
      EXPECT_NE(run.err.find(": not a save file"), std::string::npos) << c.name << run.err;
      EXPECT_EQ(run.err.find("damaged"), std::string::npos) << c.name << run.err;
    }
  }
  // A compressed block that does not unpack is a damaged save.
  std::string cut = SaveFile("start", false);
  // The cut is made after compression, so the start that marks the file as a save block is still
  // there and the failure comes from unpacking.
  cut.resize(cut.size() / 2);
  Put("cut.dat", cut);
  const Run run = Tool("dump " + Path("cut.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
  const std::filesystem::path pak = std::filesystem::path(VOSTREL_BINARY_DIR) / "bin" / "data.pak";
  // The real archive is checked only when the build has made it, so the test also passes in a tree
  // without one.
  if (std::filesystem::exists(pak)) {
    const Run real = Tool("dump '" + pak.string() + "'");
    EXPECT_EQ(real.status, 1);
    EXPECT_NE(real.err.find(": not a save file"), std::string::npos) << real.err;
  }
}

TEST_F(SaveTool, DamagedOrUnloadableSavesFail) {
  // The script state is four bytes long and two are gone, so its stated length reaches past the
  // end of the unpacked image.
  Put("cut.dat", SaveFile("start", true));
  Run run = Tool("dump " + Path("cut.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("damaged: script-state block runs past the end"), std::string::npos) << run.err;

  // The file itself parses, so the dump is still printed in full, and the reason it would not load
  // appears on both stdout and stderr.
  Put("path.dat", SaveFile("../start", false));
  run = Tool("dump " + Path("path.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("loadable: no (script name is not a bare name)"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "vostrel-save: " + (dir_ / "path.dat").string() + ": does not load: script name is not a bare name\n");

  run = Tool("dump " + Path("none.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vostrel-save: " + (dir_ / "none.dat").string() + ": no such file\n");

  EXPECT_EQ(Tool("").status, 2);
}

// The title is CP932 in the file and shown in the terminal's encoding: UTF-8 for a UTF-8
// locale and for the plain C locale.
TEST_F(SaveTool, TextsAreShownInTheTerminalsEncoding) {
  // The header holds CP932 bytes, so the UTF-8 literal is converted before it is stored.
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
  // Pages are bits, lowest first. 0x0B is binary 1011, which gives pages 0, 1 and 3; in the second
  // script the first byte is empty and bit 0 of the second byte is page 8.
  const auto read = SerializeReadTextFile({{"start", {0x0B}}, {script, {0x00, 0x01}}});
  Put("save900.dat", std::string(read.begin(), read.end()));
  Run run = Tool("dump " + Path("save900.dat"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "pages read: 2 scripts\n  start: 0 1 3\n  序章: 8\n");

  // Choices are numbered by their place from 0. The first has no answers and gets no line, so the
  // listing begins with choice 1.
  const auto answers = SerializeChoiceFile({{"start", {{}, {0, 1}, {-1}}}});
  Put("save901.dat", std::string(answers.begin(), answers.end()));
  run = Tool("dump " + Path("save901.dat"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "answers given: 1 scripts\n  start:\n    choice 1: 0 1\n    choice 2: -1\n");

  // One byte less at the end. The file must still be recognised as this kind of record, so that
  // the message can name it.
  Put("save900.dat", std::string(read.begin(), read.end() - 1));
  run = Tool("dump " + Path("save900.dat"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("damaged record of the pages read"), std::string::npos) << run.err;
}

}  // namespace
