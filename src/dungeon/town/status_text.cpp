/*
 * Builds the town's status and shop texts from plain values, reading no game state except the
 * label table. FormatText does the printing, and the stat formatters pass doubles through
 * TruncatedValue first, so what is compared is what is shown. The preview lines choose a colour
 * with Compare or CompareInts, build a left and a right half, and join them at a fixed byte
 * column. Padding is in bytes, which works because a full-width CP932 character takes two bytes
 * and two columns.
 */
#include "dungeon/town/status_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "core/text_literal.h"
#include "dungeon/town/menu_labels.h"

namespace {

const char* S(const char* utf8) { return Sjis(utf8); }

enum class Change { Same, Up, Down };

// Values compare as they are shown: truncated, and non-finite ones as unlimited (equal to
// each other, above every finite value).
Change Compare(double now, double preview) {
  // Truncation hides changes the player could not see: 99.1 to 99.9 is Same, while 99.9 to 100.2
  // reads 99 to 100 and is Up.
  const bool a = std::isfinite(now), b = std::isfinite(preview);
  if (!a && !b) return Change::Same;
  if (!a) return Change::Down;
  if (!b) return Change::Up;
  const std::int32_t n = TruncatedValue(now), p = TruncatedValue(preview);
  if (p > n) return Change::Up;
  if (p < n) return Change::Down;
  return Change::Same;
}

Change CompareInts(std::int32_t now, std::int32_t preview) {
  return preview > now ? Change::Up : preview < now ? Change::Down : Change::Same;
}

// Truncates after scaling, so a product that lands just under a whole number shows the lower one:
// 1.15 * 100.0 is slightly below 115 in binary and gives 114.
std::int32_t Percent(double rate) { return TruncatedValue(rate * 100.0); }

// The right half of a preview pair (also the whole HP and MP lines).
std::string RightHalf(std::int32_t label, double now, double preview) {
  // The colour tag is left open here because the text ends with the coloured value; the left
  // halves close theirs with "[]" so the colour does not run into the right half.
  switch (Compare(now, preview)) {
    case Change::Up:
      return FormatText(S("%s %s → [20ffff]%s"), GetMenuLabel(label), FormatStatValue(now).c_str(),
                        FormatStatValue(preview).c_str());
    case Change::Down:
      return FormatText(S("%s %s → [ff8000]%s"), GetMenuLabel(label), FormatStatValue(now).c_str(),
                        FormatStatValue(preview).c_str());
    default:
      return FormatText("%s %s", GetMenuLabel(label), FormatStatValue(now).c_str());
  }
}

// The left half's colour tags take ten bytes, so a changed half is padded ten bytes wider.
std::string JoinPreviewHalves(bool leftChanged, const std::string& left, const std::string& right) {
  // The ten bytes are "[20ffff]" (8) and "[]" (2), hence 18 + 10 = 28. Tags are not drawn, so both
  // forms put the right half in the same column.
  return FormatText(leftChanged ? S("%-28s　%s") : S("%-18s　%s"), left.c_str(), right.c_str());
}

}  // namespace

std::string FormatText(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Returns the full length needed even when the buffer is too small, which decides between the
  // two paths below; a negative result is a formatting error and gives an empty string.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  // The comparison is strict because the terminator needs a byte: 1023 characters fit, 1024 do
  // not.
  if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  // The first pass used up the argument list, so it has to be started again for the second.
  va_start(args, format);
  std::vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  // Drops the extra byte that held the terminator.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::int32_t TruncatedValue(double value) {
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases are
  // settled before the cast. Infinities end at the int limits; 3.9 gives 3 and -3.9 gives -3.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string FormatStatValue(double value) {
  // The sign takes two bytes in CP932, so with two spaces it fills the same four columns as "%4d".
  // NaN is shown this way too.
  if (!std::isfinite(value)) return std::string(S("∞")) + "  ";
  return FormatText("%4d", TruncatedValue(value));
}

const char* EasyStatusHpColour(std::int32_t hp, double maxHp) {
  // Written as a negated test so that NaN is caught along with zero and negative maxima, before
  // the division.
  if (!(maxHp > 0.0)) return "[ffffff]";
  const double ratio = hp / maxHp;
  // The limits belong to the lower band: 25 of 100 takes the first colour, 50 of 100 the second,
  // 51 of 100 is white.
  if (ratio <= 0.25) return "[ff8020]";
  if (ratio <= 0.5) return "[ffb030]";
  return "[ffffff]";
}

