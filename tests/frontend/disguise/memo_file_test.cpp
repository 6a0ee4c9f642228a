/*
 * Checks how the notepad disguise's memo is decoded, saved and loaded. Byte strings in several
 * encodings go through DecodeMemo and must come out as the engine's text with CR LF breaks, and
 * SaveMemo must put UTF-8 on disk that LoadMemo turns back into the same text. When a write fails,
 * the text stays in memory with memo_pending set, and LoadMemo returns it until WriteMemoFile
 * succeeds. Both are globals, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/files_fixture.h"
#include "core/files/resource_path.h"
#include "core/scratch_folder.h"
#include "frontend/memo_file.h"
#include "platform/files/disk_path.h"
#include "platform/text_encoding.h"

namespace {

using namespace std::string_literals;

// "メモ" line 1, "二行目" line 2, in the engine's CP932 with CR LF.
const std::string kText = platform::Utf8ToCp932("メモ\r\n二行目");

// Puts the byte order mark first, then splits each unit into two bytes: U+30E1 becomes 30 E1 in
// big-endian order and E1 30 in little-endian.
std::string Utf16(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF"s : "\xFF\xFE"s;
  for (char16_t u : platform::Utf8ToUtf16(utf8)) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

std::string Utf32(const std::string& utf8, bool big_endian) {
  // The s suffix matters here: built from a plain pointer, the string would end at the first zero
  // byte, and the big-endian mark would be empty.
  std::string out = big_endian ? "\x00\x00\xFE\xFF"s : "\xFF\xFE\x00\x00"s;
  for (char16_t u : platform::Utf8ToUtf16(utf8)) {  // BMP text only
    // A single UTF-16 unit leaves the upper two bytes zero. U+30E1 gives E1 30 00 00, and reading
    // that backwards gives the big-endian 00 00 30 E1.
    const std::string le{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8), '\0', '\0'};
    out += big_endian ? std::string(le.rbegin(), le.rend()) : le;
  }
  return out;
}

class Memo : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    memo_pending = false;
    memo_text.clear();
  }
  void TearDown() override {
    memo_pending = false;
    memo_text.clear();
    FilesFixture::TearDown();
  }
  std::string DiskMemo() const { return *platform::DiskPathFor(GetResourcePath(5, "memo.txt")); }
  void PutMemo(const std::string& bytes) const {
    // The scratch folder may not hold the memo's folder yet, and a file cannot be created without
    // it.
    std::filesystem::create_directories(std::filesystem::path(DiskMemo()).parent_path());
    ScratchFolder::Write(DiskMemo(), bytes);
  }
};

TEST_F(Memo, EveryEncodingAndLineBreakReadsAsCrLfText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // Unmarked UTF-8 and unmarked CP932 must give the same text, so only the bytes can tell them
  // apart. In the blank-line row LF, CR LF and CR follow each other and count as three breaks. In
  // the odd-byte row 41 00 is "A" and the lone 42 is dropped.
  const Case cases[] = {
      {"UTF-8 with mark, lone LF", "\xEF\xBB\xBF" + std::string("メモ\n二行目"), kText},
      {"UTF-8 without mark, CR LF", "メモ\r\n二行目", kText},
      {"UTF-16 LE, lone CR", Utf16("メモ\r二行目", false), kText},
      {"UTF-16 BE", Utf16("メモ\r\n二行目", true), kText},
      {"UTF-32 LE", Utf32("メモ\n二行目", false), kText},
      {"UTF-32 BE", Utf32("メモ\r\n二行目", true), kText},
      {"CP932 without mark", platform::Utf8ToCp932("メモ\n二行目"), kText},
      {"blank lines kept", "a\n\r\n\rb\n", "a\r\n\r\n\r\nb\r\n"},
      {"empty", "", ""},
      {"UTF-16 with an odd byte", "\xFF\xFE" "A\0B"s, "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeMemo(c.bytes), c.text) << c.name;
}

TEST_F(Memo, IsWrittenAsUtf8WithCrLfAndReadBack) {
  SaveMemo(platform::Utf8ToCp932("メモ\n二行目"));
  EXPECT_FALSE(memo_pending);
  // The comparison is exact, so it also shows that no byte order mark is written.
  EXPECT_EQ(ScratchFolder::Read(DiskMemo()), "メモ\r\n二行目");
  EXPECT_EQ(LoadMemo(), kText);
}

TEST_F(Memo, MissingFileGivesAnEmptyNotepad) { EXPECT_EQ(LoadMemo(), ""); }

TEST_F(Memo, AMemoThatCannotBeWrittenStaysPendingAndIsShownNext) {
  PutMemo("old text");
  // The memo's folder is read-only; as root that is not enough, so the memo's own name is
  // also taken by a folder, which no rename can replace.
  const std::filesystem::path folder = std::filesystem::path(DiskMemo()).parent_path();
  std::filesystem::remove(DiskMemo());
  // The inner "x" keeps the folder non-empty; a rename could replace an empty one.
  std::filesystem::create_directories(std::filesystem::path(DiskMemo()) / "x");
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ClearLogText();

  SaveMemo("typed");
  EXPECT_TRUE(memo_pending);
  EXPECT_NE(LogText().find("Error: TDISGUISE_NOTEPAD: The memo cannot be written."), std::string::npos) << LogText();
  // No memo file can be read at this point, so the text has to come from memory.
  EXPECT_EQ(LoadMemo(), "typed");

  // Write permission has to come back first, since removing an entry needs it on the parent
  // folder.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(DiskMemo());
  EXPECT_TRUE(WriteMemoFile());
  EXPECT_FALSE(memo_pending);
  EXPECT_EQ(ScratchFolder::Read(DiskMemo()), "typed");
  EXPECT_EQ(LoadMemo(), "typed");
}

}  // namespace
