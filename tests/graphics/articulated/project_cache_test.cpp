/*
 * Exercises how articulated projects are loaded from disk, linked and shared between models. A
 * path is brought to canonical form and then to a cache key; models whose keys match share one
 * project for as long as a model holds it. The fixture writes project, pack and cell map files
 * into a scratch program folder, creates models from them, and the checks read the linked
 * structures, the cache's entry count or the log. Broken input falls into three groups: a bad
 * project yields no model, a bad pack is dropped while its neighbours load, and a bad setting is
 * clamped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "articulated_fixture.h"
#include "graphics/articulated/attribute_kind.h"
#include "graphics/articulated/project_paths.h"
#include "platform/cp932.h"

namespace {

using articulated::CArticulated;

class ProjectCache : public ArticulatedFixture {};

TEST_F(ProjectCache, OneProjectIsSharedWhateverThePathsSpelling) {
  PutDemo();
  // PutDemo fills the articulated folder; this copies the same files below the sprite folder,
  // where relative paths start. The two copies have equal content but different cache keys.
  for (const char* file : {"demo.sspj", "demo.ssae", "demo.ssce", "demo.png"})
    Put(std::string("sprite/fig/") + file, ScratchFolder::Read(Game() + "/articulated/" + file));
  // Mixes upper case, a "." step and an "x\.." detour. Canonical form drops the steps and the
  // case, so SPRITE\Fig\.\x\..\Demo.SSPJ ends up as the key fig\demo.sspj.
  const std::string absolute = EngineFolder() + "SPRITE\\Fig\\.\\x\\..\\Demo.SSPJ";
  auto a = CArticulated::Create("fig\\demo.sspj", 1);  // relative: in the sprite folder
  auto b = CArticulated::Create(absolute.c_str(), 1);
  auto c = CArticulated::Create("fig/DEMO.sspj", 1);
  ASSERT_TRUE(a && b && c);
  // Compares addresses, not content. All three models are still alive here, so the shared project
  // cannot have expired between the Create calls.
  EXPECT_EQ(a->Project(), b->Project());
  EXPECT_EQ(a->Project(), c->Project());
  EXPECT_EQ(articulated::CacheKeyOf(articulated::CanonicalPath(absolute.c_str())), "fig\\demo.sspj");
  // Outside the sprite folder the key is relative to the program folder.
  EXPECT_EQ(articulated::CacheKeyOf(articulated::CanonicalPath(DemoPath().c_str())), "articulated\\demo.sspj");
}

TEST_F(ProjectCache, AReleasedProjectIsLoadedAgainWithTheFilesNewContent) {
  PutDemo();
  auto first = Make("demo");
  ASSERT_TRUE(first);
  // Has to be weak: a shared pointer would itself keep the project alive, and the expiry check
  // below could not pass.
  std::weak_ptr<const SsProject> old = first->Project();
  // While a model holds the project a changed file does not matter.
  std::string pack = ScratchFolder::Read(Game() + "/articulated/demo.ssae");
  const auto at = pack.find("<name>idle</name>");
  // 17 is the length of "<name>idle</name>": 6 + 4 + 7. Only the first occurrence is renamed.
  pack.replace(at, 17, "<name>rest</name>");
  Put("articulated/demo.ssae", pack);
  auto second = Make("demo");
  EXPECT_EQ(second->Project(), old.lock());
  // "idle" is still found although the file now says "rest", so the second model was served from
  // memory.
  EXPECT_NE(second->ResolveAnimation("idle").second, nullptr);
  // Both models own the project, so it expires only after the second reset.
  first.reset();
  second.reset();
  EXPECT_TRUE(old.expired());
  auto third = Make("demo");  // no purge has run: the expired entry is simply refilled
  ASSERT_TRUE(third);
  EXPECT_EQ(third->ResolveAnimation("idle").second, nullptr);
  EXPECT_NE(third->ResolveAnimation("rest").second, nullptr);
}

TEST_F(ProjectCache, DemoIsIndexedAndLinked) {
  PutDemo();
  auto model = Make("demo");
  ASSERT_TRUE(model);
  const SsProject& project = *model->Project();
  ASSERT_EQ(project.packs.size(), 1u);
  ASSERT_EQ(project.cellMaps.size(), 1u);
  EXPECT_EQ(project.directory, Cp932ToLower(EngineFolder()) + "articulated\\");
  const SsAnimePack& pack = *project.packs[0];
  EXPECT_EQ(project.packIndex.at("demo"), &pack);
  EXPECT_EQ(pack.animationIndex.size(), 3u);  // idle, depth, turn
  // The pack names "Demo.ssce": extension dropped, letter case ignored.
  ASSERT_EQ(pack.resolvedCellMaps.size(), 1u);
  EXPECT_EQ(pack.resolvedCellMaps[0], project.cellMaps[0].get());
  EXPECT_EQ(project.cellMaps[0]->cellIndex.at("head-turned")->rotated, true);

  const SsAnimation& idle = *pack.animationIndex.at("idle");
  // Returns the address of the element inside idle.partAnimes, which is what the ancestor pointers
  // are compared with. The name must be present, since the search result is dereferenced directly.
  auto anime = [&](const char* name) {
    return &*std::find_if(idle.partAnimes.begin(), idle.partAnimes.end(),
                          [&](const SsPartAnime& a) { return a.partName == name; });
  };
  for (const SsPartAnime& partAnime : idle.partAnimes) {
    ASSERT_NE(partAnime.part, nullptr) << partAnime.partName;
    EXPECT_EQ(partAnime.part->name, partAnime.partName);
    // CELL attributes come first; the others keep their order.
    const auto firstOther = std::find_if(partAnime.attributes.begin(), partAnime.attributes.end(),
                                         [](const SsAttribute& a) { return a.kind != articulated::kCELL; });
    // Nothing from the first other attribute to the end may be a CELL. A list that is empty or
    // holds only CELLs passes, as the range is then empty.
    EXPECT_TRUE(std::none_of(firstOther, partAnime.attributes.end(),
                             [](const SsAttribute& a) { return a.kind == articulated::kCELL; }));
  }
  EXPECT_EQ(anime("root")->ancestor, nullptr);
  EXPECT_EQ(anime("body")->ancestor, anime("root"));
  EXPECT_EQ(anime("head")->ancestor, anime("body"));
  // "socket" has no part animation: the eye's ancestor is the head two levels up.
  EXPECT_EQ(anime("eye")->ancestor, anime("head"));
  EXPECT_EQ(anime("glow")->ancestor, anime("root"));
}

TEST_F(ProjectCache, APartWhoseChainEndsInAMissingIndexHasNoAncestor) {
  PutProject("orphan",
             Model(Part("a", 0, -1) + Part("b", 1, 7) + Part("c", 2, 1)) +
                 Anime("x", PartAnime("a", "") + PartAnime("b", "") + PartAnime("c", "") + PartAnime("ghost", "")),
             "");
  auto model = Make("orphan");
  ASSERT_TRUE(model);
  const auto& animes = model->Project()->packs[0]->animeList[0].partAnimes;
  // Part b names parent 7, which no part has. The chain simply ends there and the project still
  // loads; c, whose parent is index 1, still links to b.
  EXPECT_EQ(animes[1].ancestor, nullptr);
  EXPECT_EQ(animes[2].ancestor, &animes[1]);
  // "ghost" has a part animation but no part in the model, so code walking this list must expect a
  // null part.
  EXPECT_EQ(animes[3].part, nullptr);
  EXPECT_EQ(animes[3].ancestor, nullptr);
}

TEST_F(ProjectCache, ExpiredEntriesArePurgedOnceTheCacheHasGrownEnough) {
  PutProject("p", Anime("a", ""), "");
  for (int i = 0; i < 40; ++i) Put("articulated/p" + std::to_string(i) + ".sspj", Project({"p.ssce"}, {"p.ssae"}));
  // The model is a temporary, destroyed at the end of the statement, so each round leaves an
  // expired entry under a key of its own.
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(Make("p" + std::to_string(i)));  // each released at once
  // Forty different keys went in, so fewer than 40 entries means that loading itself purged some.
  // The exact threshold is left open.
  EXPECT_LT(articulated::shared::ProjectCacheEntries(), 40u);
  articulated::shared::PurgeExpired();
  EXPECT_EQ(articulated::shared::ProjectCacheEntries(), 0u);
}

TEST_F(ProjectCache, BrokenProjectsAreRefusedWithALogLine) {
  // The pack is valid in every case, so a refusal comes from the project file alone.
  const std::string goodPack = "<SpriteStudioAnimePack><name>p</name>" + Model(Part("a", 0, -1)) +
                               Anime("a", "") + "</SpriteStudioAnimePack>";
  struct Case {
    const char* what;
    std::string project;  // "" leaves the project file missing
    std::string pack;
    const char* logLine;
  };
  const Case cases[] = {
      {"missing file", "", goodPack, "Articulated project load error."},
      {"not XML", "<SpriteStudioProject><settings>", goodPack, "Articulated project load error."},
      {"other root", "<SpriteStudioCellMap/>", goodPack, "Articulated project load error."},
      {"base folder leaves the project", Project({}, {"p.ssae"}, "<animeBaseDirectory>..\\..</animeBaseDirectory>"),
       goodPack, "name leaves the project's folder."},
  };
  // Every case reuses the name "bad". A refusal must not be remembered, or the last case would
  // never reach its own message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.project.empty()) Put("articulated/bad.sspj", c.project);
    else std::filesystem::remove(Game() + "/articulated/bad.sspj");
    Put("articulated/p.ssae", c.pack);
    EXPECT_FALSE(Make("bad"));
    EXPECT_NE(LogText().find(c.logLine), std::string::npos) << LogText();
  }
}

TEST_F(ProjectCache, BrokenPacksAreSkippedAndTheRestLoads) {
  const std::string anime = Anime("a", PartAnime("a", ""));
  auto pack = [](const std::string& body) { return "<SpriteStudioAnimePack><name>bad</name>" + body + "</SpriteStudioAnimePack>"; };
  struct Case {
    const char* what;
    const char* name;   // the pack's name in the project
    std::string file;   // "" leaves the file missing
    const char* logLine;  // null: skipped without a line of its own
  };
  // In the cycle case the parents run 0 to 2 to 1 and back to 0, so a walk up the chain would not
  // end.
  const Case cases[] = {
      {"missing pack", "bad.ssae", "", nullptr},
      {"cut short", "bad.ssae", "<SpriteStudioAnimePack><name>", nullptr},
      {"parent cycle", "bad.ssae", pack(Model(Part("a", 0, 2) + Part("b", 1, 0) + Part("c", 2, 1)) + anime),
       "part parents form a cycle."},
      {"own parent", "bad.ssae", pack(Model(Part("a", 0, 0)) + anime), "part parents form a cycle."},
      {"shared index", "bad.ssae", pack(Model(Part("a", 0, -1) + Part("b", 0, -1)) + anime),
       "two parts share an arrayIndex."},
      {"unsafe name", "..\\bad.ssae", pack(anime), "name leaves the project's folder."},
  };
  Put("articulated/ok.ssae", "<SpriteStudioAnimePack><name>ok</name>" + Model(Part("a", 0, -1)) + anime +
                                 "</SpriteStudioAnimePack>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The broken pack is listed first, which shows that loading carries on past it.
    Put("articulated/mixed.sspj", Project({}, {c.name, "ok.ssae"}));
    if (c.file.empty()) std::filesystem::remove(Game() + "/articulated/bad.ssae");
    else Put("articulated/bad.ssae", c.file);
    // Lies one folder above the project, so the unsafe name points at a file that exists and must
    // be refused for its path.
    Put("bad.ssae", pack(anime));  // what the unsafe name would reach
    // The model dies at the end of each round. Otherwise the next round would get the cached
    // "mixed" project instead of reading the new files.
    auto model = Make("mixed");
    ASSERT_TRUE(model);
    // A skipped pack leaves no empty slot: "ok" moves up to index 0.
    ASSERT_EQ(model->Project()->packs.size(), 1u);
    EXPECT_EQ(model->Project()->packs[0]->name, "ok");
    if (c.logLine) { EXPECT_NE(LogText().find(c.logLine), std::string::npos) << LogText(); }
  }
}

TEST_F(ProjectCache, OutOfRangeSettingsAndNamesAreClampedWithALogLine) {
  const std::string longName(300, 'n');
  PutProject("clamp", Model(Part("a", 0, -1)) +
                          Anime("a", PartAnime("a", ""), "<fps>0</fps><frameCount>-5</frameCount><sortMode>odd</sortMode>"),
             "", "<cellmapNames><value>" + longName + ".ssce</value></cellmapNames>");
  auto model = Make("clamp");
  ASSERT_TRUE(model);
  const SsAnimePack& pack = *model->Project()->packs[0];
  const SsAnimationSettings& settings = pack.animeList[0].settings;
  EXPECT_EQ(settings.fps, 1);
  EXPECT_EQ(settings.frameCount, 0);
  // A sort mode that is not recognised, here "odd", becomes "other" and does not fail the load.
  EXPECT_EQ(settings.sortMode, SsSortMode::other);
  const std::string log = LogText();
  EXPECT_NE(log.find("frame rate below 1, 1 used."), std::string::npos);
  EXPECT_NE(log.find("negative frame count, 0 used."), std::string::npos);
  EXPECT_NE(log.find("cell map name too long."), std::string::npos);
  // The first cellmapNames list counts; its over-long entry resolves to nothing.
  ASSERT_EQ(pack.resolvedCellMaps.size(), 1u);
  // The slot is kept with a null pointer, so users of resolvedCellMaps must check an entry before
  // following it.
  EXPECT_EQ(pack.resolvedCellMaps[0], nullptr);
  // A zero frame count still plays: one frame, never a zero length.
  EXPECT_TRUE(model->SetAnimation(model->ResolveAnimation("a"), true, 0));
  model->Update(0.5);
  EXPECT_EQ(model->Frame(), 0);
}

TEST_F(ProjectCache, UnusablePathsAreRefused) {
  EXPECT_FALSE(CArticulated::Create(nullptr, 1));
  EXPECT_FALSE(CArticulated::Create("", 1));
  EXPECT_NE(LogText().find("articulated::CArticulated::Create: error: path is null."), std::string::npos);
  // Relative paths start in the sprite folder, directly below the program folder. The first ".."
  // reaches the program folder and the second leaves it.
  EXPECT_FALSE(CArticulated::Create("..\\..\\etc\\passwd", 1));
  // 5001 characters: an over-long path is refused with its own message, not shortened to some
  // other path.
  const std::string huge = "\\" + std::string(5000, 'a');
  EXPECT_FALSE(CArticulated::Create(huge.c_str(), 1));
  EXPECT_NE(LogText().find("path too long."), std::string::npos);
}

}  // namespace
