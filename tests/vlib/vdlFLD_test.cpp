/*
 * Checks how FindFLDRecords reads FLD bytes held in memory, and that MakeFLDFile writes bytes it
 * can read back. MakeTable builds files by hand, with header fields that can be made to disagree
 * with the contents. Load runs one search with an emptied log and returns the count, the log text
 * and the record pointers together. Tests then compare all three, since a damaged table is told by
 * its log line as well as by its count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "platform/debug_output.h"
#include "vlib/vdlFLD.h"
#include "vlib/vdlFLDWriter.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

// Appends the low byte first, as the header fields are stored: 576 (0x240) becomes 40 02 00 00.
void PutU32(bytes_t& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An FLD file: magic, then the size field (the real size unless given), then the
// FLD1 fields, then `records` records of record_size bytes each holding its index.
bytes_t MakeTable(const char* magic, std::uint32_t record_size, std::uint32_t records,
                  std::uint32_t size_field_delta = 0, std::uint32_t recorded_size = 0,
                  std::int32_t recorded_count = -2) {
  // Any magic other than FLD1, an unknown one included, gets the 8-byte header without element
  // size and count.
  const bool v1 = std::strcmp(magic, "FLD1") == 0;
  const std::uint32_t header = v1 ? 16 : 8;
  const std::uint32_t total = header + record_size * records;
  bytes_t out(magic, magic + 4);
  // The delta is added in unsigned arithmetic, so -1 cast to 32 bits wraps to one less: a 16-byte
  // file then records 15.
  PutU32(out, total + size_field_delta);
  if (v1) {
    // A recorded_size of 0 stands for the real record size, so a recorded size of 0 cannot be
    // built here.
    PutU32(out, recorded_size ? recorded_size : record_size);
    // -2 stands for the real number of records, which leaves -1 free for the negative count case.
    PutU32(out, static_cast<std::uint32_t>(recorded_count == -2 ? static_cast<std::int32_t>(records)
                                                                 : recorded_count));
  }
  for (std::uint32_t r = 0; r < records; ++r)
    for (std::uint32_t b = 0; b < record_size; ++b) out.push_back(static_cast<std::uint8_t>(r));
  return out;
}

// What one load gave. The records point into the bytes passed to Load and own nothing, so those
// bytes must outlive this struct.
struct Loaded {
  std::size_t count;
  std::string log;
  FLDRecords records;
};

// Loads tables from memory with the log in a scratch file, one fresh log per load.
class FLDTableMemory : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    log_path_ = folder_.File("Vostrel.log");
    SetLogPath(log_path_.c_str());
  }
  // Runs before the fixture's members are destroyed, so the log is turned away from the scratch
  // file while folder_ still exists. Debug output is switched back on for the tests that follow in
  // the same process.
  void TearDown() override {
    SetLogPath("");
    platform::SetDebugOutputEnabled(true);
  }

  Loaded Load(const bytes_t& data, bool header, std::uint32_t record_size, const char* name = "btTest") {
    // The log is compared as a whole, so lines left from an earlier load would fail the next case.
    // Both resets must come before the search, and the log is read only after it.
    ResetLogFirstWrite();
    ScratchFolder::Write(log_path_, "");
    FLDRecords records = FindFLDRecords(data.data(), data.size(), name, header, record_size);
    return {records.count(record_size), ScratchFolder::Read(log_path_), records};
  }

  ScratchFolder folder_;
  std::string log_path_;
};


TEST_F(FLDTableMemory, HeaderCasesGiveTheDocumentedCountsAndLogLines) {
  struct Case {
    const char* name;
    bytes_t data;
    bool header;
    std::uint32_t record_size;
    std::size_t count;
    const char* log;  // the log lines expected
  };
  // Where the sizes agree, an FLD1 count is the smaller of what fits and what is recorded: 8 and
  // 10 give 8, 8 and 5 give 5, and -1 gives 0. What fits is reckoned with the requested size: 2 x
  // 128 = 256 bytes hold one record of 132, hence "read count:1", though the size mismatch still
  // brings the result to 0. The FLD1 file cut short records its true size of 12, so it passes the
  // file size check and fails on the header size.
  const Case cases[] = {
      {"headerless, partial record ignored", bytes_t(281, 1), false, 140, 2, ""},
      {"headerless, shorter than a record", bytes_t(100, 1), false, 140, 0, ""},
      {"FLD0", MakeTable("FLD0", 12, 3), true, 12, 3, ""},
      {"FLD1", MakeTable("FLD1", 12, 3), true, 12, 3, ""},
      {"FLD1 counts more than fit", MakeTable("FLD1", 4, 8, 0, 0, 10), true, 4, 8,
       "vlib\\vdlFLD(118): warning: element count. read count:8 recorded count:10 btTest\r\n"},
      {"FLD1 counts fewer than fit", MakeTable("FLD1", 4, 8, 0, 0, 5), true, 4, 5,
       "vlib\\vdlFLD(118): warning: element count. read count:8 recorded count:5 btTest\r\n"},
      {"FLD1 negative count", MakeTable("FLD1", 4, 8, 0, 0, -1), true, 4, 0,
       "vlib\\vdlFLD(118): warning: element count. read count:8 recorded count:-1 btTest\r\n"},
      {"FLD1 other record layout", MakeTable("FLD1", 128, 2), true, 132, 0,
       "vlib\\vdlFLD(113): error: element size. request size:132 recorded size:128 btTest\r\n"
       "vlib\\vdlFLD(118): warning: element count. read count:1 recorded count:2 btTest\r\n"},
      {"FLD1 without records", MakeTable("FLD1", 128, 0), true, 132, 0, ""},
      {"FLD1 without records, counting some", MakeTable("FLD1", 128, 0, 0, 0, 3), true, 132, 0,
       "vlib\\vdlFLD(118): warning: element count. read count:0 recorded count:3 btTest\r\n"},
      {"FLD0 size one short", MakeTable("FLD0", 4, 2, static_cast<std::uint32_t>(-1)), true, 4, 0,
       "vlib\\vdlFLD(85): error: file size. read size:16 wrote size:15 btTest\r\n"},
      {"too short for any header", bytes_t{'F', 'L', 'D', '0'}, true, 4, 0,
       "vlib\\vdlFLD(80): error: unknown file format. btTest\r\n"},
      {"FLD1 header cut short", bytes_t{'F', 'L', 'D', '1', 12, 0, 0, 0, 4, 0, 0, 0}, true, 4, 0,
       "vlib\\vdlFLD(105): error: header size. read size:12 header size:16 btTest\r\n"},
      {"unknown version", MakeTable("FLD2", 4, 1), true, 4, 0,
       "vlib\\vdlFLD(126): error: unknown file version. btTest\r\n"},
      {"empty file", bytes_t{}, true, 4, 0, ""},
  };
  for (const Case& c : cases) {
    Loaded loaded = Load(c.data, c.header, c.record_size);
    EXPECT_EQ(loaded.count, c.count) << c.name;
    EXPECT_EQ(loaded.log, c.log) << c.name;
    // Without records both pointers must be null, so a caller that walks from first to end does
    // nothing.
    if (c.count == 0) {
      EXPECT_EQ(loaded.records.first, nullptr) << c.name;
      EXPECT_EQ(loaded.records.end, nullptr) << c.name;
    }
  }
}

TEST_F(FLDTableMemory, RecordsStartAfterTheHeader) {
  // Four records are present but only two are recorded, so end must fall at 16 + 2 x 6 = 28, not
  // at the end of the data at 40.
  bytes_t v1 = MakeTable("FLD1", 6, 4, 0, 0, 2);
  Loaded loaded = Load(v1, true, 6);
  ASSERT_EQ(loaded.count, 2u);
  EXPECT_EQ(loaded.records.first, v1.data() + 16);
  EXPECT_EQ(loaded.records.first[6], 1);  // the second record holds its index
  EXPECT_EQ(loaded.records.end, v1.data() + 16 + 12);

  bytes_t v0 = MakeTable("FLD0", 5, 2);
  // The header check can be called alone; it takes the bytes as a start and an end pointer and
  // reports the first record and the count.
  FLDHeaderCheck check = CheckFLDHeader(v0.data(), v0.data() + v0.size(), "t", 5);
  EXPECT_EQ(check.first, v0.data() + 8);
  EXPECT_EQ(check.count, 2);
}

TEST_F(FLDTableMemory, TheTableNameEndsEachMessage) {
  Loaded loaded = Load(bytes_t{1, 2, 3, 4}, true, 4, "btItem");
  EXPECT_EQ(loaded.log, "vlib\\vdlFLD(80): error: unknown file format. btItem\r\n");
}

TEST_F(FLDTableMemory, WrittenTablesReadBack) {
  bytes_t records;
  for (int i = 0; i < 30; ++i) records.push_back(static_cast<std::uint8_t>(i));
  const struct {
    FLDFormat format;
    bool header;
    std::size_t header_size;
  } forms[] = {{FLDFormat::headerless, false, 0}, {FLDFormat::fld0, true, 8}, {FLDFormat::fld1, true, 16}};
  // 30 bytes make three records of 10 in each form, and only the header in front differs. The
  // empty log shows that the written size and count fields agree with the contents.
  for (const auto& form : forms) {
    bytes_t file = MakeFLDFile(form.format, 10, records);
    ASSERT_EQ(file.size(), records.size() + form.header_size);
    Loaded loaded = Load(file, form.header, 10);
    EXPECT_EQ(loaded.count, 3u);
    EXPECT_EQ(loaded.log, "");
    EXPECT_EQ(bytes_t(loaded.records.first, loaded.records.end), records);
  }
  // 30 is not a multiple of 7, and the writer refuses a partial record where the headerless reader
  // would ignore it.
  EXPECT_THROW(MakeFLDFile(FLDFormat::fld1, 7, records), std::invalid_argument);
}

}  // namespace
