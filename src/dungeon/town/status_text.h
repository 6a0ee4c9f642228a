// The texts of the town's status windows and shop lines, made from plain values so that
// every format can be checked on its own: party status lines, a member's status lines, the
// equipment preview's comparisons, the synthesis materials and the shop and trade lines.
// Texts are CP932; the layouts count bytes. Each call returns its own string.
#pragma once

#include <cstdint>
#include <string>

// printf into a new string (CP932 bytes in, bytes out).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A value truncated toward zero and held to the int range.
std::int32_t TruncatedValue(double value);

// "%4d", or "∞" and two spaces for a value that is not finite.
std::string FormatStatValue(double value);

// Party status: the HP colour tag, the name line and the level line of a member.
const char* EasyStatusHpColour(std::int32_t hp, double maxHp);
std::string EasyStatusNameLine(const std::string& name, std::int32_t hp, double maxHp);
std::string EasyStatusLevelLine(bool poisoned, std::int32_t level, std::int32_t mp, double maxMp);
// Line 26: the money, or in the fragment form the item's name and stock.
std::string EasyStatusMoneyLine(bool fragments, const std::string& itemName, std::int32_t stock,
                                std::int32_t money);
// Line 27: the total (buying, selling) or the fragments needed, grey dashes for no amount.
struct EasyStatusTotal {
  bool fragments = false;
  bool selling = false;
  std::int32_t amount = 0;
  std::int32_t fragmentsHeld = 0;  // fragment form
  std::int32_t stock = 0;          // selling: the stock of the item sold
  std::int32_t money = 0;          // buying
};
std::string EasyStatusTotalLine(const EasyStatusTotal& total);

// Member status.
std::string StatusHeaderLine(std::int32_t partyIndex, const std::string& name, bool poisoned);
std::string StatusLevelLine(std::int32_t level);
std::string StatusNextLine(std::int32_t next);
std::string StatusPointsLine(std::int32_t labelId, std::int32_t value, double maximum);
// Items 6 and 7: two values with their labels.
std::string StatusPairLine(std::int32_t leftLabel, double left, std::int32_t rightLabel, double right);
// Items 12-16, element 1 (fire) to 5 (dark).
std::string StatusElementLine(std::int32_t element, double attackRate, double defenceRate);
std::string StatusWeaponLine(const std::string& weaponName);
std::string StatusLapisLine(std::int32_t slot, const std::string& lapisName);

// Equipment preview: now and with the candidate.
std::string EmuPointsLine(std::int32_t labelId, double now, double preview);
std::string EmuPairLine(std::int32_t leftLabel, double leftNow, double leftPreview, std::int32_t rightLabel,
                        double rightNow, double rightPreview);
std::string EmuElementLine(std::int32_t element, double attackNow, double attackPreview, double defenceNow,
                           double defencePreview);

// Synthesis materials: the caption and one line (first: the base weapon, counting a worn piece).
std::string MaterialsCaption(const std::string& recipeName);
std::string MaterialLine(bool first, const std::string& name, std::int32_t needed, std::int32_t have,
                         std::int32_t worn);

// Shop and trade lines.
struct ShopLineValues {
  std::string name;
  bool equipment = false;
  std::int32_t price = 0;  // the trade: the fragments asked
  std::int32_t stock = 0;
  std::int32_t worn = 0;
  bool grey = false;
};
std::string ShopLine(const ShopLineValues& v);
std::string TradeLine(const ShopLineValues& v);
