/*
 * Exercises archive reading at two levels: an ArchiveSystem opened directly on archives held in
 * memory, and .pak files in the program folder mounted through the engine's file functions.
 * Archives are built from small trees of files and folders; the damage tests take a good one apart
 * with ArchiveParts, change a field and join it again, so that the rest stays well formed. Opened
 * archives still have to be merged into one tree, so the tests wait for that before they look up
 * entries. Refusals are checked through return values, the last error and the log.
 */
#include <gtest/gtest.h>

#include <random>

#include "archive_bytes.h"
#include "core/files/archive_system.h"
#include "core/files/file_access.h"
#include "files_fixture.h"

namespace {

class Archive : public FilesFixture {
 protected:
  // Opens archives from memory in order, merging before each call returns.
  bool OpenAll(ArchiveSystem& system, const std::vector<std::string>& archives) {
    bool ok = true;
    // OpenSource stands to the left of &&, so the remaining archives are still opened after one is
    // refused.
    for (std::size_t i = 0; i < archives.size(); ++i)
      ok = system.OpenSource(std::make_unique<MemoryArchiveSource>(archives[i]), "a" + std::to_string(i) + ".pak",
                             true) && ok;
    system.WaitUntilReady();
    return ok;
  }
  // Reads in two steps: a call without a buffer asks for the full size, then a second one fetches
  // at most limit bytes into a string of exactly that length. A name that is not found gives
  // "<missing>", and an entry that is found but cannot be read gives "<failed>".
  static std::string ReadAll(ArchiveSystem& system, const std::string& path, DWORD limit = 0xFFFFFFFF) {
    DWORD size = 0;
    if (!system.Read(path, nullptr, 0, &size)) return "<missing>";
    std::string out(std::min(size, limit), '\0');
    if (!system.Read(path, out.data(), limit, &size)) return "<failed>";
    EXPECT_EQ(size, out.size());
    return out;
  }
};

// The fixed seed gives the same bytes on every run. Such noise hardly compresses, which covers the
// opposite case to Text().
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Each line carries its own offset, so the text compresses well and yet a block read back at the
// wrong place would differ. The loop may overshoot, and the resize cuts the last line to reach
// exactly n bytes.
std::string Text(std::size_t n) {
  std::string s;
  while (s.size() < n) s += "line " + std::to_string(s.size()) + " of the demo's table\n";
  s.resize(n);
  return s;
}

TEST_F(Archive, PackedTreeReadsBackByteExact) {
  const std::string big = Text(300000), noise = RandomBytes(100000, 1);
  const std::string table = "\x95\x5c.txt";  // a name whose trail byte is "\"
  const std::vector<ArchiveSourceEntry> tree = {
      Folder("bmp", {File("title.png", noise), Folder("effect", {File("fire.png", "f")})}),
      Folder("data", {File("btRace.dat", big), File("empty.dat", ""), File(table, "kanji")}),
      Folder("emptyfolder", {}),
      File("readme.txt", "hello"),
  };
  ArchiveSystem system;
  ASSERT_TRUE(OpenAll(system, {ArchiveBytes(tree)}));
  EXPECT_EQ(ReadAll(system, "bmp\\title.png"), noise);
  EXPECT_EQ(ReadAll(system, "bmp\\effect\\fire.png"), "f");
  EXPECT_EQ(ReadAll(system, "data\\btRace.dat"), big);
  EXPECT_EQ(ReadAll(system, "data\\empty.dat"), "");
  EXPECT_EQ(ReadAll(system, "data\\" + table), "kanji");
  EXPECT_EQ(ReadAll(system, "readme.txt"), "hello");
  EXPECT_EQ(ReadAll(system, "data\\btRace.dat", 1000), big.substr(0, 1000));  // the first bytes
  EXPECT_EQ(ReadAll(system, "data\\btRace.dat", 0), "");

  FileInfo info;
  // Lookup ignores letter case, and the result holds just the last component, in lower case, not
  // the path asked for. The time of 100 checked below is what File() sets when none is given.
  ASSERT_TRUE(system.Find(&info, "DATA\\BTRACE.DAT"));
  EXPECT_EQ(info.path, "btrace.dat");
  EXPECT_EQ(info.name, "btrace.dat");
  EXPECT_EQ(info.size, big.size());
  EXPECT_EQ(info.lastWriteTime.dwLowDateTime, 100u);
  ASSERT_NE(info.entry, nullptr);
  ASSERT_NE(info.directory, nullptr);
  EXPECT_TRUE(system.Find(&info, "emptyfolder"));
  EXPECT_TRUE(info.attributes & FILE_ATTRIBUTE_DIRECTORY);
  // A null info turns Find into a plain test for existence. A trailing separator, as in the next
  // check, asks for an entry with an empty name and so finds nothing.
  EXPECT_FALSE(system.Find(nullptr, "emptyfolder\\x"));
  EXPECT_FALSE(system.Find(nullptr, "data\\"));
  EXPECT_FALSE(system.Find(nullptr, "data\\missing.dat"));
  EXPECT_EQ(system.last_error(), ERROR_FILE_NOT_FOUND);
  // The size query succeeds for a folder, so the failure comes from the second read; hence
  // "<failed>" and not "<missing>".
  EXPECT_EQ(ReadAll(system, "bmp"), "<failed>");  // a folder has no data
}

TEST_F(Archive, WildcardsMatchTheLastComponent) {
  ArchiveSystem system;
  ASSERT_TRUE(OpenAll(system, {ArchiveBytes({Folder("data", {File("t.dat", "t")}), Folder("music", {File("bgm1", "1")})})}));
  FileInfo info;
  // As in Windows file searches, "*.*" and "bgm1.*" also match a name that has no dot.
  struct Case {
    const char* pattern;
    const char* found;  // null: no match
  } cases[] = {
      {"data\\*.dat", "t.dat"}, {"data\\?.DAT", "t.dat"}, {"music\\*.*", "bgm1"}, {"music\\bgm1.*", "bgm1"},
      {"music\\bgm?", "bgm1"},  {"music\\*.ogg", nullptr}, {"data\\*.x", nullptr},
  };
  for (const Case& c : cases) {
    const bool found = system.Find(&info, c.pattern);
    EXPECT_EQ(found, c.found != nullptr) << c.pattern;
    // The test for c.found keeps an unexpected match from comparing a string with a null pointer.
    if (found && c.found) { EXPECT_EQ(info.path, c.found) << c.pattern; }
  }
}

TEST_F(Archive, PathsFoldCaseAndSplitByCharacterNotByByte) {
  // Second bytes of double-byte characters that look like "A", "a" or "\" are neither folded
  // nor separators: "\x83\x41" and "\x83\x61" are two characters, "\x95\x5c" one.
  ArchiveSystem system;
  ASSERT_TRUE(OpenAll(system, {ArchiveBytes({Folder("\x95\x5c", {File("x.dat", "in the folder")}),
                                             File("\x83\x41.dat", "large"), File("\x83\x61.dat", "small")})}));
  // Folding the trail byte 0x41 to 0x61 would turn the "large" name into the "small" one. The two
  // "<missing>" cases show that a file is found only in its own folder: neither a root file below
  // the folder, nor the folder's file at the root.
  struct Case {
    std::string path;
    const char* content;
  } cases[] = {
      {"\x83\x41.dat", "large"},         {"\x83\x41.DAT", "large"},
      {"\x83\x61.Dat", "small"},         {"\x95\x5c\\X.DAT", "in the folder"},
      {"\x95\x5c/x.dat", "in the folder"}, {"\x95\x5c\\\x83\x41.dat", "<missing>"},
      {"x.dat", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(system, c.path), c.content) << c.path;
}

TEST_F(Archive, TheNewerRecordWinsWhicheverArchiveCameFirst) {
  const std::string old = ArchiveBytes({Folder("bmp", {File("title.png", "old", 100), File("a.png", "a")})});
  // The folder and title differ from the old archive's in letter case alone, so they have to meet
  // in the same entries. There the time of 200 beats 100.
  const std::string fresh = ArchiveBytes({Folder("BMP", {File("Title.png", "new", 200), File("b.png", "b")})});
  const std::string same = ArchiveBytes({Folder("bmp", {File("title.png", "same", 100)})});
  struct Case {
    std::vector<std::string> archives;
    const char* title;
  } cases[] = {
      {{old, fresh}, "new"},
      {{fresh, old}, "new"},
      {{old, same}, "old"},  // equal times keep the archive mounted first
      {{same, old}, "same"},
  };
  for (const Case& c : cases) {
    ArchiveSystem system;
    ASSERT_TRUE(OpenAll(system, c.archives));
    EXPECT_EQ(ReadAll(system, "bmp\\title.png"), c.title);
  }
  // a.png is only in the first archive and b.png only in the second, so finding both shows that a
  // folder is merged and not replaced.
  ArchiveSystem system;
  ASSERT_TRUE(OpenAll(system, {old, fresh}));
  EXPECT_EQ(ReadAll(system, "bmp\\a.png"), "a");  // both folders' contents are there
  EXPECT_EQ(ReadAll(system, "bmp\\b.png"), "b");
}

// Eight archives hold the same 200 names with equal times, and each file contains its archive's
// number. Archive 0 was opened first, so "0" has to win whatever order the merging work finishes
// in.
TEST_F(Archive, EqualTimesResolveInMountOrderWhateverTheThreadsDo) {
  std::vector<std::string> archives;
  for (int i = 0; i < 8; ++i) {
    std::vector<ArchiveSourceEntry> tree;
    for (int k = 0; k < 200; ++k) tree.push_back(File("f" + std::to_string(k), std::to_string(i)));
    archives.push_back(ArchiveBytes(tree));
  }
  // Several rounds, because an order that depends on thread timing need not show itself in a
  // single one.
  for (int round = 0; round < 3; ++round) {
    ArchiveSystem system;
    ASSERT_TRUE(OpenAll(system, archives));
    EXPECT_TRUE(system.Ready());
    EXPECT_EQ(ReadAll(system, "f199"), "0");
  }
}

TEST_F(Archive, LookupsFollowTheTreeThroughMergesAndRemounts) {
  // A newer file in the place of a folder takes the folder's contents away; many entries in
  // many folders are all found by any case and separator, and double-byte names too.
  std::vector<ArchiveSourceEntry> many;
  for (int d = 0; d < 10; ++d) {
    std::vector<ArchiveSourceEntry> files;
    // The content names the entry: file 42 in folder 3 holds "342", so a lookup that lands in the
    // wrong folder is noticed.
    for (int i = 0; i < 100; ++i) files.push_back(File("E" + std::to_string(i) + ".dat", std::to_string(d * 100 + i)));
    many.push_back(Folder("F" + std::to_string(d), files));
  }
  const std::string first =
      ArchiveBytes({Folder("x", {File("y", "inside")}), File("k", "kept"), File("\x83\x41\x95\x5c", "kanji")});
  const std::string newer = ArchiveBytes({File("X", "file", 200)});
  ArchiveSystem system;
  ASSERT_TRUE(OpenAll(system, {first, newer, ArchiveBytes(many)}));
  // Besides the good paths, these cover a child of the replaced folder, a name that differs in a
  // trail byte, a doubled separator, which makes an empty component, and f10, one past the last
  // folder.
  struct Case {
    std::string path;
    const char* content;
  } cases[] = {
      {"x", "file"},          {"x\\y", "<missing>"},         {"k", "kept"},
      {"\x83\x41\x95\x5c", "kanji"}, {"\x83\x61\x95\x5c", "<missing>"}, {"f3\\e42.dat", "342"},
      {"F9/E99.DAT", "999"},  {"f0\\e0.dat", "0"},           {"f0\\\\e0.dat", "<missing>"},
      {"f0\\", "<missing>"},  {"f10\\e0.dat", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(system, c.path), c.content) << c.path;
  FileInfo info;
  ASSERT_TRUE(system.Find(&info, "F3/E42.DAT"));
  EXPECT_EQ(info.path, "e42.dat");
  EXPECT_EQ(info.name, "e42.dat");
  // For a folder, info.directory is the directory that contains it, not the folder itself; that is
  // why the count below is that of the root.
  ASSERT_TRUE(system.Find(&info, "f3"));
  EXPECT_TRUE(info.attributes & FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_NE(info.directory, nullptr);
  EXPECT_EQ(info.directory->entries.size(), 13u);  // the root: x, k, the kanji and ten folders

  // After an unmount only what is mounted again is found.
  system.Unmount();
  // The same system is used again, so any lookup data that outlived the unmount would still find
  // the old names.
  ASSERT_TRUE(OpenAll(system, {ArchiveBytes({File("new", "n")})}));
  for (const char* gone : {"k", "x", "f3\\e42.dat"}) EXPECT_EQ(ReadAll(system, gone), "<missing>") << gone;
  EXPECT_EQ(ReadAll(system, "NEW"), "n");
}

TEST_F(Archive, DamagedArchivesAreRefusedWithALogLine) {
  const std::string good = ArchiveBytes({Folder("data", {File("a.dat", Text(5000)), File("b.dat", "b")})});
  // Join() packs the directory again and recomputes its sizes, so a changed field reaches the
  // parser inside an otherwise consistent archive. Records are numbered in pre-order: 0 is the
  // data folder, 1 is a.dat and 2 is b.dat.
  auto patched = [&](auto change) {
    ArchiveParts parts = ArchiveParts::Split(good);
    change(parts);
    return parts.Join();
  };
  // Wraps one file in 300 folders from the inside out, which has to exceed the depth the parser
  // accepts.
  auto deep = [] {
    ArchiveSourceEntry leaf = File("x", "x");
    for (int i = 0; i < 300; ++i) leaf = Folder("d", {leaf});
    return ArchiveBytes({leaf});
  };
  std::string badMagic = good, version1 = good;
  badMagic[0] = 'Q';
  version1[10] = 1;
  // The cuts at 10, 30 and 50 bytes end inside the header, the index header and the packed
  // directory in turn, while dropping the final byte hits the entry data. A root count of 2 with a
  // single root entry makes the parser look for a record after the last one.
  struct Case {
    const char* what;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"bad magic", badMagic, "not an archive of version 0"},
      {"version 1", version1, "not an archive of version 0"},
      {"truncated header", good.substr(0, 10), "truncated header"},
      {"truncated index header", good.substr(0, 30), "truncated index header"},
      {"truncated directory", good.substr(0, 50), "directory past the end of the file"},
      {"truncated data", good.substr(0, good.size() - 1), "entry data past the end of the archive"},
      {"more root records than written",
       patched([](ArchiveParts& p) { p.index.rootCount = 2; }), "record past the end of the directory"},
      {"entry offset past the end",
       patched([](ArchiveParts& p) {
         ArchiveEntryRecord r = p.Record(2);
         // An offset equal to the size of the data area is the first one past it, so even the few
         // bytes of b.dat no longer fit.
         r.offset = p.data.size();
         p.SetRecord(2, r);
       }),
       "entry data past the end of the archive"},
      {"entry size beyond what its data can hold",
       patched([](ArchiveParts& p) {
         ArchiveEntryRecord r = p.Record(2);
         // The claim of nearly 4 GiB is turned down while opening, before a caller could size a
         // buffer by it.
         r.size = 0xFFFFFFF0u;
         p.SetRecord(2, r);
       }),
       "entry size larger than its data can hold"},
      {"name with a separator",
       patched([](ArchiveParts& p) { p.directory[p.RecordOffset(1) + kArchiveRecordSize] = '\\'; }), "bad entry name"},
      {"folders nested too deep", deep(), "folders nested too deep"},
  };
  for (const Case& c : cases) {
    ArchiveSystem system;
    EXPECT_FALSE(system.OpenSource(std::make_unique<MemoryArchiveSource>(c.bytes), c.what, true)) << c.what;
    // A refused archive must not stay behind half mounted.
    EXPECT_EQ(system.archive_count(), 0u) << c.what;
    EXPECT_NE(LogText().find(std::string("OpenArchive: error: ") + c.log), std::string::npos) << c.what;
    // Some cases share a message, such as bad magic and version 1, so the quoted source name is
    // needed to tie a log line to its case.
    EXPECT_NE(LogText().find(std::string("\"") + c.what + "\""), std::string::npos) << c.what << LogText();
  }
  ArchiveSystem system;
  // Zero bytes count as a valid archive without entries, unlike a header that is cut short.
  EXPECT_TRUE(system.OpenSource(std::make_unique<MemoryArchiveSource>(""), "empty", true));  // no entries
  system.WaitUntilReady();
  EXPECT_FALSE(system.Find(nullptr, "data"));
}

TEST_F(Archive, EntriesThatDoNotInflateToTheirSizeFailToRead) {
  const std::string text = Text(20000);
  const std::string good = ArchiveBytes({File("a.dat", text), File("b.dat", "bb")});
  // Hands the change both the record and the parts, so a case can alter either the stated sizes or
  // the stored data; the record is written back afterwards. Record 0 is a.dat.
  auto withRecord = [&](int n, auto change) {
    ArchiveParts parts = ArchiveParts::Split(good);
    ArchiveEntryRecord r = parts.Record(n);
    change(r, parts);
    parts.SetRecord(n, r);
    return parts.Join();
  };
  // A size that is 10 too small fails a full read, but a read of the first 100 bytes passes
  // because it ends before the mismatch matters. The garbage case overwrites the first 8 bytes of
  // the data area, where the stream of a.dat begins.
  struct Case {
    const char* what;
    std::string bytes;
    DWORD limit;
    bool ok;
  } cases[] = {
      {"intact", good, 0xFFFFFFFF, true},
      {"stated size too large", withRecord(0, [](auto& r, auto&) { r.size += 10; }), 0xFFFFFFFF, false},
      {"stated size too small", withRecord(0, [](auto& r, auto&) { r.size -= 10; }), 0xFFFFFFFF, false},
      {"stated size too small, first bytes only", withRecord(0, [](auto& r, auto&) { r.size -= 10; }), 100, true},
      {"stream cut short", withRecord(0, [](auto& r, auto&) { r.packedSize /= 2; }), 0xFFFFFFFF, false},
      {"garbage stream",
       withRecord(0, [](auto& r, ArchiveParts& p) { std::fill_n(p.data.begin(), 8, '\xff'); }), 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    ArchiveSystem system;
    // These archives open without complaint: a wrong size or a bad stream comes to light only when
    // the entry is read.
    ASSERT_TRUE(OpenAll(system, {c.bytes})) << c.what;
    // The limit passed to Read does not bound this buffer, so it has to hold the largest stated
    // size: 20000 + 10 fits into 20000 + 16.
    std::vector<char> out(text.size() + 16);
    DWORD size = 0;
    EXPECT_EQ(system.Read("a.dat", out.data(), c.limit, &size), c.ok) << c.what;
    if (c.ok) { EXPECT_EQ(std::string(out.data(), size), text.substr(0, size)) << c.what; }
    EXPECT_EQ(ReadAll(system, "b.dat"), "bb") << c.what;  // the other entry is unharmed
  }
  EXPECT_NE(LogText().find("ReadArchiveEntry: error: entry data does not inflate to its size \"a.dat\""),
            std::string::npos);
}

// The archives of the program folder, through the engine's file functions.
class MountedArchives : public FilesFixture {
 protected:
  void Pak(const std::string& name, const std::vector<ArchiveSourceEntry>& tree) {
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(Game() + "/" + name, tree, 6, &error)) << error;
  }
  static std::string Load(const std::string& path) {
    FileBuffer buffer = LoadFileBuffer(path.c_str());
    return buffer ? std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()) : "<null>";
  }
};

TEST_F(MountedArchives, AFailingArchiveStopsTheOnesAfterIt) {
  Pak("a.pak", {File("a.txt", "a")});
  Pak("c.pak", {File("c.txt", "c")});
  // The length is given because the header contains zero bytes, at which a plain C string would
  // end.
  ScratchFolder::Write(Game() + "/b.pak", std::string("PAK\0\x10\0\0\0\0\0\1\0\0\0\0\0", 16));  // version 1
  EXPECT_FALSE(MountArchives(GetResourcePath(0, "*.pak")));
  EXPECT_EQ(GetArchiveSystem().last_error(), ERROR_BAD_FORMAT);
  // What was opened before the failure stays mounted and still has to be merged, so the wait is
  // needed even though mounting returned false.
  WaitForArchives();
  EXPECT_EQ(Load("a.txt"), "a");
  // c.pak is sound and was written before b.pak, but it comes after it in name order and so is
  // never reached.
  EXPECT_EQ(Load("c.txt"), "<null>");
}

TEST_F(MountedArchives, AnEmptyArchiveMountsAndTheRestFollow) {
  Pak("a.pak", {File("a.txt", "a")});
  // An empty file mounts as an archive without entries, so it does not stop the mounting as a
  // broken header does.
  ScratchFolder::Write(Game() + "/b.pak", "");
  Pak("c.pak", {File("c.txt", "c")});
  EXPECT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  EXPECT_TRUE(ArchivesReady());
  EXPECT_EQ(Load("a.txt"), "a");
  EXPECT_EQ(Load("c.txt"), "c");
}

// A pattern that matches nothing counts as success, and there is no merge to wait for.
TEST_F(MountedArchives, NoArchiveAtAllIsReadyAtOnce) {
  EXPECT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  EXPECT_TRUE(ArchivesReady());
}

TEST_F(MountedArchives, LooseFilesWinAndArchiveFilesAreFoundByAnyPath) {
  Pak("data.pak", {Folder("bmp", {File("title.png", "packed"), File("logo.png", "logo")})});
  // The same path exists in the archive with other content, so the text that comes back tells
  // which copy was used.
  Put("bmp/title.png", "loose");
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  EXPECT_EQ(Load("bmp\\title.png"), "loose");
  EXPECT_EQ(Load("bmp\\logo.png"), "logo");
  EXPECT_EQ(Load(GetResourcePath(22, "logo")), "logo");
  // An absolute path reaches the archive only if the program folder in front is recognised
  // regardless of letter case.
  std::string upper = EngineFolder();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Load(upper + "BMP\\LOGO.PNG"), "logo");  // absolute, any letter case
  FileInfo info;
  bool inArchive = false;
  ASSERT_TRUE(LocateFile("bmp\\logo.png", &info, &inArchive));
  EXPECT_TRUE(inArchive);
  EXPECT_EQ(info.size, 4u);
  DWORD size = 0;
  // The last argument limits the read to 2 of the 4 bytes. The check then looks 4 bytes past the
  // returned size: they have to be zero, not the "go" that follows in the file.
  void* first = LoadWholeFile("bmp\\logo.png", &size, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(first), size + 4), std::string("lo\0\0\0\0", 6));
  // The block belongs to the caller and is released with LocalFree.
  LocalFree(first);
  // Paths outside the program folder never come from an archive.
  EXPECT_EQ(Load(std::string(GetResourcePath(5, "bmp\\logo.png"))), "<null>");
}

}  // namespace
