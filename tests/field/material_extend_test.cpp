// Material extension files: entries, every setting keyword, errors, lookups and paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "field/material_extend.h"
#include "graphics/d3d_texture.h"
#include "graphics/gpu_test_fixture.h"

namespace {

// Parses text from memory and collects the reported messages, so that tests can compare them byte
// for byte.
class Reader : public CXFileExtend {
 public:
  bool Run(const std::string& text) { return ParseBytes(text.data(), text.size()); }
  void ErrorOutput(const char* message) override { errors.emplace_back(message); }
  // The message after the "file(...): line(n): " prefix.
  std::string Message(size_t i = 0) const {
    // The search starts at "line(" because "file(*): " before it also contains "): ". The 3 skips
    // those three characters.
    const std::string& e = errors.at(i);
    return e.substr(e.find("): ", e.find("line(")) + 3);
  }
  std::vector<std::string> errors;
};

TEST(MaterialExtend, AnEntryWithoutSettingsHasTheDefaults) {
  Reader r;
  ASSERT_TRUE(r.Run("@material wall"));
  ASSERT_EQ(r.entries.size(), 1u);
  const SXFileMaterialExtend& e = r.entries[0];
  EXPECT_EQ(e.kind, kExtendMaterial);
  EXPECT_EQ(e.name, "wall");
  EXPECT_EQ(e.drawGroup, 1);
  EXPECT_EQ(e.layer, 0);
  EXPECT_EQ(e.flags, 0x3001u);
  EXPECT_EQ(e.zEnable, 0x7FFFFFFF);
  EXPECT_EQ(e.bumpLevel, 255);
  EXPECT_FLOAT_EQ(e.minAlpha, 0.4f);
  EXPECT_FLOAT_EQ(e.water1, 0.06f);
  EXPECT_TRUE(r.errors.empty());
}

TEST(MaterialExtend, Settings) {
  struct Case {
    const char* settings;
    // Flags are compared whole and start from 0x3001. "@clip" gives 0x3004 and "@poket @trans"
    // gives 0x300A, so a class keyword drops the starting bit 0x1, while 2 and 8 stay side by
    // side. "@caster 0 @receiver 0" together clear 0x3000.
    void (*check)(const SXFileMaterialExtend&);
  } cases[] = {
      {"@blend add", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.drawGroup, 13); }},
      {"@BLEND ALPHA2", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.drawGroup, 10); }},
      {"@layer 15", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.layer, 15); }},
      {"@zenable usew @zwrite only @cull ccw_cw",
       [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.zEnable, 2);
         EXPECT_EQ(e.zWrite, 2);
         EXPECT_EQ(e.cullMode, 13);
       }},
      {"@zenable FALSE @cull None", [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.zEnable, 0);
         EXPECT_EQ(e.cullMode, 1);
       }},
      // Class bits only add: "@trans" after "@poket" keeps both.
      {"@poket @trans", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.flags, 0x300Au); }},
      {"@clip", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.flags, 0x3004u); }},
      {"@trans 0.5 51 9", [](const SXFileMaterialExtend& e) {
         // The minimum alpha comes from the second number on a scale of 255: 51 / 255 = 0.2. With
         // only "0.5" given, as in the next case, it keeps its default 0.4.
         EXPECT_EQ(e.flags, 0x3008u);
         EXPECT_FLOAT_EQ(e.minAlpha, 0.2f);
       }},
      {"@trans 0.5", [](const SXFileMaterialExtend& e) { EXPECT_FLOAT_EQ(e.minAlpha, 0.4f); }},
      {"@water", [](const SXFileMaterialExtend& e) {
         // The bare keyword adds 0x10 and 0x4000000 to 0x3001 and keeps both default values. With
         // "0.1 0" below, the second value is 0 and 0x4000000 stays out.
         EXPECT_EQ(e.flags, 0x4003011u);
         EXPECT_FLOAT_EQ(e.water1, 0.06f);
         EXPECT_FLOAT_EQ(e.water2, 0.02f);
       }},
      {"@water 0.1 0", [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.flags, 0x3011u);
         EXPECT_FLOAT_EQ(e.water1, 0.1f);
         EXPECT_EQ(e.water2, 0.0f);
       }},
      {"@reflect @reflect_caster 1", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.flags, 0x3221u); }},
      {"@reflect_caster 0", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.flags, 0x3401u); }},
      {"@bumpmap bump.png 128", [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.flags, 0x3081u);
         EXPECT_EQ(e.bumpMapName, "bump.png");
         EXPECT_EQ(e.bumpLevel, 128);
       }},
      {"@bump b.png", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.bumpLevel, 255); }},
      {"@normalmap n.png 0.5", [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.flags, 0x3101u);
         EXPECT_EQ(e.normalMapName, "n.png");
         EXPECT_FLOAT_EQ(e.normalMapValue, 0.5f);
       }},
      {"@multi detail.png 4 2", [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.flags, 0x3041u);
         EXPECT_EQ(e.multiName, "detail.png");
         EXPECT_EQ(e.multiU, 4.0f);
         EXPECT_EQ(e.multiV, 2.0f);
       }},
      {"@scroll 2 0.1 0.2 0.3", [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.scrollMode, 2);
         EXPECT_FLOAT_EQ(e.scroll[2], 0.3f);
       }},
      // Followed at once by the next keyword: only the mode.
      {"@scroll 1 @reflect", [](const SXFileMaterialExtend& e) {
         EXPECT_EQ(e.scrollMode, 1);
         EXPECT_EQ(e.scroll[0], 0.0f);
         // 0x20 is the bit "@reflect" adds, so reading the scroll values did not swallow the next
         // keyword.
         EXPECT_EQ(e.flags, 0x3021u);
       }},
      {"@anime 3 0.25", [](const SXFileMaterialExtend& e) {
         // The parse makes room for three frames but loads no texture, so the first pointer is
         // still null.
         EXPECT_EQ(e.animeFrames.size(), 3u);
         EXPECT_EQ(e.animeFrames[0].get(), nullptr);
         EXPECT_FLOAT_EQ(e.animeInterval, 0.25f);
       }},
      {"@caster 0 @receiver 0", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.flags, 0x1u); }},
      {"@zbias 20", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.zBias, 16.0f); }},
      {"@zbias -3", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.zBias, 0.0f); }},
      {"@trace 1 0 1", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.flags, 0xA3001u); }},
      {"@effect_only @normal_light @fog_disable @light_disable",
       [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.flags, 0x11F001u); }},
      // A keyword given twice: the second wins.
      {"@layer 3 @layer 4", [](const SXFileMaterialExtend& e) { EXPECT_EQ(e.layer, 4); }},
  };
  for (const Case& c : cases) {
    Reader r;
    // The parse succeeds even where "@zbias" is out of range: 20 becomes 16 and -3 becomes 0. A
    // "@layer" of 16 ends the parse instead, as the next test shows.
    EXPECT_TRUE(r.Run(std::string("@texture t.png ") + c.settings)) << c.settings;
    ASSERT_EQ(r.entries.size(), 1u) << c.settings;
    SCOPED_TRACE(c.settings);
    c.check(r.entries[0]);
    EXPECT_TRUE(r.errors.empty());
  }
}

