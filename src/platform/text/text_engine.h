// The text engine that stands in for GDI+ text: FreeType rasterises, fontconfig finds the
// font files. Owns the engine's start and stop and the status codes its calls report, which
// keep the numbering of GDI+'s Status so that log lines name them the same way.
#pragma once

namespace platform::text {

enum class Status : int {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21,
};

// Lets fontconfig load its configuration on a worker while the program does other start-up
// work; StartEngine then finds it ready. Optional.
void PrepareEngine();
// Starts FreeType and fontconfig. Ok when started (or already running).
Status StartEngine();
// Stops accepting new fonts; fonts that are still open keep the library until they close.
void StopEngine();
bool EngineStarted();

}  // namespace platform::text
