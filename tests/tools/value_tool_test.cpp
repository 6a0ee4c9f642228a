// Runs the built vostrel-value command on small files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"

namespace {

namespace fs = std::filesystem;
using bytes_t = std::vector<std::uint8_t>;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Keeps its files in a folder named after the process, so parallel test processes do not meet.
// When the tool is not built, SetUp skips before dir_ is set, and TearDown, which still runs, has
// nothing to delete.
class ValueTool : public testing::Test {
 protected:
  void SetUp() override {
    tool_ = fs::path(VOSTREL_BINARY_DIR) / "bin" / "vostrel-value";
    if (!fs::exists(tool_)) GTEST_SKIP() << "vostrel-value is not built";
    dir_ = fs::temp_directory_path() / ("vostrel-value-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  fs::path Put(const std::string& name, const std::string& content) {
    fs::path p = dir_ / name;
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, before any command opens the file.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  fs::path Put(const std::string& name, const bytes_t& content) {
    return Put(name, std::string(content.begin(), content.end()));
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static bytes_t ReadBytes(const fs::path& p) {
    std::string s = Read(p);
    return bytes_t(s.begin(), s.end());
  }

  ToolRun Tool(const std::string& args) {
    const fs::path out = dir_ / "stdout.txt";
    const fs::path err = dir_ / "stderr.txt";
    const std::string command = "'" + tool_.string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    std::string err_text = Read(err);
    // Carriage returns are dropped from stderr so that the expected messages can end in a plain
    // \n. Stdout is returned unchanged.
    std::erase(err_text, '\r');
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), err_text};
  }
  std::string Path(const std::string& name) { return "'" + (dir_ / name).string() + "'"; }

  fs::path tool_;
  fs::path dir_;
};


// Traces the format by hand. 09 opens an object and 08 an array; 17 01 61 is a text of one byte,
// "a"; 14 01 is the integer 1 in one byte. The array has no close byte of its own: its end is the
// 0x80 bit added to the next value, so 17 becomes 97 before "b". The last 80 closes the root.
TEST_F(ValueTool, WritesTheDocumentedBytesAndDumpsThem) {
  Put("nested.json", R"({"a": [1], "b": 2})");
  ASSERT_EQ(Tool("write " + Path("nested.json") + " " + Path("nested.dat")).status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "nested.dat"),
            (bytes_t{0x09, 0x17, 0x01, 0x61, 0x08, 0x14, 0x01, 0x97, 0x01, 0x62, 0x14, 0x02, 0x80}));

  Put("key.json", R"({"key": 7})");
  ASSERT_EQ(Tool("write " + Path("key.json") + " " + Path("key.dat") + " --strings").status, 0);
  // With --strings the texts come first, between two 00 bytes, each led by its length. The key in
  // the object is then only a reference: 0B has no number after it and means the first entry.
  EXPECT_EQ(ReadBytes(dir_ / "key.dat"), (bytes_t{0x00, 0x03, 0x6B, 0x65, 0x79, 0x00, 0x09, 0x0B, 0x14, 0x07, 0x80}));

  Put("a.dat", bytes_t{0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x80});
  ToolRun dump = Tool("dump " + Path("a.dat"));
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out, "{\n \"a\": 5\n}\n");
}

TEST_F(ValueTool, TypedJsonValuesAndJapaneseText) {
  Put("typed.json", R"({"u": {"$uint": 300}, "f": {"$float": 0.5}, "b": {"$binary": "0102"},
                        "d": 2.0, "t": "勇者", "n": null})");
  ASSERT_EQ(Tool("write " + Path("typed.json") + " " + Path("typed.dat")).status, 0);
  // The low half of a type byte is the type and the high half the size class. 300 as unsigned is
  // 25 2C 01, two bytes with the low one first. The plain 2.0 is whole and is stored as the
  // integer 14 02, whereas $float keeps 0.5 as a 32-bit float. null is the single byte 01.
  EXPECT_EQ(ReadBytes(dir_ / "typed.dat"),
            (bytes_t{0x09, 0x17, 0x01, 'u', 0x25, 0x2C, 0x01, 0x17, 0x01, 'f', 0x36, 0x00, 0x00, 0x00, 0x3F,
                     0x17, 0x01, 'b', 0x1A, 0x02, 0x01, 0x02, 0x17, 0x01, 'd', 0x14, 0x02,
                     // the text in CP932
                     0x17, 0x01, 't', 0x17, 0x04, 0x97, 0x45, 0x8E, 0xD2, 0x17, 0x01, 'n', 0x01, 0x80}));
  ToolRun dump = Tool("dump " + Path("typed.dat") + " --utf8");
  EXPECT_NE(dump.out.find("\"t\": \"勇者\""), std::string::npos) << dump.out;
}