std::string EasyStatusNameLine(const std::string& name, std::int32_t hp, double maxHp) {
  return FormatText("%-8s %sHP%4d/%4d", name.c_str(), EasyStatusHpColour(hp, maxHp), hp, TruncatedValue(maxHp));
}

std::string EasyStatusLevelLine(bool poisoned, std::int32_t level, std::int32_t mp, double maxMp) {
  // A full-width space stands where the poison icon would be, so the level keeps its column.
  return FormatText(S("%sLv%2d　 MP%4d/%4d"), poisoned ? "{14}" : S("　"), level, mp, TruncatedValue(maxMp));
}

std::string EasyStatusMoneyLine(bool fragments, const std::string& itemName, std::int32_t stock, std::int32_t money) {
  // The fragment form uses the name and stock and ignores the money; the other form does the
  // reverse.
  if (fragments) return FormatText(S("%s：%3d個"), itemName.c_str(), stock);
  return FormatText(S("%s：　%7d%s"), GetMenuLabel(26), money, S("Ｇ"));
}

std::string EasyStatusTotalLine(const EasyStatusTotal& t) {
  // Zero and negative amounts both mean nothing is chosen, so callers may pass 0 or -1 for a quit
  // line.
  if (t.amount <= 0) {
    if (t.fragments) return FormatText(S("%s：　　---個"), GetMenuLabel(29));
    return FormatText(S("%s：-------%s"), GetMenuLabel(27), S("Ｇ"));
  }
  if (t.fragments)
    return FormatText(S("%s：　　%s%3d個"), GetMenuLabel(29), t.amount > t.fragmentsHeld ? "[ff7040]" : "[40b0ff]",
                      t.amount);
  // A sale is short when no piece is in stock, whatever the amount; a purchase is short when the
  // total exceeds the money, so 500 against 500 still passes.
  const bool short_ = t.selling ? t.stock < 1 : t.amount > t.money;
  return FormatText(S("%s：%s%7d%s"), GetMenuLabel(27), short_ ? "[ff7040]" : "[40b0ff]", t.amount, S("Ｇ"));
}

std::string StatusHeaderLine(std::int32_t partyIndex, const std::string& name, bool poisoned) {
  // An index outside the party has no icon of its own: the line starts with the name.
  const std::string icon = partyIndex >= 0 && partyIndex < 6 ? FormatText("{%02x}", partyIndex) : std::string();
  return FormatText("%s%s %s", icon.c_str(), name.c_str(), poisoned ? "{14}" : "");
}

std::string StatusLevelLine(std::int32_t level) { return FormatText("%s %d %s", GetMenuLabel(2), level, ""); }
std::string StatusNextLine(std::int32_t next) { return FormatText("%s %d", GetMenuLabel(3), next); }

std::string StatusPointsLine(std::int32_t labelId, std::int32_t value, double maximum) {
  return FormatText(S(" %s %d／%d"), GetMenuLabel(labelId), value, TruncatedValue(maximum));
}

std::string StatusPairLine(std::int32_t leftLabel, double left, std::int32_t rightLabel, double right) {
  auto half = [](std::int32_t label, double value) {
    // An unlimited value is written without "%3d", since there is no number to pad.
    if (!std::isfinite(value)) return FormatText(S(" %s ∞"), GetMenuLabel(label));
    return FormatText(" %s %3d", GetMenuLabel(label), TruncatedValue(value));
  };
  return FormatText(S("%-12s　%s"), half(leftLabel, left).c_str(), half(rightLabel, right).c_str());
}

std::string StatusElementLine(std::int32_t element, double attackRate, double defenceRate) {
  // Labels are found by offset: element 1 uses 12 for attack and 18 for defence, element 5 uses 16
  // and 22. The full-width percent sign is no printf conversion and needs no doubling.
  return FormatText(S(" %s%3d％　　%s%3d％"), GetMenuLabel(11 + element), Percent(attackRate),
                    GetMenuLabel(17 + element), Percent(defenceRate));
}

std::string StatusWeaponLine(const std::string& weaponName) {
  return FormatText(S("%-6s：%s"), GetMenuLabel(23), weaponName.empty() ? S("なし") : weaponName.c_str());
}

std::string StatusLapisLine(std::int32_t slot, const std::string& lapisName) {
  const char* name = lapisName.empty() ? S("なし") : lapisName.c_str();
  if (slot == 0) return FormatText(S("%-6s：%s"), GetMenuLabel(24), name);
  // Three full-width spaces fill the six bytes of the label on slot 0, which keeps the colons in
  // line.
  return FormatText(S("　　　：%s"), name);
}

