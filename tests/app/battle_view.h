// What the battle's "battle view" log lines say about where an effect's target stood in the
// view as the effect was launched: its feet and the top of its head, projected by the
// camera of that frame.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The lines whose target's feet or head lay outside the view, each with its line; an empty
// list when every target was seen. The enemies' charge aura (effect 1001) is launched as the
// camera starts to swing onto the charging enemies, a few frames before it frames them, and
// stays on them until they act: its lines are left out. `count` receives the lines read.
inline std::vector<std::string> EffectsOutOfView(const std::string& log, int* count = nullptr) {
  std::vector<std::string> out;
  int seen = 0;
  const std::string marker = "battle view: effect ";
  for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    int effect = 0, unit = 0;
    float fx = 0, fy = 0, hx = 0, hy = 0;
    unsigned long w = 0, h = 0;
    if (std::sscanf(line.c_str(), "battle view: effect %d on unit %d, feet (%f, %f), head (%f, %f) in %lux%lu",
                    &effect, &unit, &fx, &fy, &hx, &hy, &w, &h) != 8) {
      out.push_back("unreadable: " + line);
      continue;
    }
    ++seen;
    if (effect == 1001) continue;
    const auto inside = [&](float x, float y) { return x >= 0 && y >= 0 && x < w && y < h; };
    if (!inside(fx, fy) || !inside(hx, hy)) out.push_back(line);
  }
  if (count) *count = seen;
  return out;
}

// The lines one under another, for a failure's message.
inline std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}
