// Pictures decoded ahead of their use on worker threads. A scene asks for the pictures it
// will show (Request); workers read each file, decode it and resample it into level 0 of the
// texture a load makes of it; the load (D3DTexture::Create, on the main thread) then takes
// the result (Take) and only uploads it. A load of a picture a worker is still decoding waits
// for it; one still queued, never asked for, or that a worker could not read or decode is
// loaded as it always was, so a missing or damaged picture is reported by the load itself,
// at the moment and in the words it always was.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/gpu/d3dx_texture.h"
#include "platform/image/image.h"

// What a worker made of one picture file.
struct DecodedPicture {
  std::vector<std::uint8_t> bytes;  // the file as read
  platform::image::Image image;     // level 0, decoded
  // Level 0 of the picture's texture (no bytes when the request asked for none).
  platform::gpu::PreparedLevel level;
};

struct PictureRequest {
  std::string path;
  // The load's size divisor (g_textureSizeDivisor); 0 decodes without preparing a level.
  unsigned divisor = 1;
  DWORD filter = D3DX_FILTER_NONE;
  D3DCOLOR colour_key = 0;
};

class PictureLoader {
 public:
  // Reads a whole file; false when it cannot (the loader says nothing about it).
  using Reader = std::function<bool(const std::string& path, std::vector<std::uint8_t>* bytes)>;

  // `byte_limit`: what the decoded pictures not yet taken may hold; requests past it are
  // refused (their loads decode as before).
  PictureLoader(Reader reader, unsigned workers, std::size_t byte_limit);
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Queues a picture; false when its path is already asked for, the limit is reached or the
  // loader is shut down. A picture kept by Defer is queued at once.
  bool Request(PictureRequest request);
  // Keeps a picture named for later until StartDeferred queues it: the scene on screen
  // meanwhile (the title, waiting for the player) has the memory and the workers to itself.
  // False as Request is.
  bool Defer(PictureRequest request);
  // Queues the pictures kept by Defer, in their order.
  void StartDeferred();
  // The picture asked for by `path`, waiting while a worker decodes it; null when it was
  // never asked for, is still queued or kept (the caller loads it itself at once, sooner than
  // a worker would), or could not be read or decoded. The path is forgotten either way.
  std::unique_ptr<DecodedPicture> Take(const std::string& path);
  // Forgets every picture not yet taken: kept and queued requests go, decoded pictures give
  // their memory back, and running ones are let go of when done (the game they were asked
  // for has ended; a later request decodes them anew).
  void Forget();
  // Forgets the one picture asked for by `path`, the same way.
  void Forget(const std::string& path);
  // Drops queued and kept requests and waits for the running ones, whose pictures can still
  // be taken; later requests are refused.
  void Shutdown();

  // True when no request is queued or being decoded (kept ones are not).
  bool Idle() const;
  std::size_t HeldBytes() const;
  // Requests not yet taken (kept, queued, running, or decoded and waiting).
  std::size_t Outstanding() const;

 private:
  enum class State { Deferred, Queued, Running, Done };
  struct Entry {
    PictureRequest request;
    State state = State::Queued;
    std::unique_ptr<DecodedPicture> picture;
    std::size_t bytes = 0;
    bool forgotten = false;  // running when Forget was called: let go of once done
  };

  // Lets go of an entry not taken (see Forget); under the mutex.
  void ForgetEntry(std::unordered_map<std::string, Entry>::iterator it);
  void Work();
  std::unique_ptr<DecodedPicture> Decode(const PictureRequest& request) const;

  Reader reader_;
  std::size_t byte_limit_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;  // workers wait for requests
  std::condition_variable done_;    // Take waits for a running picture
  std::unordered_map<std::string, Entry> entries_;
  std::deque<std::string> queue_;
  std::deque<std::string> deferred_;
  std::size_t held_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The texture side D3DTexture::Create gives a picture of width x height under a size
// divisor: the power-of-two square that holds the divided picture.
unsigned PictureTextureSide(unsigned width, unsigned height, unsigned divisor);

// The game's loader: two workers, files through the resource file access. Made at its first
// use; EndPictureLoader shuts it down (before the file access and the device go).
PictureLoader& GamePictureLoader();
void EndPictureLoader();
// Queues the game loader's pictures kept for later (see Defer).
void StartDeferredPictures();
// The game loader forgets the pictures not yet taken (see Forget), or the one of `path`.
void ForgetDecodedPictures();
void ForgetDecodedPicture(const std::string& path);
// The game loader's picture for a load by path, or null (see Take); none while it is ended.
std::unique_ptr<DecodedPicture> TakeDecodedPicture(const char* path);
