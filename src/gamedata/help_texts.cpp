/*
 * Composes the menus' help texts for quests, feats, skills and items as code page 932 strings.
 * Each formatter reads the fixed-size fields of one record, cuts longer texts into lines with
 * SplitHelpLines and joins them with the shared words from W(). Skill text is built in one place,
 * FormatSkillText, which both the skill help and the item help call with a different prefix and
 * icon setting. Apart from the words, converted on first use, nothing is kept between calls.
 */
#include "gamedata/help_texts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text_convert.h"
#include "gamedata/gamedata_access.h"
#include "platform/cp932.h"

namespace gamedata {

namespace {

std::string Sjis(const char16_t* text) { return WStringToMultiByte(text); }

// The fixed texts, converted once.
struct Words {
  std::string space = Sjis(u"　");
  // Members are initialised in the order they are declared, so this has to stay below space.
  std::string line_end = "\n" + space;
  std::string quest_open = Sjis(u"『"), quest_close = Sjis(u"』");
  std::string reward = Sjis(u"報酬："), gold = Sjis(u"Ｇ"), client = Sjis(u"依頼主：");
  std::string request = Sjis(u"依頼内容："), monsters = Sjis(u"出現魔物：");
  std::string power = Sjis(u"威力:"), attack = Sjis(u"攻撃"), intellect = Sjis(u"知力");
  std::string percent = Sjis(u"％"), holes = Sjis(u"（ラピス穴:"), holes_close = Sjis(u"）");
  std::string infinity = Sjis(u"∞");
  std::string stats[7] = {Sjis(u"ＨＰ"), Sjis(u"ＭＰ"), Sjis(u"攻撃"), Sjis(u"防御"),
                          Sjis(u"知力"), Sjis(u"精神"), Sjis(u"ダミー")};
  std::string offense[6] = {Sjis(u"無攻"), Sjis(u"火攻"), Sjis(u"水攻"), Sjis(u"木攻"), Sjis(u"光攻"), Sjis(u"闇攻")};
  std::string defense[6] = {Sjis(u"無防"), Sjis(u"火防"), Sjis(u"水防"), Sjis(u"木防"), Sjis(u"光防"), Sjis(u"闇防")};
};

const Words& W() {
  static const Words words;
  return words;
}

constexpr const char* kElementColours[6] = {"[ffffff]", "[ff4040]", "[4040ff]", "[20a020]", "[a0a020]", "[ff80ff]"};
constexpr const char* kGrey = "[707070]";

// A field of a record: up to its first zero byte.
template <std::size_t N>
std::string_view Field(const char (&text)[N]) {
  // A field that fills all N bytes has no zero byte, so the length is bounded by N. The view
  // points into the record and is valid only as long as the record is.
  return {text, strnlen(text, N)};
}

// A figure as an integer: toward zero, held to the 32-bit range, NaN as 0.
int ToInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it, so it is
  // sorted out first.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

std::string Number(int value) { return std::to_string(value); }

void AppendLines(std::string& out, std::string_view text) {
  for (std::string_view line : SplitHelpLines(text)) {
    out += line;
    out += W().line_end;
  }
}

}  // namespace

std::vector<std::string_view> SplitHelpLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* start = p;
  while (p < end) {
    if (*p == '\r' || *p == '\n' || *p == '/') {
      // A piece is kept only when it has at least one byte, so "a//b" gives "a" and "b" and a CR
      // LF pair adds no blank line.
      if (p > start) lines.emplace_back(start, static_cast<std::size_t>(p - start));
      start = ++p;
    } else {
      // Stepping by whole characters keeps p on a character's first byte, so a trail byte is never
      // compared with the separators.
      p = Cp932CharNext(p, end);
    }
  }
  if (end > start) lines.emplace_back(start, static_cast<std::size_t>(end - start));
  return lines;
}

std::string FormatQuestText(const dun_quest_row_t& quest, std::int32_t level_offset) {
  const Words& w = W();
  char level[16];
  // The sum is formed in 64 bits so that a large offset cannot overflow. Level 3 with offset 2
  // prints as "Lv 5 ", padded to two places.
  std::snprintf(level, sizeof level, "Lv%2d ", static_cast<int>(static_cast<std::int64_t>(level_offset) + quest.level));
  std::string out = level + w.quest_open;
  out += Field(quest.name);
  out += w.quest_close + "\n";
  out += w.space + "\n";
  out += w.reward;
  // A reward text takes the place of the money; the sum is shown only when the text is empty.
  if (!Field(quest.reward).empty()) {
    out += Field(quest.reward);
  } else {
    out += Number(quest.money) + w.gold;
  }
  out += "\n";
  out += w.space + "\n" + w.client;
  out += Field(quest.client);
  out += "\n";
  out += w.space + "\n" + w.request + w.line_end;
  const std::vector<std::string_view> lines = SplitHelpLines(Field(quest.description));
  for (std::string_view line : lines) {
    out += line;
    out += w.line_end;
  }
  // Pads the description to at least four lines, so the monsters' heading keeps its row for short
  // texts: one line gets three blank ones. Longer descriptions are not cut.
  for (std::size_t n = lines.size(); n < 4; ++n) out += w.line_end;
  out += w.space + "\n" + w.monsters + w.line_end;
  AppendLines(out, Field(quest.monsters));
  return out;
}

