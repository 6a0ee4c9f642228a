// The battle framework's developer overlay: numbered watch lines drawn in green over a
// half-transparent band at the bottom of the screen, switched on and its parts shown by
// words typed while the Applications key is held. The words work only in developer builds
// or when the "DeveloperOverlay" setting is on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/value/basic_string.h"
#include "platform/gpu/d3d9_device.h"

class D3DFont;

namespace velmora {

class debug_t {
 public:
  using line_function_t = std::function<void(basic_string_t<char>&)>;
  struct command_t {
    std::function<void()> callback;
    int value = 0;
    int pass = 0;
    bool visible = false;
  };
  struct band_vertex_t {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };

  static constexpr float kScreenWidth = 1024.0f;
  static constexpr float kScreenHeight = 576.0f;
  static constexpr int kLineHeight = 14;

  debug_t();
  ~debug_t();
  debug_t(const debug_t&) = delete;
  debug_t& operator=(const debug_t&) = delete;

  // 0 for an empty function; else 1 for the first watch (or after id -1), the largest + 1.
  int add_watch(line_function_t line);
  void remove_watch(int id) { watches_.erase(id); }
  // The typed words; called once per update of the owning process.
  void input();
  // The visible commands of the screen pass, in key order (only while on).
  void draw();

  // Whether the typed words may unlock the overlay in this run.
  static bool unlock_allowed();

  bool on() const { return on_; }
  void set_on(bool on) { on_ = on; }
  std::map<char, command_t>& commands() { return commands_; }
  const std::vector<const char*>& lines() const { return lines_; }
  const std::array<band_vertex_t, 4>& band() const { return band_; }
  // Gathers the watch lines and places the band; false when there is nothing to show.
  bool gather_lines();
  // The callback of 't': the band and the lines.
  void draw_watches();

 private:
  bool on_ = false;
  std::map<char, command_t> commands_;
  std::map<int, std::pair<line_function_t, basic_string_t<char>>> watches_;
  std::vector<const char*> lines_;
  D3DFont* font_ = nullptr;
  std::array<band_vertex_t, 4> band_;
};

}  // namespace velmora
