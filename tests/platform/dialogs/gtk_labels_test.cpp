/*
 * Runs the text and icon helpers of the GTK dialogs over small tables of inputs and expected
 * results. Menu texts go in as CP932 and labels come out as UTF-8, so the tables also hold
 * characters whose second byte looks like a markup sign.
 */
#include <gtest/gtest.h>

#include "platform/dialogs/gtk_labels.h"
#include "platform/text_encoding.h"

namespace {

TEST(GtkLabels, MenuTextsBecomeMnemonicLabels) {
  // "&" becomes GTK's mark "_", "&&" one plain "&", and a tab two spaces. A "_" in the text is
  // doubled, or GTK would take it for a mark.
  const struct {
    const char* text;  // UTF-8, given to the label in CP932
    const char* label;
  } cases[] = {
      {"ファイル(&F)", "ファイル(_F)"},
      {"元に戻す(&R)\tF1", "元に戻す(_R)  F1"},
      {"A&&B", "A&B"},
      {"snake_case", "snake__case"},
      {"ダウン", "ダウン"},  // "ダ" ends in the byte of "_" in CP932
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::GtkMnemonicLabel(platform::Utf8ToCp932(c.text)), c.label) << c.text;
}

// Pairs of "&" are read from the left: in "A&&&B" the first two make a plain "&" and the third
// marks B. A lone "&" with nothing after it marks nothing.
TEST(GtkLabels, OnlyAMarkedTextHasAMnemonic) {
  const struct {
    const char* text;
    bool mnemonic;
  } cases[] = {
      {"フルスクリーンで起動する(&F)", true}, {"A&&B", false}, {"A&&&B", true}, {"&", false},
      {"plain", false}, {"\x82&", false},  // "&" as a trail byte
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.text).find('\x82') == std::string::npos ? platform::Utf8ToCp932(c.text)
                                                                                 : std::string(c.text);
    EXPECT_EQ(platform::HasMnemonic(text), c.mnemonic) << c.text;
  }
}

TEST(GtkLabels, IconPixelsBecomeRgbaBytes) {
  // The colour 0x80112233 holds alpha in its top byte, and the expected bytes are 11 22 33 80,
  // with alpha moved to the end.
  const std::uint32_t argb[] = {0x80112233u, 0xFF445566u};
  int width = 0, height = 0;
  EXPECT_EQ(platform::IconRgba(CreateIconFromPixels(2, 1, argb), &width, &height),
            (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF}));
  EXPECT_EQ(width, 2);
  EXPECT_TRUE(platform::IconRgba(nullptr, &width, &height).empty());
}

}  // namespace
