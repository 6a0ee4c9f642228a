/*
 * Drives a single z_stream as either a raw deflater or a raw inflater. A Begin call picks the
 * codec, Write feeds it input and Read takes the output, while Reset goes back to having no codec.
 * Input the codec refuses moves into pending_; output not yet read lies in output_ directly before
 * the stream's next_out, waiting_ bytes long. The flush value last given to Run is remembered and
 * used again by later Write and Read calls.
 */
#include "core/value/zstream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
char kNotBegun[] = "Call deflate/inflate first.";
}

ZStream::ZStream(int outputCapacity) : output_(outputCapacity < 0 ? 32768 : outputCapacity) {}

ZStream::~ZStream() { Reset(); }

void ZStream::ResetOutput() {
  stream_.next_out = output_.empty() ? nullptr : output_.data();
  stream_.avail_out = static_cast<uInt>(output_.size());
  waiting_ = 0;
}

int ZStream::Reset() {
  // The codec must be ended before stream_ is zeroed, because stream_ holds the only pointer to
  // zlib's own memory.
  if (mode_ == kDeflate) deflateEnd(&stream_);
  if (mode_ == kInflate) inflateEnd(&stream_);
  mode_ = kNone;
  stream_ = z_stream{};
  lastFlush_ = Z_NO_FLUSH;
  lastResult_ = Z_OK;
  pending_.clear();
  ResetOutput();
  return Z_OK;
}

int ZStream::BeginInflate() {
  Reset();
  // Negative window bits tell zlib to expect raw data without header or checksum; BeginDeflate
  // must use the same form.
  const int result = inflateInit2(&stream_, -MAX_WBITS);
  if (result == Z_OK) mode_ = kInflate;
  ResetOutput();
  return result;
}

int ZStream::RestartInflate() {
  if (mode_ != kInflate) return BeginInflate();
  const int result = inflateReset(&stream_);
  if (result != Z_OK) return BeginInflate();
  lastFlush_ = Z_NO_FLUSH;
  lastResult_ = Z_OK;
  pending_.clear();
  // inflateReset leaves the input fields alone, and they may still point into the pending_ buffer
  // just cleared.
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  ResetOutput();
  return Z_OK;
}

int ZStream::BeginDeflate(int level) {
  Reset();
  const int result = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (result == Z_OK) mode_ = kDeflate;
  ResetOutput();
  return result;
}

int ZStream::RunCodec(int flush) {
  lastFlush_ = flush;
  lastResult_ = mode_ == kDeflate ? deflate(&stream_, flush) : inflate(&stream_, flush);
  return lastResult_;
}

int ZStream::Run(int flush, std::uint32_t* produced) {
  if (mode_ == kNone) return flush;
  const uInt before = stream_.avail_out;
  const int result = RunCodec(flush);
  const std::uint32_t made = before - stream_.avail_out;
  waiting_ += made;
  if (produced) *produced = made;
  return result;
}

// Keeps the input that the codec left and points the stream at the kept copy.
int ZStream::KeepInput(const Bytef* data, std::uint32_t size) {
  try {
    // The new buffer is built aside because next_in may point into pending_ itself; the swap comes
    // after both copies.
    std::vector<Bytef> kept;
    kept.reserve(stream_.avail_in + size);
    kept.insert(kept.end(), stream_.next_in, stream_.next_in + stream_.avail_in);
    kept.insert(kept.end(), data, data + size);
    pending_.swap(kept);
  } catch (const std::bad_alloc&) {
    return Z_MEM_ERROR;
  }
  stream_.next_in = pending_.data();
  stream_.avail_in = static_cast<uInt>(pending_.size());
  return Z_OK;
}

int ZStream::Write(const void* data, std::uint32_t size) {
  if (mode_ == kNone) {
    stream_.msg = kNotBegun;
    return -1;
  }
  const auto* bytes = static_cast<const Bytef*>(data);
  if (!pending_.empty()) {
    // Older input goes first so that the bytes reach the codec in order; new data joins the queue
    // if some of the old remains.
    const int result = Run(lastFlush_);
    if (stream_.avail_in > 0) {
      if (KeepInput(bytes, size) != Z_OK) return Z_MEM_ERROR;
      return result == Z_OK ? Z_BUF_ERROR : result;
    }
    pending_.clear();
  }
  stream_.next_in = const_cast<Bytef*>(bytes);
  stream_.avail_in = size;
  const int result = Run(lastFlush_);
  if (stream_.avail_in > 0) {
    // Adds nothing new, but copies the unread rest out of the caller's memory, which need not
    // outlive this call.
    if (KeepInput(nullptr, 0) != Z_OK) return Z_MEM_ERROR;
    return result == Z_OK ? Z_BUF_ERROR : result;
  }
  return result;
}

int ZStream::Read(void* destination, std::uint32_t size) {
  if (mode_ == kNone) {
    stream_.msg = kNotBegun;
    return -1;
  }
  auto* dst = static_cast<Bytef*>(destination);
  std::uint32_t count = 0;
  if (waiting_ > 0) {
    count = std::min(size, waiting_);
    // With 100 bytes waiting and size 30, this copies from next_out - 100, leaves 70 waiting and
    // returns 30.
    std::memcpy(dst, stream_.next_out - waiting_, count);
    waiting_ -= count;
    if (waiting_ > 0) return static_cast<int>(count);
  }
  if (count < size) {
    // The destination stands in for output_ here. RunCodec is used rather than Run so that these
    // bytes are not counted as waiting.
    stream_.next_out = dst + count;
    stream_.avail_out = size - count;
    RunCodec(lastFlush_);
    count = size - stream_.avail_out;
  }
  // Needed after a direct run, or next_out would keep pointing into the caller's memory. Nothing
  // is waiting at this point.
  ResetOutput();
  return static_cast<int>(count);
}
