// The widget list: one frame's input and draw pass over 50 widgets in 3 groups, where the
// head of the top group opens a small menu in a new group on Decide and that menu closes
// itself on the next event it gets (so every frame regroups, re-sorts and restarts walks).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "menu2/widgets.h"

namespace {

class BenchWidget : public menu2::CWidget {
 public:
  void Draw() override { ++draws; }
  std::uint32_t Input(const menu2::InputEvent& event, std::uint32_t flags) override {
    auto hook = onInput;  // the hook may destroy this widget
    if (hook) hook(event);
    return flags | menu2::kDispatchHandled;
  }
  std::function<void(const menu2::InputEvent&)> onInput;
  long draws = 0;
};

void BM_WidgetInputAndDrawPass(benchmark::State& state) {
  menu2::CWidgets& list = menu2::GetWidgets();
  std::vector<std::unique_ptr<BenchWidget>> widgets;
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < (g == 2 ? 16 : 17); ++i) {
      widgets.push_back(std::make_unique<BenchWidget>());
      if (i == 0 && g > 0) list.StartNewGroup(widgets.back().get());
      else if (i > 0) widgets.back()->JoinGroupOf(widgets[widgets.size() - 2].get());
    }
  }
  std::unique_ptr<BenchWidget> popup;
  BenchWidget* head = widgets.back().get();
  head->onInput = [&](const menu2::InputEvent& e) {
    if (e.id != menu2::Input_Decide || !(e.flags & menu2::kEventPressed) || popup) return;
    popup = std::make_unique<BenchWidget>();
    list.StartNewGroup(popup.get());
    popup->onInput = [&](const menu2::InputEvent&) { popup.reset(); };
  };
  unsigned char keys[256] = {};
  menu2::InputSnapshot in;
  in.keys = keys;
  int frame = 0;
  for (auto _ : state) {
    keys[28] = (frame++ & 1) ? 0x80 : 0;  // Enter pressed every other frame
    in.pointerX = frame & 255;
    in.pointerY = 100;
    in.now = frame / 60.0;
    list.SampleInput(in);
    list.DeliverQueued();
    list.Draw();
    list.EndFrame();
  }
  popup.reset();
  widgets.clear();
  list.ResetInput();
}
BENCHMARK(BM_WidgetInputAndDrawPass);

}  // namespace
