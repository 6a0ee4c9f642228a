// The movie player: one movie file (path kind 3) decoded on a worker, its pictures drawn
// letterboxed through the graphics device over the game's screen and its sound played
// through the sound device. The player presents its own frames on a 10 ms timer, so the
// frame tick only waits while a movie plays; when the movie ends it posts the private
// message 1115 to its window, whose procedure lets the player handle its events.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/movie/movie_sound.h"
#include "platform/movie/movie_decoder.h"
#include "platform/win_types.h"

class IDirect3DTexture9;

// Graph events.
constexpr long EC_COMPLETE = 1;

class DSMovie9 {
 public:
  // Called for each event before it is handled; 0 ends the handling of the queued events.
  using EventFilter = std::function<int(long event_code)>;

  DSMovie9() = default;
  ~DSMovie9();
  DSMovie9(const DSMovie9&) = delete;
  DSMovie9& operator=(const DSMovie9&) = delete;

  HRESULT Open(const char* path, HWND window);
  HRESULT Play();
  // On the process-wide player.
  static HRESULT SetVolume(LONG attenuation);
  HRESULT Repaint(HWND window);
  static void HandleGraphEvents(DSMovie9* player);
  // Tears the player down (it can be opened again); returns 0.
  static HRESULT Stop(DSMovie9* player);
  // The source rectangle (the whole picture) and the destination: the client rectangle
  // reduced to the picture's proportions and centred.
  static void FitVideoRect(int width, int height, const RECT& client, RECT* source, RECT* destination);

  // The timer's work: sound, the picture due now, the end.
  void Advance();

  HWND window = nullptr;
  bool playing = false;
  EventFilter eventFilter;
  std::unique_ptr<platform::movie::MovieDecoder> decoder;
  std::unique_ptr<MovieSound> sound;
  // The current picture: a texture of the device, the size of the video.
  IDirect3DTexture9* picture = nullptr;
  RECT source;
  RECT destination;
  std::deque<long> events;

 private:
  HRESULT RenderFile(const char* path);
  void AttachControls(HWND target);
  void CreatePicture();
  void UploadPicture(const platform::movie::VideoFrame& frame);
  void PresentPicture();

  std::string path_;
  double start_ = 0.0;
  bool shown_ = false;
  bool ended_ = false;
  bool problem_logged_ = false;
};

// The open player (null when none).
extern DSMovie9* g_movie;
// Players by their window.
std::map<HWND, DSMovie9*>& MovieWindowMap();

HRESULT OpenMovie(const char* path);
void CloseMovie();
bool IsMoviePlaying();
// The private message 1115 for `window`: while a movie plays, its player drains its events.
void HandleMovieEventMessage(HWND window);

// The movie clock in seconds (tests install their own; null restores the real one).
void SetMovieClock(std::function<double()> clock);
