/*
 * Pins down how a kind number and a name become a full path: base folder, subfolder, extension
 * and, for some kinds, a second extension when the first file is missing. Expected paths are
 * assembled from the platform's own program, documents and temporary folders, so they hold
 * wherever the scratch folder lies. The remaining tests cover refused names, unknown kinds, the
 * reuse of returned buffers and a change of program folder. Refusals return an empty string rather
 * than null, and the log is read to confirm the warnings.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "files_fixture.h"

namespace {

class ResourcePath : public FilesFixture {
 protected:
  // Comes without a trailing separator, unlike the program and temporary folders, so User adds one
  // itself.
  std::string Docs() const { return platform::GetDocumentsFolder(); }
  // Must match the folder name that the fixture's SetUp passes to SetResourceFolders.
  std::string User() const { return Docs() + "\\PellumorWorks\\Vostrel\\"; }
};

TEST_F(ResourcePath, EveryKindBuildsItsFolderNameAndExtension) {
  const std::string p = EngineFolder();
  const std::string u = User();
  const std::string t = platform::GetTempFolder();
  struct Case {
    resource_kind kind;
    std::string path;
  };
  // One name for every kind with a name argument; the numbered kinds take 7.
  const Case cases[] = {
      {0, p + "n"},
      {3, p + "movie\\n.avi"},
      {4, p + "doc\\n"},
      {5, u + "n"},
      {9, u + "edit\\n"},
      {10, p + "data\\n.dat"},
      {11, p + "sprite\\n.spr"},
      {12, p + "script\\n.scb"},
      {13, p + "script\\n.lua"},
      {14, p + "sound\\n.wav"},  // no .ogg anywhere: the fallback kind's path
      {15, p + "sound\\n.wav"},
      {16, p + "voice\\n.wav"},
      {17, p + "voice\\n.wav"},
      {18, p + "shader\\n.fx"},
      {19, p + "shader\\n.fx"},
      {20, p + "articulated\\n.bpj"},
      {21, p + "articulated\\n.bpj"},
      {22, p + "bmp\\n.jpg"},
      {23, p + "bmp\\n.jpg"},
      {24, p + "bmp\\effect\\n.png"},
      {25, p + "mesh\\n.x"},
      {26, p + "mesh\\map\\n.x"},
      {27, p + "mesh\\map\\nway.x"},
      {28, p + "mesh\\map\\nplane.x"},
      {29, p + "mesh\\obj\\n.x"},
      {30, p + "mesh\\enemy\\n.x"},
      {31, p + "mesh\\effect\\n.x"},
      {32, p + "mesh\\bmd\\n.bmd"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetResourcePath(c.kind, "n"), c.path) << "kind " << c.kind;
  // Numbers are padded with zeros to a width set by the kind: 3 becomes "03" for kind 1, while 7
  // becomes "007" for kind 6.
  EXPECT_EQ(GetResourcePath(1, 3), p + "game03.pak");
  EXPECT_EQ(GetResourcePath(2, 7), p + "music\\bgm07a.wav");
  EXPECT_EQ(GetResourcePath(6, 7), u + "save\\save007.dat");
  // The two separators in a row are part of the expected text, since the comparison is exact.
  EXPECT_EQ(GetResourcePath(7, 12), Docs() + "\\\\save\\save012.dat");
  EXPECT_EQ(GetResourcePath(8, "Vostrel\\map", "m01"), t + "Vostrel\\map\\m01.tmp");
  // An empty name gives the bare folder with its closing separator.
  EXPECT_EQ(GetResourcePath(5, ""), u);
  EXPECT_EQ(GetResourcePath(10, "btRace"), p + "data\\btRace.dat");
  EXPECT_EQ(GetResourcePath(13, "sub\\start"), p + "script\\sub\\start.lua");
}

TEST_F(ResourcePath, ANameWithAnExtensionKeepsIt) {
  EXPECT_EQ(GetResourcePath(10, "table.bin"), EngineFolder() + "data\\table.bin");
  EXPECT_EQ(GetResourcePath(22, "title.jpg"), EngineFolder() + "bmp\\title.jpg");
  // The extension is looked for in the last component only, and a "\" trail byte
  // (0x95 0x5C) does not start a new component.
  EXPECT_EQ(GetResourcePath(10, "x.y\x95\x5cz"), EngineFolder() + "data\\x.y\x95\x5cz");
  // The dot belongs to the folder "v1.0"; the last component "list" has none, so ".dat" is added.
  EXPECT_EQ(GetResourcePath(10, "v1.0\\list"), EngineFolder() + "data\\v1.0\\list.dat");
}

TEST_F(ResourcePath, FallbackKindIsUsedOnlyWhenTheFirstFileIsMissing) {
  Put("bmp/title.png", "png");
  Put("Sound/SE001.OGG", "ogg");  // found in any letter case
  EXPECT_EQ(GetResourcePath(22, "title"), EngineFolder() + "bmp\\title.png");
  EXPECT_EQ(GetResourcePath(22, "other"), EngineFolder() + "bmp\\other.jpg");
  // The file on disk is Sound/SE001.OGG, yet the result keeps the kind's folder spelling and the
  // caller's name.
  EXPECT_EQ(GetResourcePath(14, "se001"), EngineFolder() + "sound\\se001.ogg");
  EXPECT_EQ(GetResourcePath(14, "se002"), EngineFolder() + "sound\\se002.wav");

  // A file in a mounted archive counts as existing.
  std::vector<ArchiveSourceEntry> tree = {Folder("voice", {File("v01.ogg", "ogg")})};
  std::string error;
  ASSERT_TRUE(WriteArchiveFile(Game() + "/data.pak", tree, 6, &error)) << error;
  // Kind 0 adds no extension and lets the wildcard through, so the pattern covers the data.pak
  // written just above.
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  // No voice folder exists on disk, so ".ogg" can only be chosen because the archive holds v01;
  // v02 is in neither place and falls back to ".wav".
  EXPECT_EQ(GetResourcePath(16, "v01"), EngineFolder() + "voice\\v01.ogg");
  EXPECT_EQ(GetResourcePath(16, "v02"), EngineFolder() + "voice\\v02.wav");
}

TEST_F(ResourcePath, NamesThatLeaveTheirFolderAreRefusedWithALogLine) {
  // "a\..\..\b" goes down one level and up two, ending one above the start. "c:rel" has no
  // separator after the drive but is refused as well.
  const char* refused[] = {"..\\..\\etc\\passwd", "a\\..\\..\\b", "../up", "\\abs", "/abs", "C:\\x", "c:rel"};
  for (const char* name : refused) {
    EXPECT_STREQ(GetResourcePath(0, name), "") << name;
    EXPECT_FALSE(IsSafeResourceName(name)) << name;
  }
  // Inside a kind's folder a leading separator only doubles one: the name stays there.
  EXPECT_EQ(GetResourcePath(10, "\\x"), EngineFolder() + "data\\\\x.dat");
  // From the data folder this would land in the program folder, which is still outside the kind's
  // own folder, so it is refused.
  EXPECT_STREQ(GetResourcePath(10, "..\\x"), "");
  EXPECT_NE(LogText().find("Warning: name leaves its folder \"..\\..\\etc\\passwd\""), std::string::npos) << LogText();
  // Subfolders, wildcards and dots inside names stay allowed.
  for (const char* name : {"sub\\file", "*.pak", "a..b", ".hidden", "x/y"}) EXPECT_TRUE(IsSafeResourceName(name)) << name;
  // Kind 8's two names are checked together: an empty folder would make the name absolute.
  EXPECT_STREQ(GetResourcePath(8, "", "x"), "");
  // An empty path is never found.
  EXPECT_FALSE(LocateFile(GetResourcePath(10, "..\\x"), nullptr, nullptr));
}

TEST_F(ResourcePath, UnknownKindsAndOverlongPathsGiveAnEmptyPath) {
  EXPECT_STREQ(GetResourcePath(10, "x"), (EngineFolder() + "data\\x.dat").c_str());
  // The table of kinds runs from 0 to 32, so 33 and -1 lie just outside either end.
  EXPECT_STREQ(GetResourcePath(33, "x"), "");
  EXPECT_STREQ(GetResourcePath(-1, "x"), "");
  EXPECT_NE(LogText().find("Warning: File not found. \""), std::string::npos);
  // A path that is too long is dropped whole, not cut to fit.
  EXPECT_STREQ(GetResourcePath(10, std::string(600, 'a').c_str()), "");
  char buffer[kResourcePathSize] = "caller's text";
  // With a caller's buffer an unknown kind returns that buffer with its text untouched, whereas
  // GetResourcePath returns an empty string.
  EXPECT_EQ(GetResourcePathTo(buffer, 40, "x"), buffer);
  EXPECT_STREQ(buffer, "caller's text");
  EXPECT_STREQ(GetResourcePathTo(buffer, 12, "start"), (EngineFolder() + "script\\start.scb").c_str());
}

// The returned pointer stays valid for three further calls on the same thread; the fourth
// overwrites it. Code that needs a path for longer must copy it.
TEST_F(ResourcePath, FourBuffersPerThreadAreUsedInTurn) {
  const char* first = GetResourcePath(10, "a");
  const char* second = GetResourcePath(10, "b");
  GetResourcePath(10, "c");
  GetResourcePath(10, "d");
  EXPECT_STREQ(second, (EngineFolder() + "data\\b.dat").c_str());  // still valid after three more
  const char* fifth = GetResourcePath(10, "e");
  // Compares the pointers themselves: the fifth call hands out the first buffer again, so "a" is
  // gone and the text there is now the path for "e".
  EXPECT_EQ(fifth, first);
  EXPECT_STREQ(first, (EngineFolder() + "data\\e.dat").c_str());
}

TEST_F(ResourcePath, ProgramFolderFollowsTheDataFolder) {
  const std::string other = folder_.File("other");
  std::filesystem::create_directories(other + "/data");
  ScratchFolder::Write(other + "/data/t.dat", "t");
  ASSERT_TRUE(platform::SetProgramFolder(other));
  const std::string path = GetResourcePath(10, "t");
  // Only the last 17 characters, the length of "\other\data\t.dat", are compared, because what
  // precedes them depends on the scratch folder.
  EXPECT_EQ(path.substr(path.size() - 17), "\\other\\data\\t.dat");
  EXPECT_TRUE(LocateFile("data\\t.dat", nullptr, nullptr));
  // A folder that does not exist is turned down with false.
  EXPECT_FALSE(platform::SetProgramFolder(folder_.File("missing")));
}

}  // namespace
