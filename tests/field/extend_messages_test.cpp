// Every error message of the two keyword readers, each from its own file: the line names the
// reader, the file and the line, and the message reads exactly as written (shown as UTF-8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "field/field_extend.h"
#include "field/material_extend.h"
#include "platform/text_encoding.h"

namespace {

template <class Base>
class Capture : public Base {
 public:
  using Base::Base;
  void ErrorOutput(const char* message) override { errors.emplace_back(message); }
  std::vector<std::string> errors;
};

struct MessageCase {
  bool material;      // a material extension file, else a field extension file
  const char* text;   // the file (its second line holds the faulty keyword)
  const char* message;  // UTF-8, after the line prefix
};

// The faulty keyword stands on the last line, line 2, behind a comment line ending in CR LF
// (an argument missing at the end of the text is reported on the last line).
const MessageCase kCases[] = {
    // Material extension files.
    {true, "@blend add", "拡張データの記述が間違ってます。@blend"},
    {true, "@texture", "名前の指定がありません。"},
    {true, "@material m @blend shiny", "ブレンドの指定が間違ってます。shiny"},
    {true, "@material m @layer 16", "レイヤーの指定が間違ってます。16"},
    {true, "@material m @zenable maybe", "Ｚバッファチェックの指定が間違ってます。maybe"},
    {true, "@material m @zwrite", "Ｚバッファ書き込みの指定が間違ってます。null"},
    {true, "@material m @cull left", "カリングの指定が間違ってます。left"},
    {true, "@material m @trans 0.5 half", "トランスの指定が間違ってます。half"},
    {true, "@material m @water deep", "水面の指定が間違ってます。deep"},
    {true, "@material m @reflect_caster yes", "特殊な映り込み対象物の指定が間違ってます。yes"},
    {true, "@material m @bump", "バンプの指定が間違ってます。null"},
    {true, "@material m @normalmap n.png strong", "法線マップの指定が間違ってます。strong"},
    {true, "@material m @multi d.png 2 wide", "マルチレイヤ－の指定が間違ってます。wide"},
    {true, "@material m @scroll 3", "スクロールの指定が間違ってます。3"},
    {true, "@material m @anime 0", "アニメーションの指定が間違ってます。null"},
    // A frame interval of 0 (or below) would divide the clock by zero when drawing.
    {true, "@material m @anime 3 0", "アニメーションの指定が間違ってます。0"},
    {true, "@material m @anime 3 -0.5", "アニメーションの指定が間違ってます。-0.5"},
    {true, "@material m @caster on", "キャスターの指定が間違ってます。on"},
    {true, "@material m @receiver @layer 1", "レシーバーの指定が間違ってます。@layer"},
    {true, "@material m @zbias far", "Ｚバイアスの指定が間違ってます。far"},
    {true, "@material m @trace 1 1 x", "トレースの指定が間違ってます。x"},
    // Field extension files.
    {false, "@layer 1", "拡張データの記述が間違ってます。@layer"},
    {false, "@title t 1 2 3 4 5", "タイトルの指定が間違ってます。null"},
    {false, "@bg_image sky.png 1", "バックグラウンド画像の指定が間違ってます。null"},
    {false, "@bg_color 1 2 blue", "バックグラウンド色の指定が間違ってます。blue"},
    {false, "@bg_form cube", "バックグラウンド形状の指定が間違ってます。cube"},
    {false, "@sky @fog", "空の指定が間違ってます。@fog"},
    {false, "@camera 0 0 0 0 20", "カメラの指定が間違ってます。null"},
    {false, "@camera_pos 0 0 0 1 1 z", "カメラ位置範囲の指定が間違ってます。z"},
    {false, "@camera_axis 10", "カメラ方角範囲の指定が間違ってます。null"},
    {false, "@camera_angle low high", "カメラ仰角範囲の指定が間違ってます。low"},
    {false, "@camera_zoom 50", "カメラズーム範囲の指定が間違ってます。null"},
    {false, "@camera_speed 1 1 1 1 1 fast", "カメラ速度の指定が間違ってます。fast"},
    {false, "@camera_offset 0 1", "カメラオフセットの指定が間違ってます。null"},
    {false, "@perspective 11.25 1 2000 wide", "パースの指定が間違ってます。wide"},
    {false, "@light 255 255 255 45", "ライトの指定が間違ってます。null"},
    {false, "@light_diffuse 1 2", "ライトのディフューズの指定が間違ってます。null"},
    {false, "@light_specular red 0 0", "ライトのスペキュラの指定が間違ってます。red"},
    {false, "@light_ambient 1 2 @fog", "ライトのアンビエントの指定が間違ってます。@fog"},
    {false, "@light_dir 45 up", "ライトの方向の指定が間違ってます。up"},
    {false, "@ambient 1 2", "アンビエントの指定が間違ってます。null"},
    {false, "@fog 10 100 1 2", "フォグの指定が間違ってます。null"},
    {false, "@shadow 1 soft", "影の指定が間違ってます。soft"},
    {false, "@glare 0.3 0 0.06 4 many", "グレアの指定が間違ってます。many"},
    // "@shadowmap" hands a word back; the parse loop then refuses it.
    {false, "@shadowmap dark", "拡張データの記述が間違ってます。dark"},
};

TEST(ExtendMessages, EachMessageFromItsOwnFile) {
  ScratchFolder folder;
  int n = 0;
  for (const MessageCase& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::string path = folder.File("case" + std::to_string(n++) + ".txt");
    ScratchFolder::Write(path, std::string("// fixture\r\n") + c.text);
    std::vector<std::string> errors;
    bool ok = true;
    if (c.material) {
      Capture<CXFileExtend> reader;
      ok = reader.Load(path.c_str());
      errors = reader.errors;
    } else {
      SFieldMapInfo info;
      Capture<CFieldExtend> reader(&info);
      ok = reader.Load(path.c_str());
      errors = reader.errors;
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(errors.size(), 1u);
    const std::string expected = std::string(c.material ? "CXFileExtend" : "CFieldExtend") + ": error: file(" + path +
                                 "): line(2): " + platform::Utf8ToCp932(c.message);
    EXPECT_EQ(errors[0], expected);
    // The log's UTF-8 view (terminal, viewers) reads the message as written.
    EXPECT_NE(platform::Cp932ToUtf8(errors[0]).find(c.message), std::string::npos);
  }
}

}  // namespace
