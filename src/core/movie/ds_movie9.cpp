#include "core/movie/ds_movie9.h"

#include <cstring>
#include <new>

#include "core/log.h"
#include "core/main_window.h"
#include "core/result_names.h"
#include "graphics/d3d_application.h"
#include "platform/clock.h"
#include "platform/files/disk_path.h"
#include "platform/messages.h"
#include "platform/result_codes.h"

DSMovie9* g_movie = nullptr;

namespace {

constexpr UINT_PTR kPresentTimer = 1;
constexpr UINT kPresentMilliseconds = 10;
constexpr int kPrerollMilliseconds = 500;

std::function<double()>& Clock() {
  static std::function<double()> clock;
  return clock;
}

double Now() {
  if (Clock()) return Clock()();
  return static_cast<double>(platform::QueryCounter()) / static_cast<double>(platform::CounterFrequency());
}

// The presenting timer's window: our timers belong to windows.
HWND g_timerWindow = nullptr;

LRESULT TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPresentTimer) {
    if (g_movie && g_movie->playing) g_movie->Advance();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void StartTimer() {
  if (!g_timerWindow) g_timerWindow = CreateMessageWindow("movie", TimerWindowProc);
  SetTimer(g_timerWindow, kPresentTimer, kPresentMilliseconds);
}

void StopTimer() {
  if (g_timerWindow) KillTimer(g_timerWindow, kPresentTimer);
}

}  // namespace

std::map<HWND, DSMovie9*>& MovieWindowMap() {
  static std::map<HWND, DSMovie9*> map;
  return map;
}

void SetMovieClock(std::function<double()> clock) { Clock() = std::move(clock); }

DSMovie9::~DSMovie9() { Stop(this); }

void DSMovie9::FitVideoRect(int width, int height, const RECT& client, RECT* src, RECT* dst) {
  *src = RECT{0, 0, width, height};
  *dst = client;
  if (width <= 0 || height <= 0) return;
  int cw = client.right - client.left, ch = client.bottom - client.top;
  if (ch < height * cw / width) {
    int w = width * ch / height;
    dst->left = client.left + (cw - w) / 2;
    dst->right = dst->left + w;
  } else if (cw < width * ch / height) {
    int h = height * cw / width;
    dst->top = client.top + (ch - h) / 2;
    dst->bottom = dst->top + h;
  }
}

HRESULT DSMovie9::Stop(DSMovie9* player) {
  StopTimer();
  if (player->decoder) player->decoder->Stop();
  player->playing = false;
  if (player->sound) player->sound->Stop();
  player->sound.reset();
  if (player->picture) player->picture->Release();
  player->picture = nullptr;
  player->decoder.reset();
  player->events.clear();
  if (player->window) {
    auto& map = MovieWindowMap();
    if (auto it = map.find(player->window); it != map.end() && it->second == player) map.erase(it);
  }
  player->window = nullptr;
  player->shown_ = player->ended_ = player->problem_logged_ = false;
  return S_OK;
}

HRESULT DSMovie9::RenderFile(const char* path) {
  auto disk = platform::DiskPathFor(path);
  HRESULT hr = disk ? platform::movie::OpenMovieFile(*disk, &decoder) : HRESULT_FILE_NOT_FOUND;
  if (FAILED(hr)) return hr;
  sound = CreateMovieSound();
  return S_OK;
}

void DSMovie9::AttachControls(HWND target) {
  MovieWindowMap()[target] = this;
  window = target;
}

HRESULT DSMovie9::Open(const char* path, HWND target) {
  if (!target) target = g_mainWindow;
  Stop(this);
  path_ = path ? path : "";
  HRESULT hr = RenderFile(path_.c_str());
  if (FAILED(hr)) {
    LogPrint("%s: %s \"%s\"", "DSMovie9::Open", ResultName(hr), path_.c_str());
    Stop(this);
    return hr;
  }
  // The picture goes into the game's screen, the device's back buffer.
  RECT client{0, 0, 1024, 576};
  if (g_d3dApp && g_d3dApp->HasDevice()) {
    client.right = static_cast<LONG>(g_d3dApp->Parameters().BackBufferWidth);
    client.bottom = static_cast<LONG>(g_d3dApp->Parameters().BackBufferHeight);
    CreatePicture();
  }
  FitVideoRect(decoder->Width(), decoder->Height(), client, &source, &destination);
  AttachControls(target);
  return S_OK;
}

HRESULT DSMovie9::Play() {
  if (!decoder) return S_FALSE;
  decoder->Start();
  // Like a graph's preroll: the clock starts once the first picture and sound are there.
  decoder->WaitUntilReady(kPrerollMilliseconds);
  start_ = Now();
  sound->Start();
  playing = true;
  StartTimer();
  return S_OK;
}

