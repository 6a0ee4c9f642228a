// Battle texts of group 0 for a test: the given numbers and texts, read in place of the demo's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/value/binary_value_writer.h"
#include "gamedata/bt_text.h"

inline void WriteBattleTexts(std::initializer_list<std::pair<const char*, const char*>> texts) {
  binary_value::writer_t w(true);
  {
    binary_value::writer_t general = w.begin_member_object("0");
    for (const auto& [number, text] : texts) {
      general.write_string(number);
      general.write_string(text);
    }
  }
  const std::vector<std::uint8_t> bytes = w.finish();
  velmora::clear_bt_text();
  velmora::read_bt_text(bytes.data(), bytes.size());
}
