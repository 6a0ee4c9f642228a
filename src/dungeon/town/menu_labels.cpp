/*
 * Supplies menu texts by id from a constant table, maps party units to menu ids and back, builds
 * the menu font and counts the holders of the shared icon sheet. The table is kept in UTF-8, and
 * its texts go through Sjis when handed out. AcquireMenuIcons and ReleaseMenuIcons must be paired:
 * the first holder sets the sheet and the last one clears it.
 */
#include "dungeon/town/menu_labels.h"

#include <cstring>

#include "core/files/resource_path.h"
#include "core/text_literal.h"
#include "graphics/d3d_font.h"

namespace {

struct LabelRow {
  std::int32_t id;
  const char* label;  // UTF-8 here, CP932 when handed out
  const char* help;
};

// Ids without text are left out.
constexpr LabelRow kLabels[] = {
    {1, "フロア名", ""}, {2, "レベル", ""}, {3, "あと", ""}, {4, "ＨＰ", ""}, {5, "ＭＰ", ""},
    {6, "攻撃", ""}, {7, "防御", ""}, {8, "知力", ""}, {9, "精神", ""},
    {11, "無攻", ""}, {12, "火攻", ""}, {13, "水攻", ""}, {14, "木攻", ""}, {15, "光攻", ""}, {16, "闇攻", ""},
    {17, "無防", ""}, {18, "火防", ""}, {19, "水防", ""}, {20, "木防", ""}, {21, "光防", ""}, {22, "闇防", ""},
    {23, "武器", ""}, {24, "ラピス", ""}, {25, "難易度", ""}, {26, "所持金", ""}, {27, "合計金額", ""},
    {28, "ラピスの欠片", ""}, {29, "必要個数", ""},
    {39, "アイテム", "アイテムを使用したり閲覧したりします。"},
    {40, "使う", "消耗品を使用します。"},
    {41, "武器", "武器を閲覧します。"},
    {42, "ラピス", "ラピスを閲覧します。"},
    {43, "素材", "素材を閲覧します。"},
    {44, "まほう", "魔法を使用します。"},
    {45, "そうび", "武器やラピスを装備します。"},
    {46, "ステータス", "つよさや称号を閲覧します。"},
    {47, "つよさ", "つよさを閲覧します。"},
    {48, "称号", "称号を閲覧します。"},
    {49, "戦歴", "戦歴を閲覧します。"},
    {50, "説明", "チュートリアルを閲覧します。"},
    {51, "システム", "システムメニューを開きます。"},
    {52, "ゾッド", ""}, {53, "クレア", ""}, {54, "ミシェル", ""}, {55, "ティリア", ""}, {56, "ステラ", ""},
    {57, "ネルカ", ""},
    {64, "買う", "アイテムを購入します。"},
    {65, "装備品", "装備品を購入します。"},
    {66, "消耗品", "消耗品を購入します。"},
    {67, "素材", "素材を購入します。"},
    {68, "売る", "アイテムを売却します。"},
    {69, "武器", "武器を売却します。"},
    {70, "ラピス", "ラピスを売却します。"},
    {71, "消耗品", "消耗品を売却します。"},
    {72, "素材", "素材を売却します。"},
    {73, "準備する", "コマンドメニューを開きます。"},
    {74, "合成", "武器と素材を合成して新たな武器を生成します。"},
    {75, "買う", "武器を購入します。"},
    {76, "交換", "ラピスの欠片があれば、特別なアイテムと交換できます。"},
};

const LabelRow* Find(std::int32_t id) {
  for (const LabelRow& row : kLabels)
    if (row.id == id) return &row;
  return nullptr;
}

std::int32_t g_iconCount = 0;

}  // namespace

const char* GetMenuLabel(std::int32_t id) {
  const LabelRow* row = Find(id);
  return row ? Sjis(row->label) : "";
}

std::string GetMenuLabelHelp(std::int32_t id) {
  const LabelRow* row = Find(id);
  // A row with an empty help text is treated like a missing row, so id 52 has a label but gives no
  // help.
  if (!row || !*row->help) return {};
  return std::string(Sjis(row->label)) + "\n" + Sjis("　") + Sjis(row->help);
}

std::int32_t UnitToMenuId(std::uint32_t unit) {
  // Unit 10 gives 52 + 1 - 1 = 52 and unit 60 gives 57; 15 fails the remainder test and gives 0.
  return unit >= 10 && unit <= 60 && unit % 10 == 0 ? static_cast<std::int32_t>(52 + unit / 10 - 1) : 0;
}

std::uint32_t MenuIdToUnit(std::int32_t id) {
  // The reverse mapping: 52 gives 10 and 57 gives 60.
  return id >= 52 && id <= 57 ? static_cast<std::uint32_t>((id - 51) * 10) : 0;
}

LOGFONTA MenuFont(LONG height) {
  LOGFONTA font{};
  // The structure starts zeroed and the copy stops one byte short of the field, so the face name
  // stays terminated.
  std::strncpy(font.lfFaceName, Sjis("ＭＳ ゴシック"), sizeof(font.lfFaceName) - 1);
  font.lfWeight = 400;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfHeight = height;
  return font;
}

void AcquireMenuIcons() {
  if (g_iconCount == 0) D3D_SetDefaultFontIcons(GetResourcePath(22, "battle\\bt_icon.png"), 10, 10, 24);
  ++g_iconCount;
}

void ReleaseMenuIcons() {
  // An extra release ends at 0 rather than at a negative count, which would keep the next
  // AcquireMenuIcons from setting the sheet.
  if (--g_iconCount <= 0) {
    D3D_ClearDefaultFontIcons();
    g_iconCount = 0;
  }
}

std::int32_t MenuIconCount() { return g_iconCount; }
