/*
 * Keeps the FreeType library that open fonts share and loads fontconfig, with one mutex over both.
 * PrepareEngine can start the loading on a thread, which StartEngine joins before it creates the
 * library. StopEngine drops the reference held here, so the library lives on until its last holder
 * lets go.
 */
#include "platform/text/text_engine.h"

#include <fontconfig/fontconfig.h>

#include <thread>

#include "platform/text/freetype_library.h"
#include "platform/text/glyph_workers.h"
#include "platform/text/text_extent.h"

namespace platform::text {

namespace {

std::mutex& EngineLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<FreeTypeLibrary>& Running() {
  static std::shared_ptr<FreeTypeLibrary> library;
  return library;
}

// fontconfig reading its configuration and caches ahead of StartEngine (see PrepareEngine).
struct WarmUp {
  std::thread thread;
  ~WarmUp() {
    if (thread.joinable()) thread.join();
  }
};

WarmUp& TheWarmUp() {
  static WarmUp warmUp;
  return warmUp;
}

}  // namespace

FreeTypeLibrary::~FreeTypeLibrary() {
  if (library) FT_Done_FreeType(library);
}

std::shared_ptr<FreeTypeLibrary> CurrentLibrary() {
  std::lock_guard guard(EngineLock());
  return Running();
}

void PrepareEngine() {
  std::lock_guard guard(EngineLock());
  WarmUp& warmUp = TheWarmUp();
  // A finished thread stays joinable until joined, and assigning over it would end the process.
  if (Running() || warmUp.thread.joinable()) return;
  warmUp.thread = std::thread([] { FcInit(); });
}

Status StartEngine() {
  std::lock_guard guard(EngineLock());
  // Waiting with the lock held cannot deadlock, since the thread calls FcInit and never takes this
  // lock.
  if (TheWarmUp().thread.joinable()) TheWarmUp().thread.join();
  if (Running()) return Status::Ok;
  // fontconfig keeps its configuration for the whole process; it is loaded once here.
  if (!FcInit()) return Status::FontFamilyNotFound;
  auto library = std::make_shared<FreeTypeLibrary>();
  if (FT_Init_FreeType(&library->library) != 0) {
    // Null keeps the destructor from closing a library that never opened.
    library->library = nullptr;
    return Status::GenericError;
  }
  Running() = std::move(library);
  return Status::Ok;
}

void StopEngine() {
  StopGlyphWorkers();
  ForgetRecentFonts();
  std::lock_guard guard(EngineLock());
  Running().reset();
}

bool EngineStarted() {
  std::lock_guard guard(EngineLock());
  return Running() != nullptr;
}

}  // namespace platform::text