// "@texture" without a name still leaves one entry, while "@blend add" with no entry to apply to
// leaves none. Each text stops at its first error with a single message.
TEST(MaterialExtend, ErrorsStopTheParseAndKeepWhatWasRead) {
  struct Case {
    const char* text;
    size_t entries;
    // The message ends with the offending word. Where that word begins with a digit, the literal
    // is split or the digit is written as \x33, because a hex escape takes in every hex digit that
    // follows: "\x42" and "16" joined would be one escape.
    const char* message;  // CP932
  } cases[] = {
      {"@blend add", 0, "\x8A\x67\x92\xA3\x83\x66\x81\x5B\x83\x5E\x82\xCC\x8B\x4C\x8F\x71\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42@blend"},
      {"@texture", 1, "\x96\xBC\x91\x4F\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
      {"@material a @layer 16", 1, "\x83\x8C\x83\x43\x83\x84\x81\x5B\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42" "16"},
      {"@material a @layer -1", 1, "\x83\x8C\x83\x43\x83\x84\x81\x5B\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42-1"},
      // A missing argument reads "null"; a field keyword is not a setting.
      {"@material a @blend", 1, "\x83\x75\x83\x8C\x83\x93\x83\x68\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42null"},
      {"@material a @fog 1 2 3 4 5", 1, "\x8A\x67\x92\xA3\x83\x66\x81\x5B\x83\x5E\x82\xCC\x8B\x4C\x8F\x71\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42@fog"},
      {"@material a @blend shiny", 1, "\x83\x75\x83\x8C\x83\x93\x83\x68\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42shiny"},
      {"@material a @trans x", 1, "\x83\x67\x83\x89\x83\x93\x83\x58\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42x"},
      {"@material a @trace 1 1", 1, "\x83\x67\x83\x8C\x81\x5B\x83\x58\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42null"},
      {"@material a @anime -2 0.1", 1, "\x83\x41\x83\x6A\x83\x81\x81\x5B\x83\x56\x83\x87\x83\x93\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42-2"},
      {"@material a @anime 2", 1, "\x83\x41\x83\x6A\x83\x81\x81\x5B\x83\x56\x83\x87\x83\x93\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42null"},
      {"@material a @anime 100000000 1", 1, "\x83\x41\x83\x6A\x83\x81\x81\x5B\x83\x56\x83\x87\x83\x93\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42" "100000000"},
      {"@material a @bump @layer 1", 1, "\x83\x6F\x83\x93\x83\x76\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42@layer"},
      {"@material a @scroll 3", 1, "\x83\x58\x83\x4E\x83\x8D\x81\x5B\x83\x8B\x82\xCC\x8E\x77\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xDC\x82\xB7\x81\x42\x33"},
  };
  for (const Case& c : cases) {
    Reader r;
    EXPECT_FALSE(r.Run(c.text)) << c.text;
    EXPECT_EQ(r.entries.size(), c.entries) << c.text;
    ASSERT_EQ(r.errors.size(), 1u) << c.text;
    EXPECT_EQ(r.Message(), c.message) << c.text;
    // rfind with position 0 can match only at the start, which makes this a prefix test. Text
    // parsed from memory shows * as its file name.
    EXPECT_EQ(r.errors[0].rfind("CXFileExtend: error: file(*): line(1): ", 0), 0u);
  }
  // Settings read before the error stay.
  Reader r;
  EXPECT_FALSE(r.Run("@texture a.png @layer 3\n@material b @blend add\n@zbias oops"));
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].layer, 3);
  EXPECT_EQ(r.entries[1].drawGroup, 13);
  EXPECT_NE(r.errors.at(0).find("line(3)"), std::string::npos);
}