TEST_F(ValueTool, RejectsMalformedInputWithAMessage) {
  struct Case {
    const char* name;
    std::string args;
    const char* message;
  };
  // Ends right after the 1, with both the inner array and the root still open.
  Put("cut.dat", bytes_t{0x09, 0x17, 0x01, 0x61, 0x08, 0x14, 0x01});
  // The text claims nine bytes and only two follow, so the reader must check the length before it
  // takes the text.
  Put("long.dat", bytes_t{0x08, 0x17, 0x09, 0x61, 0x80});
  // Offset 3 is the byte 0D, whose low half is 13, a type that does not exist.
  Put("type13.dat", bytes_t{0x08, 0x14, 0x01, 0x0D, 0x80});
  Put("scalar.dat", bytes_t{0x14, 0x05});
  bytes_t wide_number(18, 0x00);  // an integer of class 5 (16 bytes) has no reading
  wide_number[0] = 0x08;
  // 54 is an integer (4) of size class 5. Classes 1 to 4 take 1, 2, 4 and 8 bytes. All 16 payload
  // bytes are present and the root is closed afterwards, so it is the class that is refused and
  // not the length.
  wide_number[1] = 0x54;
  wide_number.push_back(0x80);
  Put("number.dat", wide_number);
  // 600 arrays opened inside each other. The depth limit must be met before the missing end of the
  // data is, or the message would be another one.
  Put("deep.dat", bytes_t(600, 0x08));
  Put("scalar.json", "5");
  Put("broken.json", "{\"a\": ");
  Put("snowman.json", "{\"a\": \"\u2603\"}");
  Put("btShort.dat", std::string("FLD1"));
  const Case cases[] = {
      {"cut short", "dump " + Path("cut.dat"), "cut.dat: the data ends before the root container closes"},
      {"length past the end", "dump " + Path("long.dat"), "long.dat: the data ends before the root container closes"},
      {"invalid type", "dump " + Path("type13.dat"), "type13.dat: offset 3: an invalid value type"},
      {"scalar root", "dump " + Path("scalar.dat"), "not a binary value document"},
      {"number past the end", "dump " + Path("number.dat"), "offset 1: a number in a size class its type does not have"},
      {"too deep", "dump " + Path("deep.dat"), "nested deeper than 512 levels"},
      {"missing file", "dump " + Path("nothing.dat"), "nothing.dat: no such file\n"},
      {"JSON scalar root", "write " + Path("scalar.json") + " " + Path("x.dat"), "root must be a JSON object or array"},
      {"broken JSON", "write " + Path("broken.json") + " " + Path("x.dat"), "JSON:"},
      {"text outside CP932", "write " + Path("snowman.json") + " " + Path("x.dat"), "$.a: text has characters"},
      {"bad FLD header", "fld " + Path("btShort.dat") + " 4", "vlib\\vdlFLD(80): error: unknown file format. btShort\n"},
  };
  // Messages are matched by a fragment, so the folder in front of a file name does not matter. The
  // checks are not fatal, and the remaining cases still run.
  for (const Case& c : cases) {
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
  // A record size of 0 is a wrong command line and gives 2, although the same file with a valid
  // size gives 1.
  EXPECT_EQ(Tool("fld " + Path("btShort.dat") + " 0").status, 2);
  EXPECT_EQ(Tool("frobnicate").status, 2);
}

// Battle group files have an array root: entries that are arrays led by their type.
TEST_F(ValueTool, WritesAnArrayRoot) {
  Put("group.json", R"([[1, "field01"], [8, [1, 257, 0, 2]], 7])");
  ASSERT_EQ(Tool("write " + Path("group.json") + " " + Path("group.dat")).status, 0);
  const bytes_t bytes = ReadBytes(dir_ / "group.dat");
  binary_value::document_t document;
  binary_value::parse(document, bytes);
  const binary_value::array_t* root = document.as_array();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->size(), 3u);
  EXPECT_EQ(binary_value::as_string((*root)[0].at(1)), binary_value::string_t("field01"));
  // The fallback 0 differs from the number expected, so an entry that is missing or not a number
  // fails the check instead of passing by chance. 257 also needs more than one byte.
  EXPECT_EQ(binary_value::to_int_or((*root)[1].at(1)->at(1), 0), 257);
  EXPECT_EQ(binary_value::to_int_or(&(*root)[2], 0), 7);
  ToolRun dump = Tool("dump " + Path("group.dat"));
  EXPECT_EQ(dump.status, 0) << dump.err;
}

