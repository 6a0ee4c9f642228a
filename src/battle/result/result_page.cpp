// The default result page: a message menu of the toolkit with one row per line in the
// battle's font (each line also goes to the log); deciding on it closes the page.
#include "battle/result/result_page.h"

#include <cstdint>
#include <memory>

#include "battle/phase/phase_host.h"
#include "battle/phase/phase_support.h"
#include "core/audio/music.h"
#include "core/audio/sound_cache.h"
#include "core/log.h"
#include "menu2/grid_menu.h"

namespace velmora::battle {

namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::GridT;

// A line that cannot be chosen: no cursor on it, skipped by the cursor, a decide on it
// reaches the callback without a cell.
constexpr std::uint32_t kMessageLine = 0x1A;

class menu_page_t : public result_page_t, public std::enable_shared_from_this<menu_page_t> {
 public:
  void show(const std::vector<std::string>& lines, std::function<void()> closed) override {
    closed_ = std::move(closed);
    std::weak_ptr<menu_page_t> weak = weak_from_this();
    menu_ = CMenu2::CreateDefaultMenu([weak](CMenu2&, bool, const GridT*) {
      if (auto self = weak.lock(); self && self->closed_) {
        auto closed = std::move(self->closed_);
        closed();
      }
    });
    if (!menu_) return;
    // One line a row, in the menu's one column (adding a cell marks the menu's layout, view
    // and cursor for update: the message menu's flag bits are no cell flags). The lines are
    // message lines, not choices: no cursor stops on them, so no pulsing bar washes the first
    // one out, and a decide anywhere dismisses the page.
    for (const std::string& line : lines) {
      menu_->AddCell(CMenu2Item(kMessageLine, line.c_str(), 0, std::string()));
      LogPrint("battle result: %s", line.c_str());
    }
    menu_->decideWithoutCell = true;
    // The battle's own 20-point font, and the rows wrapping as in the toolkit's message boxes.
    if (auto font = get_font(20)) menu_->SetFont(std::move(font));
    menu_->EnableWrap();
    menu_->AutoSize();
  }
  void hide() override {
    if (menu_) menu_->SetEnabled(false);
  }

 private:
  std::shared_ptr<CMenu2> menu_;
  std::function<void()> closed_;
};

}  // namespace

std::shared_ptr<result_page_t> phase_host_t::make_result_page() { return std::make_shared<menu_page_t>(); }

void phase_host_t::play_sound(const char* name) { sound::play(name, 1.0f, 0.0f); }

void phase_host_t::fade_music(int milliseconds) { FadeMusic(milliseconds, 0); }

}  // namespace velmora::battle
