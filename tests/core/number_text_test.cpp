// Numbers in text keep "." as the decimal point whatever locale the process is in: a library
// (or, before the sandbox refused it, a script) that switches LC_NUMERIC to a comma locale
// must not make data readers take "1.5" for 1 or the log write "9,50".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "comma_locale.h"
#include "core/log.h"
#include "core/number_text.h"
#include "platform/debug_output.h"

namespace {

std::string Printed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

TEST(NumberText, ReadsAndWritesWithAPointInACommaLocale) {
  CommaLocale comma;
  if (!comma.set()) GTEST_SKIP() << "no localedef with the locale sources here";
  ASSERT_EQ(Printed(9.5), "9,50");  // the locale is in force for printf and strtod
  EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);

  EXPECT_EQ(ReadDouble("1.5"), 1.5);
  EXPECT_EQ(ReadFloat("-2.25"), -2.25f);
  char* end = nullptr;
  const char* text = " 3.5e2x";
  EXPECT_EQ(ReadDouble(text, &end), 350.0);
  EXPECT_EQ(end, text + 6);

  const struct {
    double value;
    const char* text;
  } cases[] = {
      {83886081, "83886081"}, {-83886082, "-83886082"}, {0.1, "0.1"},   {1.0 / 3, "0.333333"},
      {1.5e20, "1.5e+20"},    {1e15, "1e+15"},          {-0.5, "-0.5"}, {0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;

  {
    const CNumberScope numbers;
    EXPECT_EQ(Printed(9.5), "9.50");
  }
  EXPECT_EQ(Printed(9.5), "9,50");
}

TEST(NumberText, AThreadKeptInTheCLocaleIgnoresTheProcesssLocale) {
  CommaLocale comma;
  if (!comma.set()) GTEST_SKIP() << "no localedef with the locale sources here";
  std::string kept, plain;
  std::thread([&] {
    KeepThreadInCLocale();
    kept = Printed(9.5);
  }).join();
  std::thread([&] { plain = Printed(9.5); }).join();
  EXPECT_EQ(kept, "9.50");
  EXPECT_EQ(plain, "9,50");
}

TEST(NumberText, TheLogWritesNumbersWithAPoint) {
  CommaLocale comma;
  if (!comma.set()) GTEST_SKIP() << "no localedef with the locale sources here";
  platform::SetDebugOutputEnabled(false);
  const std::string path = comma.File("Vostrel.log");
  SetLogPath(path.c_str());
  ResetLogFirstWrite();
  LogPrint("price %.2f", 9.5);
  const std::string log = ScratchFolder::Read(path);
  SetLogPath("");
  ResetLogFirstWrite();
  platform::SetDebugOutputEnabled(true);
  EXPECT_EQ(log, "price 9.50\r\n");
}

}  // namespace
