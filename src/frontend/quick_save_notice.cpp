/*
 * Holds at most one balloon and a countdown beside it. Showing closes the previous balloon and
 * starts the time again, each step takes the frame's time off, and closing deletes the balloon.
 * The balloon pointer is the state they share: while it is null, steps and closing do nothing.
 */
#include "frontend/quick_save_notice.h"

#include "core/text_literal.h"
#include "graphics/balloon/text_balloon.h"
#include "core/globals.h"
#include "scenario/window_buttons.h"

namespace {

constexpr double kShownSeconds = 2.0;
// Above the picture's top edge there is no room: the balloon opens below this point.
constexpr int kTopAnchorY = 8;

CTextBalloon* g_notice = nullptr;
double g_timeLeft = 0.0;

}  // namespace

void ShowQuickSaveNotice() {
  CloseQuickSaveNotice();
  int x = static_cast<int>(g_presentParams.BackBufferWidth) / 2, y = kTopAnchorY;
  const RECT button = GetButtonRect(kButtonQSave);
  // An empty rectangle or a fully hidden bar keeps the default anchor. A button spanning 600 to
  // 640 moves x to its middle, 620.
  if (button.right > button.left && ButtonBarVisibility() > 0.0) {
    x = (button.left + button.right) / 2;
    y = button.top;
  }
  g_notice = CTextBalloon::CreateWithText(x, y, Sjis("ゲームデータを保存しました。"), nullptr);
  g_timeLeft = kShownSeconds;
}

void StepQuickSaveNotice(double step) {
  if (!g_notice || step <= 0.0) return;
  g_timeLeft -= step;
  if (g_timeLeft <= 0.0) CloseQuickSaveNotice();
}

void CloseQuickSaveNotice() {
  if (!g_notice) return;
  g_notice->Close();
  delete g_notice;
  g_notice = nullptr;
  g_timeLeft = 0.0;
}

bool QuickSaveNoticeShown() { return g_notice != nullptr; }
