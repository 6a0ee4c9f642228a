// The input lines of a save into the save menu's 002 from the system menu and of its load back.
#pragma once

#include <string>

// From frame `at`: F6, the save item, the save menu's 002, Return on the notice; F6, the load
// item, 002, yes. The load is made by frame at + 142.
inline std::string SaveAndLoad(int at) {
  std::string text;
  const auto line = [&](int frame, const std::string& event) { text += std::to_string(at + frame) + " " + event + "\n"; };
  const auto key = [&](int frame, const char* name) {
    line(frame, std::string("key ") + name + " down");
    line(frame + 1, std::string("key ") + name + " up");
  };
  const auto slot = [&](int frame) {
    line(frame, "mouse move -2000 -2000");
    line(frame + 1, "mouse move 300 230");
    line(frame + 5, "mouse left down");
    line(frame + 6, "mouse left up");
  };
  key(0, "F6");
  key(12, "RETURN");
  slot(30);
  key(55, "RETURN");
  key(80, "F6");
  key(92, "DOWN");
  key(100, "RETURN");
  slot(115);
  key(140, "RETURN");
  return text;
}
