/*
 * Checks the text form of a settings tree, in which keys hold typed, named byte values. One test
 * builds a tree, serializes it, parses the text back and compares the two trees key by key and
 * value by value. The others hand the parser text directly: a hand-written file with loose forms,
 * an empty text, and damaged lines that must fail with a message naming a line. No state is shared
 * between the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/settings_format.h"

namespace {

using platform::ParseSettings;
using platform::SerializeSettings;
using platform::SettingsTree;

// The name, the key path and the data hold characters that the text form itself uses, such as
// quotes, "]", line ends and NUL, so the round trip passes only if they are escaped on the way out
// and restored on the way in.
TEST(SettingsFormat, EveryByteSurvivesARoundTrip) {
  SettingsTree tree;
  std::string awkward;
  for (int c = 0; c < 256; ++c) awkward.push_back(static_cast<char>(c));
  std::vector<std::uint8_t> bytes(awkward.begin(), awkward.end());
  // Drops the leading NUL and puts one at the end, so this type 1 value is bytes 1 to 255 closed
  // by its single NUL.
  std::string text = awkward.substr(1) + '\0';
  tree.SetValue("main\\sub]", awkward, 3, bytes.data(), bytes.size());
  tree.SetValue("main\\sub]", "text", 1, reinterpret_cast<const std::uint8_t*>(text.data()),
                text.size());
  tree.SetValue("main\\sub]", "", 4, bytes.data(), 4);
  tree.SetValue("", "q", 11, bytes.data(), 8);
  // Two bytes are too few for a 32-bit number; the length must survive as well as the type, so the
  // value may not come back padded to four.
  tree.SetValue("", "short dword", 4, bytes.data(), 2);
  // Bytes 65 to 67 are "ABC" with no NUL behind them; the parser must not add one.
  tree.SetValue("", "sz without end", 1, bytes.data() + 65, 3);
  tree.SetValue("", "type 0x7fffffff", 0x7fffffffu, bytes.data(), 0);
  tree.CreateKey("empty key");

  std::string error;
  auto again = ParseSettings(SerializeSettings(tree), &error);
  ASSERT_TRUE(again) << error;
  // The loops below index both trees with the same numbers, so unequal sizes have to stop the test
  // here. Comparing by index also requires the order of keys and values to be kept.
  ASSERT_EQ(again->keys().size(), tree.keys().size());
  for (std::size_t k = 0; k < tree.keys().size(); ++k) {
    const auto& a = tree.keys()[k];
    const auto& b = again->keys()[k];
    EXPECT_EQ(a.path, b.path);
    ASSERT_EQ(a.values.size(), b.values.size());
    for (std::size_t v = 0; v < a.values.size(); ++v) {
      EXPECT_EQ(a.values[v].name, b.values[v].name);
      EXPECT_EQ(a.values[v].type, b.values[v].type);
      EXPECT_EQ(a.values[v].data, b.values[v].data);
    }
  }
  // The text form stays plain ASCII lines.
  for (char c : SerializeSettings(tree))
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
}

TEST(SettingsFormat, ReadsHandWrittenFiles) {
  const char* text =
      "; comment\r\n"
      "VOSTREL-SETTINGS 1\r\n"
      "\r\n"
      "[Main]\r\n"
      "\"TextSpeed\"=dword:A\r\n"
      "@=\"default\"\r\n"
      "\"Rect\"=hex:\r\n"
      "[main]\r\n"
      "\"textspeed\"=dword:0000000c\r\n";
  std::string error;
  auto tree = ParseSettings(text, &error);
  ASSERT_TRUE(tree) << error;
  ASSERT_EQ(tree->keys().size(), 1u);  // [main] is [Main] again
  const auto* v = tree->FindValue("MAIN", "TEXTSPEED");
  ASSERT_TRUE(v);
  // The later dword:0000000c replaces the earlier dword:A, since names match without regard to
  // case; 0x0c is 12, stored with its lowest byte first.
  EXPECT_EQ(v->data, (std::vector<std::uint8_t>{12, 0, 0, 0}));
  ASSERT_TRUE(tree->FindValue("main", ""));
  EXPECT_TRUE(tree->FindValue("main", "Rect")->data.empty());
}

// Text with no lines at all needs no header, whereas a lone comment without one is refused in the
// next test. The error pointer may be null.
TEST(SettingsFormat, EmptyTextIsAnEmptyTree) {
  auto tree = ParseSettings("", nullptr);
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->keys().empty());
}

TEST(SettingsFormat, RejectsDamagedText) {
  // Put before most cases, so that what fails is the line after it and not a missing header.
  const char* header = "VOSTREL-SETTINGS 1\n";
  const std::string bad[] = {
      "garbage\n",
      "; only a comment\n",
      "VOSTREL-SETTINGS 2\n[main]\n",
      std::string(header) + "\"a\"=dword:1\n",  // value before any key
      std::string(header) + "[main\n",
      std::string(header) + "[main]x\n",
      std::string(header) + "[main]\n\"a\"=dword:\n",
      std::string(header) + "[main]\n\"a\"=dword:123456789\n",
      std::string(header) + "[main]\n\"a\"=dword:xyz\n",
      std::string(header) + "[main]\n\"a\"=qword:00000000000000000\n",
      std::string(header) + "[main]\n\"a\"=hex:0\n",
      std::string(header) + "[main]\n\"a\"=hex:00,\n",
      std::string(header) + "[main]\n\"a\"=hex:00;01\n",
      std::string(header) + "[main]\n\"a\"=hex(zz):00\n",
      std::string(header) + "[main]\n\"a\"=hex(1:00\n",
      std::string(header) + "[main]\n\"a\"=\"open\n",
      std::string(header) + "[main]\n\"a\"=\"bad \\q escape\"\n",
      std::string(header) + "[main]\n\"a\"=\"x\"trailing\n",
      std::string(header) + "[main]\n\"a\"\n",
      std::string(header) + "[main]\n\"a\\x4\"=dword:1\n",
      std::string(header) + "[main]\nname=dword:1\n",
      std::string(header) + "[main]\n\"a\"=string:x\n",
  };
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(ParseSettings(text, &error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos) << text;
  }
}

}  // namespace
