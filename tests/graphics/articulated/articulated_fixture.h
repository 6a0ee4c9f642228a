// A program folder holding articulated projects: the demo figure from the game's content and
// small projects written by each test, with helpers that build their XML.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/files_fixture.h"
#include "core/files/resource_path.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/project_cache.h"

// Writes articulated projects as XML text into the scratch program folder and loads them through
// the same resource paths the program uses. The string helpers nest: Key goes into Attr, Attr into
// PartAnime, PartAnime into Anime, and Part into Model, after which PutProject wraps the result in
// a pack and Make loads it by name. Text is inserted without escaping, so values may carry child
// elements but must be valid XML. TearDown purges expired shared data before the folder fixture is
// torn down.
class ArticulatedFixture : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    articulated::InitMirrorMatrices();
  }
  void TearDown() override {
    articulated::shared::PurgeExpired();
    FilesFixture::TearDown();
  }

  // Copies the demo project into the program folder's "articulated" folder.
  void PutDemo() const {
    const std::filesystem::path from = std::filesystem::path(VOSTREL_SOURCE_DIR) / "content" / "articulated";
    // Only the folder's direct entries are copied, each under its own file name, so the project's
    // relative file references still resolve.
    for (const auto& entry : std::filesystem::directory_iterator(from))
      Put("articulated/" + entry.path().filename().string(), ScratchFolder::Read(entry.path().string()));
  }
  static std::string DemoPath() { return GetResourcePath(20, "demo"); }

  // A project "articulated/NAME.sspj" with one pack NAME.ssae and one cell map NAME.ssce.
  void PutProject(const std::string& name, const std::string& packBody, const std::string& cells,
                  const std::string& packExtra = "") const {
    Put("articulated/" + name + ".sspj", Project({name + ".ssce"}, {name + ".ssae"}));
    // packExtra lands before the standard cellmapNames list, which lets a test put a longer list
    // of its own ahead of it; the Pose tests do this to name three cell maps.
    Put("articulated/" + name + ".ssae", "<SpriteStudioAnimePack><name>" + name + "</name>" + packExtra +
                                             "<cellmapNames><value>" + name + ".ssce</value></cellmapNames>" +
                                             packBody + "</SpriteStudioAnimePack>");
    Put("articulated/" + name + ".ssce", CellMap(name, "", cells));
  }

  // The order of the names is the order of the value elements, and tests index the loaded cell
  // maps by it, as in cellMaps[0].
  static std::string Project(const std::vector<std::string>& cellMaps, const std::vector<std::string>& packs,
                             const std::string& settings = "") {
    std::string s = "<SpriteStudioProject><settings>" + settings + "</settings><cellmapNames>";
    for (const auto& c : cellMaps) s += "<value>" + c + "</value>";
    s += "</cellmapNames><animepackNames>";
    for (const auto& p : packs) s += "<value>" + p + "</value>";
    return s + "</animepackNames></SpriteStudioProject>";
  }
  static std::string CellMap(const std::string& name, const std::string& image, const std::string& cells) {
    return "<SpriteStudioCellMap><name>" + name + "</name><imagePath>" + image + "</imagePath><cells>" + cells +
           "</cells></SpriteStudioCellMap>";
  }
  // pos, size and pivot are "x y" pairs in one text. The pivot is measured from the cell's centre
  // as a fraction of its size, so the default "0 0" centres a 10 x 20 cell on its part.
  static std::string Cell(const std::string& name, const std::string& pos, const std::string& size,
                          const std::string& pivot = "0 0", int rotated = 0) {
    return "<cell><name>" + name + "</name><pos>" + pos + "</pos><size>" + size + "</size><pivot>" + pivot +
           "</pivot><rotated>" + std::to_string(rotated) + "</rotated></cell>";
  }
  // A parent of -1 makes a root part; otherwise it is the index of another part in the same list.
  // extra is raw XML placed after the type, for example a show or inheritType element.
  static std::string Part(const std::string& name, int index, int parent, const std::string& extra = "",
                          const std::string& type = "normal") {
    return "<value><name>" + name + "</name><arrayIndex>" + std::to_string(index) + "</arrayIndex><parentIndex>" +
           std::to_string(parent) + "</parentIndex><type>" + type + "</type>" + extra + "</value>";
  }
  static std::string Model(const std::string& parts) { return "<Model><partList>" + parts + "</partList></Model>"; }
  // The default gives ten frames of 0.1 s each. settings replaces the whole content, so a caller
  // adding a sortMode has to repeat fps and frameCount.
  static std::string Anime(const std::string& name, const std::string& partAnimes,
                           const std::string& settings = "<fps>10</fps><frameCount>10</frameCount>") {
    return "<animeList><anime><name>" + name + "</name><settings>" + settings + "</settings><partAnimes>" +
           partAnimes + "</partAnimes></anime></animeList>";
  }
  // The keys are tied to their part by name, so part must match the name given to Part.
  static std::string PartAnime(const std::string& part, const std::string& attributes) {
    return "<partAnime><partName>" + part + "</partName><attributes>" + attributes + "</attributes></partAnime>";
  }
  static std::string Attr(const std::string& tag, const std::string& keys) {
    return "<attribute tag=\"" + tag + "\">" + keys + "</attribute>";
  }
  // The default "none" holds each value until the next key, unlike the Key helper of the key frame
  // tests, which defaults to linear. Without a curve the element is left out: Key(0, "1") gives a
  // key with time 0, ipType none and the value 1.
  static std::string Key(int time, const std::string& value, const std::string& ip = "none",
                         const std::string& curve = "") {
    return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + ip + "\">" +
           (curve.empty() ? "" : "<curve>" + curve + "</curve>") + "<value>" + value + "</value></key>";
  }
  // A visible part showing cell "c": a CELL key and HIDE off.
  static std::string Shown(const std::string& more = "") {
    // The HIDE key is required, since a part without one stays hidden. The project's cell map must
    // hold a cell named "c".
    return Attr("CELL", Key(0, "<mapId>0</mapId><name>c</name>")) + Attr("HIDE", Key(0, "0")) + more;
  }

  std::shared_ptr<articulated::CArticulated> Make(const std::string& name) const {
    return articulated::CArticulated::Create(GetResourcePath(20, name.c_str()), 1);
  }
};