HRESULT DSMovie9::SetVolume(LONG attenuation) {
  if (!g_movie || !g_movie->sound) return S_OK;
  HRESULT hr = g_movie->sound->SetVolume(attenuation);
  if (FAILED(hr)) LogPrint("%s: %s", "DSMovie9::SetVolume", ResultName(hr));
  return hr;
}

void DSMovie9::CreatePicture() {
  // Managed: the picture survives a device reset (a screen-mode switch).
  HRESULT hr = g_d3dApp->device->CreateTexture(static_cast<UINT>(decoder->Width()),
                                               static_cast<UINT>(decoder->Height()), 1, 0, D3DFMT_X8R8G8B8,
                                               D3DPOOL_MANAGED, &picture);
  if (FAILED(hr)) {
    LogPrint("%s: %s \"%s\"", "DSMovie9::CreatePicture", ResultName(hr), path_.c_str());
    picture = nullptr;
  }
}

void DSMovie9::UploadPicture(const platform::movie::VideoFrame& frame) {
  D3DLOCKED_RECT locked;
  if (!picture || FAILED(picture->LockRect(0, &locked, nullptr, 0))) return;
  const size_t row = static_cast<size_t>(decoder->Width()) * 4;
  for (int y = 0; y < decoder->Height(); ++y)
    std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                frame.pixels.data() + static_cast<size_t>(y) * decoder->Width(), row);
  picture->UnlockRect(0);
}

void DSMovie9::PresentPicture() {
  if (!picture || !shown_ || !g_d3dApp || !g_d3dApp->HasDevice()) return;
  if (FAILED(g_d3dApp->BeginScene())) return;
  g_d3dApp->Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* level = nullptr;
  IDirect3DDevice9* device = g_d3dApp->device;
  if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
      SUCCEEDED(picture->GetSurfaceLevel(0, &level)))
    device->StretchRect(level, &source, back, &destination, D3DTEXF_LINEAR);
  if (level) level->Release();
  if (back) back->Release();
  g_d3dApp->EndScene();
  g_d3dApp->Present();
}

HRESULT DSMovie9::Repaint(HWND target) {
  HRESULT hr = target == window && picture ? S_OK : E_FAIL;
  if (FAILED(hr)) {
    LogPrint("%s: %s", "DSMovie9::Repaint", ResultName(hr));
    return hr;
  }
  PresentPicture();
  return S_OK;
}

void DSMovie9::Advance() {
  if (!decoder) return;
  double t = Now() - start_;
  sound->Feed(*decoder, t);
  platform::movie::VideoFrame frame;
  if (decoder->TakeFrameAt(t, &frame)) {
    UploadPicture(frame);
    shown_ = true;
    PresentPicture();
  }
  if (!problem_logged_) {
    std::string problem = decoder->Problem();
    if (!problem.empty()) {
      LogPrint("%s: %s \"%s\"", "DSMovie9::Decode", problem.c_str(), path_.c_str());
      problem_logged_ = true;
    }
  }
  // A damaged movie ends where its data ends, like any other.
  if (!ended_ && decoder->Drained() && t >= decoder->EndTime()) {
    ended_ = true;
    events.push_back(EC_COMPLETE);
    PostMessageA(window, WM_APP_MOVIE_EVENT, 0, 0);
  }
}

void DSMovie9::HandleGraphEvents(DSMovie9* player) {
  if (!player->decoder) return;
  while (!player->events.empty()) {
    long code = player->events.front();
    player->events.pop_front();
    // The filter may close the movie, and with it this player.
    if (player->eventFilter && player->eventFilter(code) == 0) return;
    if (code == EC_COMPLETE) {
      StopTimer();
      player->playing = false;
    }
  }
}

HRESULT OpenMovie(const char* path) {
  CloseMovie();
  g_movie = new (std::nothrow) DSMovie9;
  if (!g_movie) return E_FAIL;
  return g_movie->Open(path, g_mainWindow);
}

void CloseMovie() {
  if (!g_movie) return;
  DSMovie9::Stop(g_movie);
  delete g_movie;
  g_movie = nullptr;
  if (g_timerWindow) {
    DestroyWindow(g_timerWindow);
    g_timerWindow = nullptr;
  }
}

bool IsMoviePlaying() { return g_movie && g_movie->playing; }

void HandleMovieEventMessage(HWND window) {
  if (!IsMoviePlaying()) return;
  auto& map = MovieWindowMap();
  if (auto it = map.find(window); it != map.end()) DSMovie9::HandleGraphEvents(it->second);
}