// The layer number tells which entry a lookup returned. Both stone materials match "STONE", and
// layer 1 shows that the first one wins.
TEST(MaterialExtend, LookupsFindTheFirstEntryIgnoringCaseMaterialBeforeTexture) {
  Reader r;
  ASSERT_TRUE(r.Run("@material Stone @layer 1\n@MATERIAL stone @layer 2\n"
                    "@texture rock.png @layer 3\n@texture floor.png @layer 4\n"));
  ASSERT_EQ(r.entries.size(), 4u);
  EXPECT_EQ(r.Find(kExtendMaterial, "STONE")->layer, 1);
  EXPECT_EQ(r.Find(kExtendTexture, "stone"), nullptr);
  // The material name is tried first, so layer 1 beats the matching texture entry with layer 4.
  // When "grass" finds nothing, the texture's file name decides, without its folder and whatever
  // its case.
  EXPECT_EQ(r.FindSubset("stone", "tex\\floor.png")->layer, 1);
  EXPECT_EQ(r.FindSubset("grass", "tex\\Floor.PNG")->layer, 4);
  EXPECT_EQ(r.FindSubset("grass", "tex/rock.png")->layer, 3);
  EXPECT_EQ(r.FindSubset("grass", nullptr), nullptr);
  EXPECT_EQ(r.FindSubset(nullptr, ""), nullptr);

  // Double-byte names: a second byte 0x5C is no folder separator, and a second byte in the
  // letter range is not folded ("\x83\x41" and "\x83\x61" are two different characters).
  Reader k;
  ASSERT_TRUE(k.Run("@texture \x95\x5C.png @layer 5\n@material \x83\x41 @layer 6\n"));
  // A search byte by byte would take 0x5C for a backslash and be left with ".png", which matches
  // no entry.
  ASSERT_NE(k.FindSubset("none", "tex\\\x95\x5C.png"), nullptr);
  EXPECT_EQ(k.FindSubset("none", "tex\\\x95\x5C.png")->layer, 5);
  EXPECT_EQ(k.Find(kExtendMaterial, "\x83\x61"), nullptr);
  EXPECT_EQ(k.Find(kExtendMaterial, "\x83\x41")->layer, 6);
  EXPECT_EQ(MakeSiblingPath("tex\\a.png", "\x95\x5C.png"), "tex\\\x95\x5C.png");
}

