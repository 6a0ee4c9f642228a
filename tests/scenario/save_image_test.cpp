/*
 * Checks that save images survive the trip to disk and back, and that damaged, foreign or
 * half-written ones are turned away. An image is serialized to raw bytes, compressed into one
 * block and written; reading undoes these steps and then parses. The tests enter this path at
 * different points: through whole files, through raw bytes handed straight to the parser, or
 * through raw bytes spoiled first and then compressed, so that the damage lies behind an intact
 * block. Whether a parsed image may be loaded is a separate question, asked of its product, script
 * and label texts.
 */
#include "scenario/save/save_image.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "core/value/zf_block.h"
#include "platform/files/disk_path.h"
#include "platform/local_memory.h"
#include "script/script_var_block.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the same image on each call, so a test may call it again to get matching offsets or
// expected bytes. Version 1 gets no script state.
save::SaveImage SampleImage(std::uint32_t version = save::kSaveVersion) {
  save::SaveImage image;
  // Only the header's own size; the length of the whole image takes its place when the image is
  // serialized.
  image.header.size = save::kSaveHeaderSize;
  image.header.version = version;
  image.header.productVersion = 1u << 24 | 2u << 16 | 3u;
  save::SetHeaderText(image.header.productName, save::kSaveProductName);
  save::SetHeaderText(image.header.build, save::kSaveBuild);
  save::SetHeaderText(image.header.title, "第一章");
  save::SetHeaderText(image.header.scriptName, "start");
  save::SetHeaderText(image.header.label, "top");
  ScriptVarMap vars;
  vars["SystemFlag"] = ScriptVarCell{};
  // The body opens with the variable block; the five bytes after it stand for further content that
  // must come back unchanged.
  SaveScriptVars(vars, image.body);
  image.body.insert(image.body.end(), {1, 2, 3, 4, 5});
  if (version > 1) image.scriptState = {9, 8, 7};
  return image;
}

// Compresses raw bytes as they are, without the serializer, so a spoiled image still arrives in a
// well-formed block. The block is local memory owned by the caller and is freed once copied.
Bytes Pack(const Bytes& raw) {
  DWORD size = 0;
  void* block = CompressBlock(raw.data(), -1, static_cast<DWORD>(raw.size()), &size);
  Bytes out(static_cast<const std::uint8_t*>(block), static_cast<const std::uint8_t*>(block) + size);
  LocalFree(block);
  return out;
}

