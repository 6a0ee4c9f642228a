/*
 * Reads typed words that switch the overlay and its commands, and draws the watch texts over a
 * dark band. input() changes the flags that draw() tests before it runs the command callbacks. The
 * constructor registers draw_watches() under 't', and that method calls gather_lines() first, so
 * the text pointers and the band's height belong to the same frame.
 */
#include "framework/debug.h"

#include <cctype>
#include <string>
#include <string_view>

#include "core/audio/sound_cache.h"
#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "framework/graphic/blend.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_font.h"
#include "platform/input/key_codes.h"

namespace velmora {

namespace {

// DirectInput sets the top bit of a key's byte while the key is down; without an input object the
// key counts as up.
bool apps_key_held() { return g_diApp && (g_diApp->keys[DIK_APPS] & 0x80) != 0; }

// The typed text ends with the word (letter case ignored); the text is kept.
bool typed_text_ends_with(std::string_view word) {
  const std::string& typed = WindowProcState().typed_text;
  if (typed.size() < word.size()) return false;
  std::string_view tail = std::string_view(typed).substr(typed.size() - word.size());
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

void play_switch_sound(bool now_on) { sound::play(now_on ? "se001" : "se002", 1.0f, 0.0f); }

}  // namespace

debug_t::debug_t() {
  // Direct3D 9 puts pixel centres on whole coordinates, so edges from -0.5 to 1023.5 cover exactly
  // 1024 columns.
  const float w = kScreenWidth - 0.5f, h = kScreenHeight - 0.5f;
  band_ = {{{-0.5f, -0.5f, 0, 1, 0x80000000u},
            {w, -0.5f, 0, 1, 0x80000000u},
            {w, h, 0, 1, 0x80000000u},
            {-0.5f, h, 0, 1, 0x80000000u}}};
  command_t& watches = commands_['t'];
  watches.callback = [this] { draw_watches(); };
  watches.value = 1;
  watches.pass = 1;
}

debug_t::~debug_t() {
  if (font_) font_->Release();
}

bool debug_t::unlock_allowed() {
#ifdef VOSTREL_DEVELOPER_BUILD
  return true;
#else
  return g_Settings.DeveloperOverlay != 0;
#endif
}

int debug_t::add_watch(line_function_t line) {
  if (!line) return 0;
  int id = 1;
  // The map is ordered, so its last key is the largest id. An id is given out again once the
  // largest watch is removed: after 1, 2, 3 and the removal of 3, the next is 3.
  if (!watches_.empty() && watches_.rbegin()->first != -1) id = watches_.rbegin()->first + 1;
  watches_[id] = {std::move(line), basic_string_t<char>()};
  return id;
}

void debug_t::input() {
  if (!unlock_allowed() || !apps_key_held()) return;
  if (CheckTypedText("lumenpick")) {
    on_ = !on_;
    play_switch_sound(on_);
  }
  if (!on_ || !typed_text_ends_with("visible")) return;
  // Each command answers to its key followed by the word, so "tvisible" toggles the watch lines.
  for (auto& [key, command] : commands_) {
    std::string word(1, key);
    word += "visible";
    if (CheckTypedText(word.c_str())) {
      command.visible = !command.visible;
      play_switch_sound(command.visible);
      return;
    }
  }
  CheckTypedText(nullptr);
}

void debug_t::draw() {
  if (!on_) return;
  for (auto& [key, command] : commands_)
    if (command.visible && command.pass == 1 && command.callback) command.callback();
}

bool debug_t::gather_lines() {
  if (watches_.empty()) return false;
  lines_.clear();
  for (auto& [id, watch] : watches_) {
    // The text is not cleared first: the callback receives what it left there last time.
    watch.first(watch.second);
    // The stored pointers lead into the strings kept in watches_, so they must not be used after a
    // watch is changed or removed.
    if (!watch.second.empty()) lines_.push_back(watch.second.c_str());
  }
  if (lines_.empty()) return false;
  // Three lines give 576 - 42 - 1.5 = 532.5, just above the topmost text row at 534.
  const float top = kScreenHeight - kLineHeight * static_cast<float>(lines_.size()) - 1.5f;
  band_[0].y = top;
  band_[1].y = top;
  return true;
}

void debug_t::draw_watches() {
  if (!gather_lines()) return;
  if (!font_) {
    LOGFONTA style = DefaultFontTemplate();
    style.lfHeight = 13;
    style.lfWeight = 400;
    style.lfCharSet = SHIFTJIS_CHARSET;
    style.lfQuality = 3;  // not antialiased
    D3DFont* made = nullptr;
    // On failure font_ stays null, so the next draw tries again.
    if (FAILED(D3D_GetFont(&made, &style, 256, 0)) || !made) {
      if (made) made->Release();
      return;
    }
    font_ = made;
    font_->colour = 0xFF00FF00u;
  }
  IDirect3DDevice9* device = graphic::device();
  if (!device) return;
  {
    graphic::render_state_guard_t specular(D3DRS_SPECULARENABLE, DWORD{0});
    graphic::render_state_guard_t lighting(D3DRS_LIGHTING, DWORD{0});
    graphic::render_state_guard_t fog(D3DRS_FOGENABLE, DWORD{0});
    graphic::render_state_guard_t zenable(D3DRS_ZENABLE, DWORD{0});
    graphic::render_state_guard_t zwrite(D3DRS_ZWRITEENABLE, DWORD{0});
    graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, DWORD{1});
    graphic::render_state_guard_t alpha_func(D3DRS_ALPHAFUNC, DWORD{D3DCMP_GREATER});
    graphic::render_state_guard_t alpha_ref(D3DRS_ALPHAREF, DWORD{0});
    graphic::blend_guard_t blend(0);
    graphic::texture_guard_t texture(0, nullptr);
    graphic::fvf_guard_t fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, band_.data(), sizeof(band_vertex_t));
    // The first watch gets the bottom row at 562, and later ones stack upwards.
    int y = static_cast<int>(kScreenHeight) - kLineHeight;
    for (const char* line : lines_) {
      D3DFont::DrawAt(font_, 1, y, line);
      y -= kLineHeight;
    }
  }
}

}  // namespace velmora
