// Screenshots: the view rectangle of the device's render target written to the user's
// "ss" folder (or a given path) in the file format the "CaptureFormat" setting selects.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// The image file format and extension of a "CaptureFormat" value (the image library's
// format numbers: 0 BMP, 1 JPG, 3 PNG, 4 DDS, 6 DIB). Any other value, such as one edited
// into the settings by hand, writes JPG, the setting's default.
int ScreenshotFileFormat(int captureFormat);
const char* ScreenshotExtension(int captureFormat);

// The path a screenshot is written to: `name` when it is not empty, else the "ss" folder
// of the write folder with "\YYMMDD_hhmmss" of `localTime`; the format's extension is added
// unless the path already has one. Empty when no path can be made.
std::string ScreenshotPath(const char* name, const std::tm& localTime, int captureFormat);

// The path itself when no file has it; else the first free "STEM_N.ext" (N from 2), so a
// second screenshot in the same second keeps the first.
std::string UnusedScreenshotPath(const std::string& path);

// Writes the screenshot; without a name it never replaces an earlier one. `name` (a buffer of `size` bytes, or null) gives the path; when it
// is given empty it receives the path written. False when the file could not be written.
bool TakeScreenshot(char* name, std::size_t size);

// A screenshot into the "ss" folder (never replacing an earlier one) whose file is encoded and
// written on a worker: the view is read now, and a PNG of the screen, some 100 ms of work, holds
// up no frame. False (logged) when it cannot be taken; an encoding or write that fails later is
// logged and leaves no file. `path` receives the path the file gets.
bool StartScreenshot(std::string* path);

// Returns when every screenshot started is written (or has failed).
void WaitForScreenshots();
