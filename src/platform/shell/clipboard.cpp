/*
 * Passes text to and from SDL's clipboard, starting SDL's video system first if nobody has and
 * remembering that, so that ReleaseClipboard stops only what was started here.
 */
#include "platform/shell/clipboard.h"

#include <SDL.h>

#include "platform/log_sink.h"

namespace platform {

namespace {

bool g_clipboard_holds_video = false;

bool VideoStarted() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    g_clipboard_holds_video = true;
    return true;
  }
  LogLine("Clipboard: no video system: %s", SDL_GetError());
  return false;
}

}  // namespace

bool SetClipboardText(const std::string& utf8) {
  if (!VideoStarted()) return false;
  if (SDL_SetClipboardText(utf8.c_str()) == 0) return true;
  LogLine("Clipboard: the text was not taken: %s", SDL_GetError());
  return false;
}

std::string GetClipboardText() {
  if (!VideoStarted()) return "";
  char* text = SDL_GetClipboardText();
  // Copied before SDL's buffer is freed.
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}

void ReleaseClipboard() {
  if (!g_clipboard_holds_video) return;
  // Cleared so that a second call does not quit a video system someone else started since.
  g_clipboard_holds_video = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform
