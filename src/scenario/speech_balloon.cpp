/*
 * Keeps one balloon with its remaining time; a successful open adds one to the scenario's
 * selection busy count, and the close takes it back.
 */
#include "scenario/speech_balloon.h"

#include "graphics/balloon/text_balloon.h"
#include "scenario/scenario_state.h"

namespace {

struct SpeechBalloon {
  CTextBalloon* balloon = nullptr;
  double timeLeft = 0.0;
};

SpeechBalloon g_speech;

}  // namespace

bool OpenSpeechBalloon(int x, int y, const char* text, double seconds) {
  CloseSpeechBalloon();
  // Tested after the close above, so null or empty text still ends a balloon already showing.
  if (!text || !*text) return false;
  CTextBalloon* balloon = CTextBalloon::CreateWithText(x, y, text, nullptr);
  if (!balloon) return false;
  g_speech.balloon = balloon;
  g_speech.timeLeft = seconds > 0.0 ? seconds : 0.0;
  ++Scenario().selectionBusy;
  return true;
}

bool IsBalloonOpen() { return g_speech.balloon != nullptr; }

void StepSpeechBalloon(double step) {
  if (g_speech.balloon && step > 0.0) g_speech.timeLeft -= step;
}

void ZeroSpeechBalloonTimers() {
  if (g_speech.balloon) g_speech.timeLeft = 0.0;
}

void DrawSpeechBalloon() {
  if (!g_speech.balloon) return;
  // With 0.5 seconds left, a step of 0.6 leaves -0.1, so this draw closes the balloon.
  if (g_speech.timeLeft > 0.0) {
    g_speech.balloon->Draw();
    return;
  }
  CloseSpeechBalloon();
}

void CloseSpeechBalloon() {
  if (!g_speech.balloon) return;
  g_speech.balloon->Close();
  delete g_speech.balloon;
  g_speech = SpeechBalloon{};
  ScenarioState& s = Scenario();
  // The guard keeps a count already at zero from going negative.
  if (s.selectionBusy > 0) --s.selectionBusy;
}