TEST_F(ValueTool, BuildsTablesAndLoadsThemAsTheEngineDoes) {
  // The fields add up to the stated record size: 2 for i16, 2 of padding, 4 for char[4] and 4 for
  // f32 make 12. A record may be an object by field name or an array in field order, and fields
  // not given become zero.
  Put("btItem.json", R"({"format": "FLD1", "record_size": 12,
    "layout": [{"name": "id", "type": "i16"}, {"type": "pad[2]"}, {"name": "name", "type": "char[4]"},
               {"name": "rate", "type": "f32"}],
    "records": [{"id": -2, "name": "abc", "rate": 0.5}, [3]]})");
  ASSERT_EQ(Tool("table " + Path("btItem.json") + " " + Path("btItem.dat")).status, 0);
  // A 16-byte header, then two records of 12 bytes.
  EXPECT_EQ(ReadBytes(dir_ / "btItem.dat").size(), 16u + 24u);

  ToolRun run = Tool("fld " + Path("btItem.dat") + " 12");
  EXPECT_EQ(run.status, 0);
  // -2 is fe ff, the padding is zero, "abc" is filled up with a zero byte, and 0.5 is 3f000000
  // with the low byte first. The second record gave only its first field, 3.
  EXPECT_EQ(run.out,
            "2 records of 12 bytes\n"
            "0: fe ff 00 00 61 62 63 00 00 00 00 3f\n"
            "1: 03 00 00 00 00 00 00 00 00 00 00 00\n");
  EXPECT_EQ(run.err, "");

  // Another record layout: the engine's error line, named after the file alone.
  ToolRun wrong = Tool("fld " + Path("btItem.dat") + " 8");
  EXPECT_EQ(wrong.status, 1);
  // Position 0 means that stderr must begin with this line. The size asked for is compared with
  // the one recorded in the header.
  EXPECT_EQ(wrong.err.find("vlib\\vdlFLD(113): error: element size. request size:8 recorded size:12 btItem\n"), 0u)
      << wrong.err;

  // Read without the header, the same file is all records.
  ToolRun raw = Tool("fld " + Path("btItem.dat") + " 20 --headerless");
  EXPECT_EQ(raw.status, 0);
  // The 16 header bytes and 24 record bytes are 40 together, which makes two records of 20.
  EXPECT_EQ(raw.out.substr(0, raw.out.find('\n')), "2 records of 20 bytes");

  Put("bad.json", R"({"layout": [{"name": "a", "type": "u8"}], "records": [{"a": 256}]})");
  ToolRun bad = Tool("table " + Path("bad.json") + " " + Path("bad.dat"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("records[0].a: 256 does not fit the field"), std::string::npos) << bad.err;
}


