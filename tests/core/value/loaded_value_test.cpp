/*
 * Loads small data files through loaded_value_t and checks both the parsed tree and the failure
 * path. A request holds a name and two flags: with the first set, a key stored as Key is found as
 * key, and with it clear the case stays; the second decides whether a failed load throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/files/files_fixture.h"
#include "core/value/binary_value_convert.h"
#include "core/value/loaded_value.h"

using velmora::loaded_value_t;

namespace {

class LoadedValue : public FilesFixture {};

// A load that returns normally gives the empty string, so "" stands for no throw in the checks
// below.
std::string ThrownBy(const loaded_value_t::request_t& request) {
  try {
    loaded_value_t::load(request);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}


TEST_F(LoadedValue, ParsesTheDataFileAndKeepsItsBuffer) {
  Put("data/btText.dat", std::string("\x09\x17\x03Key\x14\x05\x80", 8));
  loaded_value_t loaded = loaded_value_t::load({"btText", true, true});
  EXPECT_EQ(binary_value::to_int_or(loaded.root().find("key"), 0), 5);

  // Moving keeps the leaves pointing into the moved buffer.
  loaded_value_t moved = std::move(loaded);
  EXPECT_EQ(binary_value::to_int_or(moved.root().find("key"), 0), 5);

  loaded_value_t as_is = loaded_value_t::load({"btText", false, false});
  EXPECT_NE(as_is.root().find("Key"), nullptr);
}

TEST_F(LoadedValue, FailuresThrowOnlyWhenAsked) {
  Put("data/empty.dat", "");
  Put("data/scalar.dat", std::string("\x14\x05", 2));
  struct Case {
    const char* name;
    const char* thrown;
  } cases[] = {
      {"nothing", "can't load. nothing"},
      {"empty", "can't load. empty"},
      {"scalar", "can't deserialize. scalar"},
      {"..\\outside", "can't load. ..\\outside"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThrownBy({c.name, false, true}), c.thrown) << c.name;
    EXPECT_EQ(ThrownBy({c.name, false, false}), "") << c.name;
    // Without the throw, a failed load still hands back a value, and its root is empty.
    EXPECT_TRUE(loaded_value_t::load({c.name, false, false}).root().is_empty()) << c.name;
  }
}

}  // namespace
