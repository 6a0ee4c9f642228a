/*
 * Loads small generated projects and checks the pose a model computes from them: which parts are
 * drawn and in what order, where their corners lie, and what colour their vertices get. Posed
 * writes the files, loads the model and hands it to At, which sets the time and calls Refresh;
 * only after that do the draw list and part states show the requested frame. State returns
 * references into the model, so the model has to stay alive while they are used. One test calls
 * the colour function directly, without a model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "articulated_fixture.h"
#include "graphics/articulated/part_color.h"

namespace {

using articulated::CArticulated;
using articulated::SPartState;

class Pose : public ArticulatedFixture {
 protected:
  // One pack "pose" whose animation "a" (10 fps, 10 frames) holds `partAnimes` over `parts`.
  std::shared_ptr<CArticulated> Posed(const std::string& parts, const std::string& partAnimes, int frame = 0,
                                      const std::string& sort = "prio") {
    // The pack lists three cell maps, and "missing.ssce" is never written, so lookups have to get
    // past a gap in the list.
    PutProject("pose",
               Model(parts) + Anime("a", partAnimes,
                                    "<fps>10</fps><frameCount>10</frameCount><sortMode>" + sort + "</sortMode>"),
               Cell("c", "0 0", "10 20") + Cell("p", "0 0", "10 20", "0.5 0.5") + Cell("r", "8 4", "6 2", "0 0", 1),
               "<cellmapNames><value>pose.ssce</value><value>missing.ssce</value><value>other.ssce</value></cellmapNames>");
    Put("articulated/other.ssce", CellMap("other", "", Cell("o", "0 0", "4 4")));
    // Replaces the project file PutProject has just written, which names one cell map only, so
    // that "other.ssce" is loaded as well.
    Put("articulated/pose.sspj", Project({"pose.ssce", "other.ssce"}, {"pose.ssae"}));
    auto model = Make("pose");
    EXPECT_TRUE(model);
    if (!model) return model;
    At(*model, frame);
    return model;
  }
  static void At(CArticulated& model, int frame) {
    // Half a frame is added so that the time falls inside the frame: frame 6 is 0.65 s, not a
    // boundary at 0.6 s.
    model.SetAnimation(model.ResolveAnimation("a"), false, (frame + 0.5) / 10.0);
    model.Refresh();
  }
  static std::vector<std::string> Drawn(const CArticulated& model) {
    std::vector<std::string> names;
    for (const SPartState* s : model.DrawList()) names.push_back(s->part->name);
    return names;
  }
  // The name must belong to a part of the model; the search has no result for others.
  static const SPartState& State(const CArticulated& model, const std::string& name) {
    const auto& states = model.PartStates();
    return *std::find_if(states.begin(), states.end(), [&](const SPartState& s) { return s.part->name == name; });
  }
  // Give the corners as left-top, right-top, left-bottom, right-bottom, in model units and
  // relative to the model's origin, before its own placement on the screen.
  static void ExpectCorners(const SPartState& s, std::initializer_list<std::pair<float, float>> corners) {
    int i = 0;
    for (const auto& [x, y] : corners) {
      EXPECT_NEAR(s.modelVertices[i].x, x, 1e-4) << "corner " << i;
      EXPECT_NEAR(s.modelVertices[i].y, y, 1e-4) << "corner " << i;
      ++i;
    }
  }
};

// Each part lacks one condition for being drawn: "nohide" has no HIDE key, "unshown" is switched
// off in the part list, "nocell" has no CELL key and "unknown" names a cell that does not exist.
// Only "shown" meets them all from the start.
TEST_F(Pose, WhatIsDrawnDependsOnHideShowAndCells) {
  const std::string parts = Part("root", 0, -1, "", "null") + Part("nohide", 1, 0) + Part("shown", 2, 0) +
                            Part("unshown", 3, 0, "<show>0</show>") + Part("nocell", 4, 0) +
                            Part("unknown", 5, 0) + Part("late", 6, 0);
  const std::string cell = Attr("CELL", Key(0, "<name>c</name>"));
  auto model = Posed(parts, PartAnime("root", "") + PartAnime("nohide", cell) + PartAnime("shown", Shown()) +
                                PartAnime("unshown", Shown()) + PartAnime("nocell", Attr("HIDE", Key(0, "0"))) +
                                PartAnime("unknown", Attr("CELL", Key(0, "<name>zz</name>")) + Attr("HIDE", Key(0, "0"))) +
                                PartAnime("late", Attr("CELL", Key(5, "<name>c</name>")) +
                                                      Attr("HIDE", Key(0, "1") + Key(5, "0"))));
  ASSERT_TRUE(model);
  // Without any HIDE key a part stays hidden; "late" is hidden until frame 5.
  EXPECT_EQ(Drawn(*model), std::vector<std::string>({"shown"}));
  At(*model, 6);
  EXPECT_EQ(Drawn(*model), std::vector<std::string>({"shown", "late"}));
  EXPECT_TRUE(model->TransformPending() == false);  // Refresh placed the vertices
}

TEST_F(Pose, HideInheritanceAndOpacityFollowTheParent) {
  // The tag really is spelled ineheritRates in the project format, so it must not be corrected
  // here.
  const std::string parts = Part("top", 0, -1) + Part("follows", 1, 0) +
                            Part("own", 2, 0, "<inheritType>self</inheritType><ineheritRates><HIDE>1</HIDE></ineheritRates>") +
                            Part("grand", 3, 2);
  const std::string hiddenHalf = Attr("CELL", Key(0, "<name>c</name>")) + Attr("HIDE", Key(0, "1")) +
                                 Attr("ALPH", Key(0, "0.5"));
  auto model = Posed(parts, PartAnime("top", hiddenHalf) + PartAnime("follows", Shown(Attr("ALPH", Key(0, "0.5")))) +
                                PartAnime("own", Shown()) + PartAnime("grand", Shown()));
  ASSERT_TRUE(model);
  // "follows" takes the parent's rates (HIDE 0): drawn. "own" takes HIDE from its hidden parent,
  // and "grand" inherits own's rates in effect, so it is hidden with "own"'s HIDE value (shown).
  EXPECT_EQ(Drawn(*model), std::vector<std::string>({"follows", "grand"}));
  // Opacity multiplies down the tree: the parent's 0.5 times the part's own 0.5. "own" has no ALPH
  // key and still gets the parent's 0.5, although it sets its own inheritance.
  EXPECT_FLOAT_EQ(State(*model, "follows").opacity, 0.25f);
  EXPECT_FLOAT_EQ(State(*model, "own").opacity, 0.5f);
  // 0.25 * 255 = 63.75, rounded to 0x40.
  EXPECT_EQ(State(*model, "follows").drawVertices[0].diffuse, 0x40FFFFFFu);
}

// Expected corners come from one 10 x 20 cell, whose corners lie at 5 and 10 units from the
// centre. FLPH and IFLV swap corners without moving the outline. POSY 4 moves a part up, which is
// -4 here.
TEST_F(Pose, PivotsFlipsAndPositions) {
  const std::string parts = Part("plain", 0, -1) + Part("pivot", 1, -1) + Part("flipped", 2, -1) +
                            Part("imageV", 3, -1) + Part("moved", 4, -1) + Part("child", 5, 4) +
                            Part("sized", 6, -1);
  auto model = Posed(
      parts, PartAnime("plain", Shown()) +
                 PartAnime("pivot", Attr("CELL", Key(0, "<name>p</name>")) + Attr("HIDE", Key(0, "0")) +
                                        Attr("PVTX", Key(0, "0.25"))) +
                 PartAnime("flipped", Shown(Attr("FLPH", Key(0, "1")))) +
                 PartAnime("imageV", Shown(Attr("IFLV", Key(0, "1")))) +
                 PartAnime("moved", Shown(Attr("POSX", Key(0, "3")) + Attr("POSY", Key(0, "4")))) +
                 PartAnime("child", Shown(Attr("POSX", Key(0, "10")) + Attr("ROTZ", Key(0, "90")))) +
                 PartAnime("sized", Shown(Attr("SIZX", Key(0, "30")) +
                                          Attr("VERT", Key(0, "<LT>1 1</LT><RT>0 0</RT><LB>0 0</LB><RB>0 0</RB>")))));
  ASSERT_TRUE(model);
  // A 10 x 20 cell centred on its pivot; corners left-top, right-top, left-bottom, right-bottom.
  ExpectCorners(State(*model, "plain"), {{-5, -10}, {5, -10}, {-5, 10}, {5, 10}});
  // Cell pivot (0.5, 0.5) plus a PVTX of 0.25.
  ExpectCorners(State(*model, "pivot"), {{-12.5f, 0}, {-2.5f, 0}, {-12.5f, 20}, {-2.5f, 20}});
  ExpectCorners(State(*model, "flipped"), {{5, -10}, {-5, -10}, {5, 10}, {-5, 10}});
  ExpectCorners(State(*model, "imageV"), {{-5, 10}, {5, 10}, {-5, -10}, {5, -10}});
  ExpectCorners(State(*model, "moved"), {{-2, -14}, {8, -14}, {-2, 6}, {8, 6}});
  // Rotated a quarter turn (keys in degrees, y pointing down the screen), then moved by itself
  // and by its parent.
  ExpectCorners(State(*model, "child"), {{3, 1}, {3, -9}, {23, 1}, {23, -9}});
  // SIZX replaces the cell's width of 10 with 30 while the height stays 20. The VERT offset "1 1"
  // then moves only the left-top corner from (-15, -10) to (-14, -11).
  ExpectCorners(State(*model, "sized"), {{-14, -11}, {15, -10}, {-15, 10}, {15, 10}});
}

TEST_F(Pose, CellsAreLookedUpInThePacksCellMapsAndKeptWhenNotFound) {
  auto model = Posed(Part("a", 0, -1), PartAnime("a", Attr("CELL", Key(0, "<name>o</name>") + Key(3, "<name>nope</name>") +
                                                                  Key(6, "<name>c</name>")) +
                                                         Attr("HIDE", Key(0, "0"))));
  ASSERT_TRUE(model);
  const SPartState& s = State(*model, "a");
  EXPECT_EQ(s.cellMap->name, "other");  // found in the third cell map of the pack (the second is missing)
  ASSERT_TRUE(s.cell);
  EXPECT_EQ(s.cell->name, "o");
  // The clock moves on within the same animation, so the part state (and its cell) persists.
  model->Update(0.4);
  model->Refresh();
  ASSERT_EQ(model->Frame(), 4);
  ASSERT_TRUE(State(*model, "a").cell);
  EXPECT_EQ(State(*model, "a").cell->name, "o");  // "nope" matches nothing: the cell stays
  model->Update(0.3);
  model->Refresh();
  ASSERT_TRUE(State(*model, "a").cell);
  EXPECT_EQ(State(*model, "a").cell->name, "c");
  EXPECT_EQ(State(*model, "a").cellMap->name, "pose");
}

// Both orders are ascending, so the lowest value is drawn first and ends up at the back. By
// priority that is b (-1), c (2), a (5).
TEST_F(Pose, DrawOrderByPriorityOrByDepth) {
  const std::string parts = Part("a", 0, -1) + Part("b", 1, -1) + Part("c", 2, 1);
  const std::string animes = PartAnime("a", Shown(Attr("PRIO", Key(0, "5")) + Attr("POSZ", Key(0, "1")))) +
                             PartAnime("b", Shown(Attr("PRIO", Key(0, "-1")) + Attr("POSZ", Key(0, "3")))) +
                             PartAnime("c", Shown(Attr("PRIO", Key(0, "2")) + Attr("POSZ", Key(0, "-4"))));
  auto prio = Posed(parts, animes, 0, "prio");
  ASSERT_TRUE(prio);
  EXPECT_EQ(Drawn(*prio), std::vector<std::string>({"b", "c", "a"}));
  // The second project is written under the same name, so the first model has to be released and
  // the expired data purged; otherwise the project loaded earlier could be used again, still with
  // its old sort mode.
  prio.reset();
  articulated::shared::PurgeExpired();
  // In "z" the depth after the hierarchy (c: 3 - 4 = -1) overrides the PRIO keys.
  auto depth = Posed(parts, animes, 0, "z");
  ASSERT_TRUE(depth);
  EXPECT_EQ(Drawn(*depth), std::vector<std::string>({"c", "a", "b"}));
}

TEST_F(Pose, DemoFigureHidesItsEyeWithItsHead) {
  PutDemo();
  auto model = Make("demo");
  ASSERT_TRUE(model);
  model->SetAnimation(model->ResolveAnimation("idle"), false, 10 / 30.0);
  model->Refresh();
  EXPECT_EQ(Drawn(*model), std::vector<std::string>({"glow", "body", "shade", "arm", "head", "eye"}));
  // By frame 55 the head is hidden, and its eye disappears with it.
  model->SetAnimation(model->ResolveAnimation("idle"), false, 55 / 30.0);
  model->Refresh();
  EXPECT_EQ(Drawn(*model), std::vector<std::string>({"glow", "body", "shade", "arm"}));
  model->SetAnimation(model->ResolveAnimation("depth"), false, 0);
  model->Refresh();
  EXPECT_EQ(Drawn(*model), std::vector<std::string>({"arm", "body", "shade"}));
}

// Corners are given as red, green, blue, alpha, while the packed colour has alpha on top. The
// alpha is corner times tint times opacity: 0.5 * 1 * 0.5 = 0.25 gives 0x40. Each product is
// rounded to the nearest byte, so 0.5 becomes 0x80, and NaN counts as 0.
TEST(PartColor, CornersUnderTintAndOpacity) {
  using Corner = articulated::SColorBlend::Corner;
  struct Case {
    Corner corner;
    std::uint32_t tint;
    float opacity;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{0.5f, 0.25f, 1, 1}, 0xFFFFFFFF, 1, 0xFF8040FF},  // untinted: the corner itself
      {{1, 1, 1, 1}, 0x80FF2000, 1, 0x80FF2000},         // opaque white corner: the tint
      {{0.5f, 1, 1, 1}, 0x80FF2000, 1, 0x80802000},       // else tint x corner
      {{1, 1, 1, 0.5f}, 0xFF00FF00, 0.5f, 0x4000FF00},
      {{2, -1, NAN, 1}, 0xFFFFFFFF, 1, 0xFFFF0000},       // out of range and NaN values clamp
  };
  for (const Case& c : cases)
    EXPECT_EQ(articulated::BlendVertexColor(c.corner, c.tint, c.opacity), c.expected) << std::hex << c.expected;
}

TEST_F(Pose, TintAndOpacityRecolourTheListedParts) {
  auto model = Posed(Part("a", 0, -1) + Part("b", 1, -1),
                     PartAnime("a", Shown()) +
                         PartAnime("b", Shown(Attr("VCOL", Key(0, "<target>vertex</target>"
                                                                  "<LT><rgba>FFFF0000</rgba></LT><RT><rgba>FF00FF00</rgba></RT>"
                                                                  "<LB><rgba>FF0000FF</rgba></LB><RB><rgba>80FFFFFF</rgba></RB>")))));
  ASSERT_TRUE(model);
  const SPartState& a = State(*model, "a");
  const SPartState& b = State(*model, "b");
  EXPECT_EQ(a.drawVertices[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(b.drawVertices[0].diffuse, 0xFFFF0000u);
  EXPECT_EQ(b.drawVertices[3].diffuse, 0x80FFFFFFu);
  // SetColor reports whether the colour changed, so the same colour a second time gives false.
  EXPECT_TRUE(model->SetColor(0xFF102030));
  EXPECT_FALSE(model->SetColor(0xFF102030));
  EXPECT_TRUE(model->SetAlpha(0.5f));
  // The references taken before the change already show the new colour: the vertices are
  // recoloured in place, without another Refresh. Alpha 0.5 * 255 = 127.5 rounds to 0x80.
  EXPECT_EQ(a.drawVertices[2].diffuse, 0x80102030u);
  EXPECT_EQ(b.drawVertices[1].diffuse, 0x80002000u);  // green corner x tint, alpha halved
  EXPECT_EQ(b.drawVertices[3].diffuse, 0x40102030u);  // half-transparent corner, alpha halved again
}

}  // namespace
