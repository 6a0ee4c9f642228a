// The one wrapper over zlib: raw deflate and inflate (no zlib header, no checksum), fed in
// pieces. Input the codec cannot take yet is kept, so callers never re-feed it; output waits
// in a fixed buffer until read.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

// No raw deflate stream inflates to more than 1032 bytes per packed byte (a 258-byte match in
// two bits): a stated size beyond that marks corrupt data before it sizes an allocation.
constexpr std::uint64_t kMaxInflateRatio = 1032;

class ZStream {
 public:
  enum Mode { kNone = 0, kDeflate = 1, kInflate = 2 };

  // Output capacity in bytes; -1 means 32768, 0 means no output buffer.
  explicit ZStream(int outputCapacity = -1);
  ~ZStream();
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;

  // Ends a running codec and forgets all input and output. A begin must follow.
  int Reset();
  int BeginInflate();
  // BeginInflate for a stream that inflated before: keeps zlib's state and window memory,
  // so many small jobs on one stream cost no allocation each.
  int RestartInflate();
  int BeginDeflate(int level);

  // Runs the codec once over the current input and output; the bytes produced join the
  // waiting output and go to *produced. Returns zlib's result (the flush value in mode 0).
  int Run(int flush, std::uint32_t* produced = nullptr);
  // Feeds input. Z_BUF_ERROR means input is left over until output is read; Z_MEM_ERROR
  // that it could not be kept; -1 that no codec was begun.
  int Write(const void* data, std::uint32_t size);
  // Hands out up to size bytes of output, running the codec straight into the destination
  // when nothing is waiting. The count copied, -1 when no codec was begun.
  int Read(void* destination, std::uint32_t size);

  int mode() const { return mode_; }
  // zlib's result of the codec's latest run, and whether it has reached the stream's end.
  int last_result() const { return lastResult_; }
  bool finished() const { return lastResult_ == Z_STREAM_END; }
  const char* message() const { return stream_.msg; }
  // The codec state, for whole-buffer jobs that point it at their own memory.
  z_stream& stream() { return stream_; }

 private:
  int RunCodec(int flush);
  int KeepInput(const Bytef* data, std::uint32_t size);
  void ResetOutput();

  int mode_ = kNone;
  z_stream stream_{};
  int lastFlush_ = Z_NO_FLUSH;
  int lastResult_ = Z_OK;
  std::vector<Bytef> pending_;  // input the codec has not taken
  std::vector<Bytef> output_;
  std::uint32_t waiting_ = 0;  // output bytes that end at the stream's output position
};