std::string FormatFeatText(const dun_feat_row_t& feat) {
  std::string out(Field(feat.name));
  out += W().line_end;
  AppendLines(out, Field(feat.comment));
  return out;
}

std::string FormatIconTag(std::uint32_t id) {
  const std::int32_t icon = GetSkillIcon(static_cast<std::int32_t>(id));
  if (icon < 0) return {};
  char tag[16];
  // Icon 10 gives "{0a}"; even eight hex digits fit the buffer.
  std::snprintf(tag, sizeof tag, "{%02x}", static_cast<unsigned>(icon));
  return tag;
}

std::string FormatSkillText(const skill_info_t& skill, const char* prefix, bool with_icon) {
  const Words& w = W();
  std::string out;
  bool first = true;
  for (std::string_view line : SplitHelpLines(Field(skill.description))) {
    if (prefix) out += prefix;
    if (with_icon) out += first ? FormatIconTag(skill.id) : w.space;
    first = false;
    out += line;
    out += w.line_end;
  }
  const std::uint32_t f = skill.flags;
  // Bit 0 suppresses the power line, and without 0x10 or 0x20 there is none to show. When both of
  // those are set, 0x10 wins and the line names attack.
  if ((f & 1u) || !(f & 0x30u)) return out;
  const bool attack = (f & 0x10u) != 0;
  const int entry = attack ? 2 : 4;
  const int addend = ToInt(skill.parameters[entry]);
  // Rate and factor multiply into a percentage cut toward zero: rate 1.5 and factor 0.5 show as
  // x75. With an addend of 20 and a count of 3 the line reads (name+20)x75, the percent sign, then
  // x3Hit.
  const int percent = ToInt(skill.rate * skill.factors[entry] * 100.0);
  if (prefix) out += prefix;
  if (with_icon) out += w.space;
  out += w.power;
  if (addend != 0) {
    out += "(" + (attack ? w.attack : w.intellect) + "+" + Number(addend) + ")";
  } else {
    out += attack ? w.attack : w.intellect;
  }
  out += "x" + Number(percent) + w.percent;
  if (skill.count != 0) out += "x" + Number(skill.count) + "Hit";
  return out;
}

std::string FormatSkillHelp(const skill_info_t& skill) {
  std::string out = FormatIconTag(skill.id);
  out += Field(skill.name);
  out += kGrey;
  if (!Field(skill.note).empty()) {
    out += "(";
    out += Field(skill.note);
    out += ")";
  }
  out += W().line_end;
  out += FormatSkillText(skill, nullptr, false);
  return out;
}

std::string FormatItemHelp(const item_info_t& item, std::int32_t skill) {
  const Words& w = W();
  std::string out(Field(item.name));
  if (!Field(item.note).empty()) {
    out += std::string(kGrey) + "(";
    out += Field(item.note);
    out += ")";
  }
  if (item.id >= 0x01000000u && item.id <= 0x01FFFFFFu)
    out += w.holes + Number(GetLapisHoleCount(item.id)) + w.holes_close + w.space;
  out += w.line_end;
  AppendLines(out, Field(item.description));
  const std::uint32_t kind = item.id >> 24;
  if (kind >= 1 && kind <= 3) {
    bool any = false;
    for (int i = 0; i < 7; ++i) {
      const double v = item.stat_addends[i];
      if (v == 0.0) continue;
      any = true;
      // Infinite values are tested before ToInt, which would otherwise turn them into the end of
      // the 32-bit range and print that figure.
      if (!std::isfinite(v)) {
        out += w.stats[i] + w.infinity + w.space;
        continue;
      }
      const int n = ToInt(v);
      // Only figures from 1 up need a written plus; negative ones bring their own minus, and a
      // fraction that is cut to 0 stays unsigned.
      out += w.stats[i] + (n >= 1 ? "+" : "") + Number(n) + w.space;
    }
    if (any) out += w.line_end;
    // Writes the non-zero rates of one group, each in its element's colour, and tells whether it
    // wrote any. Rates are fractions: 0.25 prints as +25 with the percent sign.
    auto rates = [&](const double (&values)[6], const std::string (&labels)[6]) {
      bool written = false;
      for (int e = 0; e < 6; ++e) {
        if (values[e] == 0.0) continue;
        written = true;
        const int p = ToInt(values[e] * 100.0);
        out += std::string(kElementColours[e]) + labels[e] + (p >= 1 ? "+" : "") + Number(p) + w.percent + " ";
      }
      return written;
    };
    // The extra space separates the two groups and is added only when the first one wrote
    // something.
    if (rates(item.element_offense, w.offense)) out += " ";
    rates(item.element_defense, w.defense);
  }
  if (skill != 0) {
    skill_info_t info;
    GetSkillInfo(info, skill);
    out += FormatSkillText(info, kGrey, true);
  }
  return out;
}

}  // namespace gamedata
