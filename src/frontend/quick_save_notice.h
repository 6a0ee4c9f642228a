// The word a quick save leaves on the screen: a save made without a question has no notice
// box (it must not stop the game for a click), so a text balloon says it for a moment and
// goes by itself. It points at the message window's QSAVE button while the button bar shows,
// else it stands at the top of the view.
#pragma once

// Shows the notice afresh (one at a time).
void ShowQuickSaveNotice();
// The frame's time passes; the notice goes when its time is up.
void StepQuickSaveNotice(double step);
// Takes the notice down at once (a load begins, shut-down).
void CloseQuickSaveNotice();
bool QuickSaveNoticeShown();
