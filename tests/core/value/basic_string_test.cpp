#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/value/basic_string.h"

using velmora::string_t;

TEST(BasicString, EmptyAndNullTextsHaveNoBody) {
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    string_t s(text);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.body(), nullptr);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.length(), 0);
  }
  EXPECT_EQ(string_t::create_body("abc", 0), nullptr);
  EXPECT_EQ(string_t::format("%s", "").body(), nullptr);
  string_t s("x");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.empty());
}

TEST(BasicString, RangeKeepsEmbeddedBytesAndTerminates) {
  const char data[] = {'a', '\0', 'b', 'c'};
  string_t s(data, data + 3);
  EXPECT_EQ(s.length(), 3);
  EXPECT_EQ(s.c_str()[1], '\0');
  EXPECT_EQ(s.c_str()[3], '\0');
  std::ostringstream os;
  os << s << string_t();
  EXPECT_EQ(os.str(), std::string(data, 3));
}

TEST(BasicString, HashSamplesAboutTenBytes) {
  EXPECT_EQ(string_t("a").hash(), 0x050C5D7Eu);
  EXPECT_EQ(string_t().hash(), 0x811C9DC5u);
  // A byte of 0x80 and above enters sign-extended.
  std::uint32_t expected = (0x811C9DC5u * 0x01000193u) ^ 0xFFFFFF80u;
  EXPECT_EQ(string_t("\x80").hash(), expected);

  // A 25-byte text hashes bytes 0, 3, 6, ..., 24: changing byte 1 keeps the hash.
  std::string base(25, 'k');
  std::string other = base;
  other[1] = 'z';
  EXPECT_EQ(string_t(base.c_str()).hash(), string_t(other.c_str()).hash());
  other[3] = 'z';
  EXPECT_NE(string_t(base.c_str()).hash(), string_t(other.c_str()).hash());

  // The first hash is stored and shared by copies.
  string_t s("stored");
  EXPECT_EQ(s.body()->hash.load(), 0u);
  std::uint32_t h = s.hash();
  string_t copy = s;
  EXPECT_EQ(copy.body()->hash.load(), h);
  EXPECT_EQ(copy.cached_hash(), h);
}

TEST(BasicString, CopiesShareAndReleaseTheBody) {
  string_t a("shared");
  {
    string_t b = a;
    EXPECT_EQ(a.body(), b.body());
    EXPECT_EQ(a.body()->count.load(), 2);
  }
  EXPECT_EQ(a.body()->count.load(), 1);
  string_t moved = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT: checking the moved-from state on purpose
  EXPECT_STREQ(moved.c_str(), "shared");
}

TEST(BasicString, MakeLowerCopiesAndSparesDoubleByteCharacters) {
  string_t a("ABC");
  string_t b = a;
  b.make_lower();
  EXPECT_STREQ(a.c_str(), "ABC");
  EXPECT_STREQ(b.c_str(), "abc");
  EXPECT_NE(a.body(), b.body());

  // A lone owner still gets a fresh body.
  string_t c("Q");
  const void* before = c.body();
  string_t keep = c;  // keeps the old body alive so its address cannot be reused
  c.make_lower();
  EXPECT_NE(static_cast<const void*>(c.body()), before);

  // "ア" in CP932 is 83 41: its trail byte looks like 'A' and must stay.
  string_t katakana("\x83\x41Z");
  katakana.make_lower();
  EXPECT_STREQ(katakana.c_str(), "\x83\x41z");

  string_t none;
  none.make_lower();
  EXPECT_TRUE(none.empty());
}

TEST(BasicString, OrdersByMultibyteCharacters) {
  EXPECT_EQ(string_t("abc"), string_t("abc"));
  EXPECT_LT(string_t("abc"), string_t("abd"));
  EXPECT_LT(string_t(), string_t("a"));
  EXPECT_EQ(string_t(), string_t(""));
  // A half-width katakana (one byte, A1) sorts before a double-byte character (81 40).
  EXPECT_LT(string_t("\xA1"), string_t("\x81\x40"));
}

TEST(BasicString, FormatsLikePrintf) {
  EXPECT_STREQ(string_t::format("can't load. %s", "btItem").c_str(), "can't load. btItem");
  EXPECT_EQ(string_t::format("%d", 12345).length(), 5);
}

TEST(BasicString, WorksAsAHashMapKey) {
  std::unordered_map<string_t, int> map;
  map[string_t("one")] = 1;
  map[string_t("two")] = 2;
  EXPECT_EQ(map.at(string_t("one")), 1);
  EXPECT_EQ(map.count(string_t("three")), 0u);
}

TEST(BasicString, HandlesCrossThreads) {
  string_t s("threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([s] {
      for (int i = 0; i < 1000; ++i) {
        string_t copy = s;
        (void)copy.cached_hash();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(s.body()->count.load(), 1);
}