TEST(MaterialExtend, PathsAndFiles) {
  EXPECT_EQ(MakeSiblingPath("map\\tex\\a.png", "other\\b.dds"), "map\\tex\\b.dds");
  EXPECT_EQ(MakeSiblingPath("a.png", "b.png"), "b.png");
  // Names from a material file stay in the texture's folder.
  EXPECT_EQ(MakeSiblingPath("map\\tex\\a.png", "..\\..\\save\\b.png"), "map\\tex\\b.png");
  // The cut falls after the last backslash, slash or colon, leaving "d.png". Where no file name
  // remains, as with ".." or "x\", the result is empty and not the bare folder.
  EXPECT_EQ(MakeSiblingPath("map\\tex\\a.png", "\\abs/c:d.png"), "map\\tex\\d.png");
  EXPECT_EQ(MakeSiblingPath("map\\tex\\a.png", ".."), "");
  EXPECT_EQ(MakeSiblingPath("map\\tex\\a.png", "x\\"), "");
  char small[8];
  // Eight bytes hold "dir\" (4), "lon" (3) and the terminator, so the name is cut short to fit.
  MakeSiblingPath(small, sizeof small, "dir\\a.png", "long_name.png");
  EXPECT_STREQ(small, "dir\\lon");
  EXPECT_EQ(MaterialBlendNumber("SUB"), 14);
  EXPECT_EQ(MaterialBlendNumber("plus"), -1);

  ScratchFolder folder;
  ScratchFolder::Write(folder.File("ground.txt"), "@material m @layer 2\n@material n @layer 99\n");
  ScratchFolder::Write(folder.File("ground.x"), "xof 0303txt 0032\n");
  // The model's extension is replaced; a failed parse still gives the entries before it.
  CXFileExtend* reader = LoadXFileExtend(folder.File("ground.x").c_str());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->entries.size(), 2u);
  EXPECT_EQ(reader->entries[0].layer, 2);
  EXPECT_EQ(reader->FileName(), folder.File("ground.txt"));
  // Copied whole (the field model keeps a copy while it loads).
  CXFileExtend copy(*reader);
  // The original goes first, so the lookup after it depends on what the copy holds itself.
  delete reader;
  EXPECT_EQ(copy.Find(kExtendMaterial, "m")->layer, 2);
  EXPECT_EQ(LoadXFileExtend(folder.File("nothing.x").c_str()), nullptr);
}

TEST(MaterialExtend, AnimationFramesHoldCountedTextureReferences) {
  auto* texture = new D3DTexture;  // count 1
  ++texture->refCount;             // the frame's reference
  {
    SCommonMaterialExtend a;
    // The frame takes over the reference counted above without adding one: the count is 2 here and
    // 3 after the copy into b. If it added its own, the check would find 4.
    a.animeFrames.emplace_back(texture);
    SCommonMaterialExtend b = a;  // a copy adds a reference
    EXPECT_EQ(texture->refCount, 3);
  }
  // Leaving the block destroys a and b, each giving back one reference: 3 - 2 = 1, the one from
  // new, which Release then returns.
  EXPECT_EQ(texture->refCount, 1);
  texture->Release();
}

class MaterialStencil : public GpuTest {};

TEST_F(MaterialStencil, OnlyDepthFormatsWithAStencilCount) {
  struct Case {
    D3DFORMAT format;
    bool stencil;
  } cases[] = {{D3DFMT_D16, false},  {D3DFMT_D24X8, false}, {D3DFMT_D15S1, true},
               {D3DFMT_D24S8, true}, {D3DFMT_D24X4S4, true}, {D3DFMT_D32, false}};
  // The format sits in the shared g_d3dApp, so it is put back after the loop. A failed EXPECT does
  // not leave the test, so the restoring line is still reached.
  const D3DFORMAT saved = g_d3dApp->presentParams.AutoDepthStencilFormat;
  for (const Case& c : cases) {
    g_d3dApp->presentParams.AutoDepthStencilFormat = c.format;
    EXPECT_EQ(HasStencilBuffer(), c.stencil) << c.format;
  }
  g_d3dApp->presentParams.AutoDepthStencilFormat = saved;
}

}  // namespace