TEST_F(ValueTool, GameTablesUseTheirBuiltInLayoutsHexIdsAndNaN) {
  // A named table needs no layout in the JSON. Integers may be given as hex text and a float as
  // "nan", which is stored as 00 00 c0 7f.
  Put("btDear.json", R"({"table": "btDear", "records": [{"threshold": "0x10", "chance": "nan"}, [-5, 0.5]]})");
  ASSERT_EQ(Tool("table " + Path("btDear.json") + " " + Path("btDear.dat")).status, 0);
  ToolRun run = Tool("fld " + Path("btDear.dat") + " 8");
  EXPECT_EQ(run.out,
            "2 records of 8 bytes\n"
            "0: 10 00 00 00 00 00 c0 7f\n"
            "1: fb ff ff ff 00 00 00 3f\n");

  Put("btItem.json", R"({"table": "btItem", "records": [{"id": "0x05000001", "stock_limit": 20}]})");
  ASSERT_EQ(Tool("table " + Path("btItem.json") + " " + Path("btItem.dat")).status, 0);
  // The first 24 characters are the count line and the start of record 0. Only two fields were
  // given, so the size of 28 comes from the built-in layout.
  EXPECT_EQ(Tool("fld " + Path("btItem.dat") + " 28").out.substr(0, 24), "1 records of 28 bytes\n0:");

  // The borders of the forms accepted above: 0x100000000 is one more than 32 bits can hold, "inf"
  // is refused although "nan" is taken, and a table name together with a layout is an error.
  const struct {
    const char* json;
    const char* error;
  } bad[] = {
      {R"({"table": "btNothing", "records": []})", "names no game table"},
      {R"({"table": "btDear", "layout": [], "records": []})", "not both"},
      {R"({"table": "btDear", "records": [{"threshold": "0x1g"}]})", "hex text"},
      {R"({"table": "btDear", "records": [{"threshold": "0x100000000"}]})", "does not fit"},
      {R"({"table": "btDear", "records": [{"chance": "inf"}]})", "needs a number or \"nan\""},
      {R"({"table": "btRace", "records": [{"file_position": 1}]})", "no field file_position"},
  };
  for (const auto& c : bad) {
    Put("bad.json", c.json);
    ToolRun r = Tool("table " + Path("bad.json") + " " + Path("bad.dat"));
    EXPECT_EQ(r.status, 1) << c.json;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.json << "\n" << r.err;
  }
}



