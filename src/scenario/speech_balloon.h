// The scenario's speech balloon: one text balloon at a time, pointing at a place on the
// screen, that holds the script (through the selection busy count) while it shows. It shows
// for its own time; the reader's advance zeroes that time, so the balloon ends at its next
// draw, and clearing the scenario display closes it at once.
#pragma once

// Opens a balloon anchored at (x, y) in client pixels with the text ("\n" and "/" break
// lines) for `seconds`; a balloon already open is closed first. False, and nothing held,
// when the balloon cannot be made (its frame picture is missing) or the text is empty.
bool OpenSpeechBalloon(int x, int y, const char* text, double seconds);
bool IsBalloonOpen();
// The frame's time passes for the open balloon.
void StepSpeechBalloon(double step);
// The reader ended the page: the balloon's time runs out now.
void ZeroSpeechBalloonTimers();
// The draw step: draws the open balloon; one whose time has run out is closed instead and
// no longer holds the script.
void DrawSpeechBalloon();
// Closes the open balloon, if any, and lets go of the script.
void CloseSpeechBalloon();