std::string EmuPointsLine(std::int32_t labelId, double now, double preview) { return RightHalf(labelId, now, preview); }

std::string EmuPairLine(std::int32_t leftLabel, double leftNow, double leftPreview, std::int32_t rightLabel,
                        double rightNow, double rightPreview) {
  // Decided once for the left half, because it sets both the colour and the padding that
  // JoinPreviewHalves uses.
  const Change c = Compare(leftNow, leftPreview);
  const std::string now = FormatStatValue(leftNow), preview = FormatStatValue(leftPreview);
  std::string left;
  if (c == Change::Up)
    left = FormatText(S("%s %s → [20ffff]%s[]"), GetMenuLabel(leftLabel), now.c_str(), preview.c_str());
  else if (c == Change::Down)
    left = FormatText(S("%s %s → [ff8000]%s[]"), GetMenuLabel(leftLabel), now.c_str(), preview.c_str());
  else
    left = FormatText("%s %s", GetMenuLabel(leftLabel), now.c_str());
  return JoinPreviewHalves(c != Change::Same, left, RightHalf(rightLabel, rightNow, rightPreview));
}

std::string EmuElementLine(std::int32_t element, double attackNow, double attackPreview, double defenceNow,
                           double defencePreview) {
  // The comparison runs on the shown percentages, so 1.001 to 1.009 stays 100% and gets no arrow.
  const std::int32_t m = Percent(attackNow), o = Percent(attackPreview);
  const Change c = CompareInts(m, o);
  const char* attack = GetMenuLabel(11 + element);
  std::string left;
  if (c == Change::Up) left = FormatText(S("%s %3d%% → [20ffff]%3d%%[]"), attack, m, o);
  else if (c == Change::Down) left = FormatText(S("%s %3d%% → [ff8000]%3d%%[]"), attack, m, o);
  else left = FormatText("%s %3d%%", attack, m);
  const std::int32_t dm = Percent(defenceNow), dn = Percent(defencePreview);
  const char* defence = GetMenuLabel(17 + element);
  std::string right;
  switch (CompareInts(dm, dn)) {
    case Change::Up: right = FormatText(S("%s %3d%% → [20ffff]%3d%%"), defence, dm, dn); break;
    case Change::Down: right = FormatText(S("%s %3d%% → [ff8000]%3d%%"), defence, dm, dn); break;
    default: right = FormatText("%s %3d%%", defence, dm); break;
  }
  return JoinPreviewHalves(c != Change::Same, left, right);
}

std::string MaterialsCaption(const std::string& recipeName) {
  return FormatText(S("%-20s 必要/所持/装備"), recipeName.c_str());
}

std::string MaterialLine(bool first, const std::string& name, std::int32_t needed, std::int32_t have,
                         std::int32_t worn) {
  const char* colour = "";
  // For the base weapon a worn piece counts: needing 1 with 0 held and 1 worn is yellow, with 0
  // and 0 it is grey. A worn piece gives yellow even when the stock alone would do.
  if (first) colour = have + worn < needed ? "[a0a0a0]" : worn < 1 ? "" : "[ffff00]";
  else if (have < needed) colour = "[a0a0a0]";
  return FormatText("%s%-20s %3d /%3d /%3d", colour, name.c_str(), needed, have, worn);
}

std::string ShopLine(const ShopLineValues& v) {
  const char* colour = v.grey ? "[a0a0a0]" : "";
  // Equipment gets a worn column and other goods end at the stock. The caller decides whether the
  // line is grey.
  if (v.equipment) return FormatText(" %s%-20s %5d    %3d /%3d", colour, v.name.c_str(), v.price, v.stock, v.worn);
  return FormatText(" %s%-20s %5d    %3d", colour, v.name.c_str(), v.price, v.stock);
}

std::string TradeLine(const ShopLineValues& v) {
  const char* colour = v.grey ? "[a0a0a0]" : "";
  if (v.equipment)
    return FormatText(S(" %s%-20s %3d個    %3d /%3d"), colour, v.name.c_str(), v.price, v.stock, v.worn);
  // Goods that cannot be worn show dashes, which keep the worn column filled under the trade
  // list's caption.
  return FormatText(S(" %s%-20s %3d個    %3d / --"), colour, v.name.c_str(), v.price, v.stock);
}