// Overwrites four bytes, lowest first: 0xFFFFFFF0 becomes F0 FF FF FF. The caller must keep at + 3
// inside the vector.
void PutLE32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class SaveImageFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("vostrel-save-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw on a file system error, so a failed cleanup
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The save functions take engine paths, while Put and Get open the same file by its native path.
  std::string EnginePath(const std::string& name) const { return platform::NativeToEngine((dir_ / name).string()); }
  void Put(const std::string& name, const Bytes& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Bytes Get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
};

TEST_F(SaveImageFiles, WrittenSaveReadsBackWithItsLengthInTheHeader) {
  const save::SaveImage written = SampleImage();
  ASSERT_TRUE(save::WriteSaveImage(EnginePath("save001.dat").c_str(), written));
  save::SaveImage read;
  std::string why;
  ASSERT_EQ(save::ReadSaveImage(EnginePath("save001.dat").c_str(), read, &why), save::SaveReadResult::ok) << why;
  // The length counts the uncompressed image, not the file on disk.
  EXPECT_EQ(read.header.size, save::SerializeSaveImage(written).size());
  EXPECT_EQ(read.header.version, 5u);
  EXPECT_EQ(read.header.productVersion, written.header.productVersion);
  EXPECT_STREQ(read.header.title, "第一章");
  EXPECT_STREQ(read.header.scriptName, "start");
  EXPECT_STREQ(read.header.label, "top");
  EXPECT_EQ(read.body, written.body);
  EXPECT_EQ(read.scriptState, written.scriptState);
  EXPECT_TRUE(read.sections.empty());
  EXPECT_TRUE(save::IsLoadableSaveImage(read));
  // The file is one ZF block.
  const Bytes file = Get("save001.dat");
  // Stops the test before the two index reads if the file is too short.
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(file[0], 'Z');
  EXPECT_EQ(file[1], 'F');
}

TEST_F(SaveImageFiles, VersionOneHasNoScriptStateBlock) {
  save::SaveImage v1 = SampleImage(1);
  Bytes raw = save::SerializeSaveImage(v1);
  // The serializer ends even a version-1 image with a four-byte state length, here zero. Removing
  // it gives the older form; in the current version the same missing length counts as damage.
  raw.resize(raw.size() - 4);  // a version-1 writer stopped after the body
  save::SaveImage read;
  ASSERT_TRUE(save::ParseSaveImage(raw.data(), raw.size(), read));
  EXPECT_EQ(read.body, v1.body);
  EXPECT_TRUE(read.scriptState.empty());
}

TEST_F(SaveImageFiles, DamagedSavesAreReportedAndLeaveTheImageAlone) {
  const Bytes good = save::SerializeSaveImage(SampleImage());
  const std::size_t bodyLengthAt = save::kSaveHeaderSize;
  // Raw layout: header, four-byte body length, body, four-byte state length, state.
  const std::size_t stateLengthAt = save::kSaveHeaderSize + 4 + SampleImage().body.size();
  struct Case {
    const char* name;
    std::function<Bytes()> file;  // the file's bytes
  };
  // The returned function owns copies of the good image and of the change, since the parameter is
  // gone by the time the case runs.
  const auto packed = [&](std::function<void(Bytes&)> change) {
    return [=] {
      Bytes raw = good;
      change(raw);
      return Pack(raw);
    };
  };
  // The first five cases spoil the file itself, the others the image inside an intact block. After
  // the body length field, size - bodyLengthAt - 4 bytes remain, so subtracting 3 claims one too
  // many. The wrapping lengths would pass a 32-bit end check: an offset plus 0xFFFFFFF0 comes out
  // 16 below that offset, so the comparison must not overflow.
  const Case cases[] = {
      {"empty file", [] { return Bytes{}; }},
      {"11 bytes", [&] { Bytes b = Pack(good); b.resize(11); return b; }},
      {"only the block header", [&] { Bytes b = Pack(good); b.resize(12); return b; }},
      {"compressed stream cut short", [&] { Bytes b = Pack(good); b.resize(b.size() - 3); return b; }},
      {"not compressed", [&] { return good; }},
      {"image of 211 bytes", packed([](Bytes& r) { r.resize(211); })},
      {"image ends before the body length", packed([](Bytes& r) { r.resize(save::kSaveHeaderSize + 2); })},
      {"zero body length", packed([&](Bytes& r) { PutLE32(r, bodyLengthAt, 0); })},
      {"body one byte past the end", packed([&](Bytes& r) { PutLE32(r, bodyLengthAt, static_cast<std::uint32_t>(r.size() - bodyLengthAt - 3)); })},
      {"body length that wraps in 32 bits", packed([&](Bytes& r) { PutLE32(r, bodyLengthAt, 0xFFFFFFF0u); })},
      {"state length that wraps in 32 bits", packed([&](Bytes& r) { PutLE32(r, stateLengthAt, 0xFFFFFFFEu); })},
      {"zero state length", packed([&](Bytes& r) { PutLE32(r, stateLengthAt, 0); })},
      {"no state length", packed([&](Bytes& r) { r.resize(stateLengthAt + 2); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("save002.dat", c.file());
    save::SaveImage image = SampleImage();
    // Differs from the title in the file, so a reader that filled the header before finding the
    // damage would be caught.
    save::SetHeaderText(image.header.title, "kept");
    const Bytes bodyBefore = image.body;
    std::string why;
    EXPECT_EQ(save::ReadSaveImage(EnginePath("save002.dat").c_str(), image, &why), save::SaveReadResult::damaged);
    EXPECT_FALSE(why.empty());
    EXPECT_STREQ(image.header.title, "kept");
    EXPECT_EQ(image.body, bodyBefore);
  }
}

TEST_F(SaveImageFiles, MissingFileIsNotDamaged) {
  save::SaveImage image;
  // The reason argument may be left out.
  EXPECT_EQ(save::ReadSaveImage(EnginePath("save099.dat").c_str(), image), save::SaveReadResult::missing);
}

TEST_F(SaveImageFiles, HeaderTextsWithoutTerminatorAreCutInsideTheirField) {
  Bytes raw = save::SerializeSaveImage(SampleImage());
  // The three fields adjoin: title 80 to 143, script name 144 to 175, label 176 to 207. Filled to
  // the brim, the title would run on into the names unless the parser ends each field at its last
  // byte, which leaves 63, 31 and 31 characters.
  std::memset(raw.data() + 80, 'A', 64);    // title
  std::memset(raw.data() + 144, 'b', 32);   // script name
  std::memset(raw.data() + 176, 'c', 32);   // label
  save::SaveImage image;
  ASSERT_TRUE(save::ParseSaveImage(raw.data(), raw.size(), image));
  EXPECT_EQ(std::strlen(image.header.title), 63u);
  EXPECT_EQ(std::strlen(image.header.scriptName), 31u);
  EXPECT_EQ(std::strlen(image.header.label), 31u);
  EXPECT_TRUE(save::IsLoadableSaveImage(image));
}

TEST(SaveImageLoadable, ForeignProductAndUnsafeNamesAreRefused) {
  struct Case {
    const char* product;
    const char* script;
    const char* label;
    bool loadable;
  };
  // Each refused row differs from the accepted "Vostrel", "start", "top" in one field only, so
  // that field alone explains the refusal. The product name is compared with case, and path parts,
  // spaces, empty names and a leading digit are turned down.
  const Case cases[] = {
      {"Vostrel", "start", "top", true},      {"Vostrel", "chapter_2", "_a1", true},
      {"Another", "start", "top", false},     {"vostrel", "start", "top", false},
      {"Vostrel", "../start", "top", false},  {"Vostrel", "sub/start", "top", false},
      {"Vostrel", "start", "", false},        {"Vostrel", "", "top", false},
      {"Vostrel", "1start", "top", false},    {"Vostrel", "start", "top label", false},
      {"Vostrel", "C:start", "top", false},   {"Vostrel", "start", "top\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + c.script + " " + c.label);
    save::SaveImage image = SampleImage();
    save::SetHeaderText(image.header.productName, c.product);
    save::SetHeaderText(image.header.scriptName, c.script);
    save::SetHeaderText(image.header.label, c.label);
    std::string why;
    EXPECT_EQ(save::IsLoadableSaveImage(image, &why), c.loadable) << why;
  }
}

TEST_F(SaveImageFiles, LongTextsAreCutWhenTheHeaderIsFilled) {
  save::SaveImage image = SampleImage();
  const std::string longTitle(200, 'x');
  save::SetHeaderText(image.header.title, longTitle.c_str());
  EXPECT_EQ(std::strlen(image.header.title), 63u);
  // A null text empties the field instead of leaving the old title.
  save::SetHeaderText(image.header.title, nullptr);
  EXPECT_EQ(image.header.title[0], '\0');
}

TEST_F(SaveImageFiles, FailedWriteKeepsThePreviousSave) {
  ASSERT_TRUE(save::WriteSaveImage(EnginePath("save003.dat").c_str(), SampleImage()));
  const Bytes before = Get("save003.dat");
  // A path through a file cannot be written; the save beside it stays as it was.
  Put("blocker", Bytes{1});
  EXPECT_FALSE(save::WriteSaveImage(EnginePath("blocker/save003.dat").c_str(), SampleImage()));
  EXPECT_FALSE(save::WriteSaveImage("", SampleImage()));
  EXPECT_EQ(Get("save003.dat"), before);
}

// A writer killed at any moment leaves either the old save or the new one, always whole.
TEST_F(SaveImageFiles, KilledWriterLeavesAReadableSave) {
  const std::string path = EnginePath("save005.dat");
  save::SaveImage image = SampleImage();
  std::mt19937 random(12345);
  // Random bytes hardly compress, so each write is long enough for a kill to land in the middle of
  // it.
  for (std::size_t i = 0; i < 200000; ++i) image.body.push_back(static_cast<std::uint8_t>(random()));
  // A whole save exists before the first kill, so a missing file is a failure in every round.
  ASSERT_TRUE(save::WriteSaveImage(path.c_str(), image));
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop and so never returns into the test framework; only the
    // parent's kill, at most 30 milliseconds later, ends it.
    if (child == 0) {
      save::SaveImage next = image;
      for (int n = 0;; ++n) {
        // Successive saves differ in the state alone. The body stays the same, so the parent can
        // compare it whichever save survived.
        next.scriptState.assign(1, static_cast<std::uint8_t>(n));
        save::WriteSaveImage(path.c_str(), next);
      }
    }
    ::usleep(static_cast<useconds_t>(random() % 30000));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure that it has stopped writing before the file is read.
    int status = 0;
    ::waitpid(child, &status, 0);
    save::SaveImage read;
    std::string why;
    ASSERT_EQ(save::ReadSaveImage(path.c_str(), read, &why), save::SaveReadResult::ok) << why;
    EXPECT_EQ(read.body, image.body);
  }
}

}  // namespace