// Dumped, unchanged, and written back, a document gives its own bytes: in both dump forms (the
// plain one in CP932, --utf8), for the demo's value files as the build writes them and for
// documents in the forms other writers may use.
TEST_F(ValueTool, ADumpWrittenBackGivesTheSameBytes) {
  struct Case {
    std::string name;
    bytes_t bytes;
  };
  std::vector<Case> cases;
  const fs::path content = fs::path(VOSTREL_SOURCE_DIR) / "content" / "data";
  for (const auto& entry : fs::directory_iterator(content)) {
    const std::string file = entry.path().filename().string();
    // ".value.json" has 11 characters. The length is tested first, because the subtraction is
    // unsigned and would wrap round for a shorter name.
    if (file.size() < 11 || file.substr(file.size() - 11) != ".value.json") continue;
    const std::string name = file.substr(0, file.size() - 11) + ".dat";
    ToolRun built = Tool("write '" + entry.path().string() + "' " + Path(name));
    ASSERT_EQ(built.status, 0) << file << ": " << built.err;
    cases.push_back({name, ReadBytes(dir_ / name)});
  }
  // Without this the test would still pass if the folder held no value files, having checked none
  // of them.
  ASSERT_GE(cases.size(), 5u) << "the demo's value files are missing";

  // Copies the float's bits in the machine's own byte order, which agrees with the low-byte-first
  // files on a little-endian machine.
  auto f32 = [](float f) {
    std::uint8_t b[4];
    std::memcpy(b, &f, 4);
    return bytes_t(b, b + 4);
  };
  auto cat = [](std::initializer_list<bytes_t> parts) {
    bytes_t out;
    for (const bytes_t& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Keys out of hash order; a 32-bit float, a whole one, a NaN; a float zero without payload;
  // a double; unsigned and wider-than-needed integers; a 64-bit integer.
  cases.push_back({"numbers.dat", cat({{0x09, 0x17, 0x01, 'z', 0x36}, f32(0.1f), {0x17, 0x01, 'a', 0x36}, f32(2.0f),
                                       {0x17, 0x01, 'n', 0x36, 0x00, 0x00, 0xC0, 0x7F, 0x17, 0x01, 'm', 0x06},
                                       {0x17, 0x01, 'd', 0x46, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F},
                                       {0x17, 0x01, 'u', 0x25, 0x2C, 0x01, 0x17, 0x01, 'w', 0x34, 0x05, 0x00, 0x00, 0x00},
                                       {0x17, 0x01, 'q', 0x45, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                                       {0x17, 0x01, 'l', 0x44, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x80}})});
  // Text: CP932 (a character two codes share, 0x8790 and 0x81E0), JSON's special characters,
  // a NUL, bytes that are no CP932 text, an empty text and a blob; containers closing together.
  cases.push_back({"texts.dat", {0x09, 0x17, 0x02, 0x81, 0xE0, 0x17, 0x02, 0x87, 0x90, 0x17, 0x03, 'a', '"', '\\',
                                 0x17, 0x03, '\n', 0x00, 0x01, 0x17, 0x01, 'x', 0x17, 0x02, 0x82, 0xFF,
                                 0x17, 0x01, 'e', 0x07, 0x17, 0x01, 'b', 0x1A, 0x02, 0x00, 0xFF,
                                 0x17, 0x01, 'c', 0x08, 0x08, 0x09, 0x80, 0x94, 0x05, 0x80, 0x80}});
  // A string section, a repeated entry referred to by its second number, a text written inline
  // beside the section, and an array root.
  cases.push_back({"section.dat", {0x00, 0x03, 'k', 'e', 'y', 0x03, 'k', 'e', 'y', 0x02, 0x96, 0x45, 0x00,
                                   0x08, 0x0B, 0x1B, 0x01, 0x1B, 0x02, 0x17, 0x03, 'k', 'e', 'y', 0x08, 0x80, 0x80}});
  cases.push_back({"empty.dat", {0x09, 0x80}});

  for (const Case& c : cases) {
    Put(c.name, c.bytes);
    // Both forms are written back below without an option, so the writer has to find out by itself
    // whether the text is CP932 or UTF-8.
    for (const char* form : {"", " --utf8"}) {
      const std::string where = c.name + form;
      ToolRun dump = Tool("dump " + Path(c.name) + form);
      ASSERT_EQ(dump.status, 0) << where << ": " << dump.err;
      // A successful dump can still print a note that it will not give the same bytes back, so
      // stderr must be empty here.
      EXPECT_EQ(dump.err, "") << where;
      Put("dump.json", dump.out);
      ToolRun write = Tool("write " + Path("dump.json") + " " + Path("back.dat"));
      ASSERT_EQ(write.status, 0) << where << ": " << write.err << "\n" << dump.out;
      EXPECT_EQ(ReadBytes(dir_ / "back.dat"), c.bytes) << where << "\n" << dump.out;
    }
  }

  // The dump reads as JSON a person edits: members in the file's order, numbers by their form.
  ToolRun numbers = Tool("dump " + Path("numbers.dat") + " --utf8");
  // The members stay as they lie in the file, z before a. A 32-bit float is marked because a plain
  // 0.1 would come back as a double and a plain 2 as an integer.
  EXPECT_EQ(numbers.out.find("{\n \"z\": {\"$float32\": 0.1},\n \"a\": {\"$float32\": 2},\n"), 0u) << numbers.out;
  EXPECT_NE(numbers.out.find("\"d\": 0.1,"), std::string::npos) << numbers.out;
  // 300 is marked as unsigned, and 5 carries $int32 because the file spends four bytes on it where
  // one would do.
  EXPECT_NE(numbers.out.find("\"u\": {\"$uint\": 300},\n \"w\": {\"$int32\": 5},"), std::string::npos) << numbers.out;
}

// A plain dump whose CP932 text happens to read as UTF-8 says how to write it back; a form
// that JSON cannot hold (a close marker not folded into the next value) is named.
TEST_F(ValueTool, ADumpThatCannotComeBackByItselfSaysSo) {
  // DE and B6 also form a valid two-byte UTF-8 character, so the writer cannot tell the encoding
  // from the bytes. The dump itself succeeds, and the advice goes to stderr, where it does not mix
  // with the JSON.
  const bytes_t kana = {0x09, 0x17, 0x01, 't', 0x17, 0x02, 0xDE, 0xB6, 0x80};  // half-width "ﾞｶ"
  Put("kana.dat", kana);
  ToolRun dump = Tool("dump " + Path("kana.dat"));
  EXPECT_EQ(dump.status, 0);
  EXPECT_NE(dump.err.find("write it back with --cp932"), std::string::npos) << dump.err;
  Put("kana.json", dump.out);
  ASSERT_EQ(Tool("write " + Path("kana.json") + " " + Path("back.dat") + " --cp932").status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "back.dat"), kana);

  // Offset 5 is the array's own close byte 80. Written back, the close is folded into the next
  // text as 97, so that is the first byte that differs.
  Put("loose.dat", bytes_t{0x09, 0x17, 0x01, 'a', 0x08, 0x80, 0x17, 0x01, 'b', 0x04, 0x80});
  dump = Tool("dump " + Path("loose.dat"));
  EXPECT_EQ(dump.status, 0);
  EXPECT_NE(dump.err.find("loose.dat: note: written back, this dump gives other bytes from offset 5"),
            std::string::npos)
      << dump.err;
}

}  // namespace
