// FFmpeg backend of the movie decoder.
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files/regular_file.h"
#include "platform/movie/ffmpeg_api.h"
#include "platform/movie/movie_decoder.h"
#include "platform/result_codes.h"

namespace platform::movie {
namespace {

// Bounds of the decoded data held ahead of the player.
constexpr size_t kMaxQueuedFrames = 12;
constexpr size_t kMaxQueuedSound = kSoundBytesPerSecond;  // one second
// Pictures larger than this are refused rather than allocated.
constexpr int kMaxSide = 8192;

// Owns one decoder context. The destructor calls through the Av() table, so a Codec may exist only
// once FFmpeg is loaded; the free function accepts a null context, which covers a codec that was
// never opened.
struct Codec {
  AVCodecContext* context = nullptr;
  int stream = -1;
  ~Codec() { Av().avcodec_free_context(&context); }
};

// Sets codec->stream only after the decoder has opened, so it stays -1 on failure. A context
// allocated before a later step fails is left in *codec, whose destructor frees it.
HRESULT OpenCodec(AVFormatContext* format, AVMediaType type, Codec* codec) {
  int index = Av().av_find_best_stream(format, type, -1, -1, nullptr, 0);
  if (index < 0) return type == AVMEDIA_TYPE_VIDEO ? VFW_E_CANNOT_RENDER : VFW_E_NOT_FOUND;
  const AVCodec* decoder = Av().avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  if (!decoder) return VFW_E_UNSUPPORTED_STREAM;
  codec->context = Av().avcodec_alloc_context3(decoder);
  if (!codec->context) return E_OUTOFMEMORY;
  if (Av().avcodec_parameters_to_context(codec->context, format->streams[index]->codecpar) < 0)
    return VFW_E_UNSUPPORTED_STREAM;
  // A damaged picture is dropped and reported instead of shown half-decoded.
  codec->context->err_recognition |= AV_EF_EXPLODE;
  if (Av().avcodec_open2(codec->context, decoder, nullptr) < 0) return VFW_E_UNSUPPORTED_STREAM;
  codec->stream = index;
  return S_OK;
}

class FfmpegMovieDecoder final : public MovieDecoder {
 public:
  ~FfmpegMovieDecoder() override {
    // The worker uses all the objects released below, so it has to be joined first. The two Codec
    // members are destroyed after this body has run.
    Stop();
    Av().sws_freeContext(scaler_);
    Av().swr_free(&resampler_);
    Av().av_frame_free(&frame_);
    Av().av_packet_free(&packet_);
    Av().avformat_close_input(&format_);
  }

  HRESULT Open(const std::string& path) {
    // The library opens names with a blocking open, which a FIFO holds for good: it is given
    // the file this open found regular instead, by the descriptor's own name.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return errno == ENOENT ? HRESULT_FILE_NOT_FOUND : VFW_E_UNKNOWN_FILE_TYPE;
    // Descriptor 7, for example, gives "file:/proc/self/fd/7". FFmpeg opens that name for itself,
    // so our own descriptor can be closed straight after, whether or not the open worked.
    const std::string opened = "file:/proc/self/fd/" + std::to_string(fd);
    const int r = Av().avformat_open_input(&format_, opened.c_str(), nullptr, nullptr);
    ::close(fd);
    if (r < 0) return r == AVERROR(ENOENT) ? HRESULT_FILE_NOT_FOUND : VFW_E_UNKNOWN_FILE_TYPE;
    if (Av().avformat_find_stream_info(format_, nullptr) < 0) return VFW_E_INVALID_FILE_FORMAT;
    HRESULT hr = OpenCodec(format_, AVMEDIA_TYPE_VIDEO, &video_);
    if (SUCCEEDED(hr)) hr = OpenCodec(format_, AVMEDIA_TYPE_AUDIO, &audio_);
    if (FAILED(hr)) return hr;
    width_ = video_.context->width;
    height_ = video_.context->height;
    // The upper bound also keeps the later size arithmetic small: a row is at most 8192 * 4 =
    // 32768 bytes and a picture 268435456 bytes.
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) return VFW_E_INVALID_FILE_FORMAT;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Whatever the file holds, the queue receives 16-bit stereo at kSoundRate. That is 4 bytes per
    // sample pair, which lets byte counts stand for time elsewhere in the class.
    if (Av().swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &audio_.context->ch_layout,
                            audio_.context->sample_fmt, audio_.context->sample_rate, 0, nullptr) < 0 ||
        Av().swr_init(resampler_) < 0)
      return VFW_E_UNSUPPORTED_STREAM;
    frame_ = Av().av_frame_alloc();
    packet_ = Av().av_packet_alloc();
    if (!frame_ || !packet_) return E_OUTOFMEMORY;
    AVRational rate = Av().av_guess_frame_rate(format_, format_->streams[video_.stream], nullptr);
    // The duration is the inverse of the rate: 25/1 gives 0.04 seconds. An unknown rate falls back
    // to 30 pictures a second.
    frame_duration_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
    return S_OK;
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void Start() override {
    // A second call finds the thread joinable and does nothing. Since stop_ is never cleared, a
    // decoder that has been stopped cannot be started again.
    if (!worker_.joinable() && !stop_) worker_ = std::thread([this] { Run(); });
  }

  void Stop() override {
    {
      // Setting the flag under the mutex keeps the worker from testing its wait condition, missing
      // the change and then sleeping through the notification. The lock is released before the
      // join because the worker needs it to finish.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    space_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  bool WaitUntilReady(int milliseconds) override {
    std::unique_lock lock(mutex_);
    // A quarter second is 176400 / 4 = 44100 bytes. The end of decoding also ends the wait, but
    // the result is tested again without ended_, so a file that stops before this much data is
    // queued yields false.
    auto ready = [&] { return ended_ || (!frames_.empty() && sound_.size() >= kSoundBytesPerSecond / 4); };
    data_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    return !frames_.empty() && sound_.size() >= kSoundBytesPerSecond / 4;
  }

  // With pictures queued at 0.00, 0.04 and 0.08, a call for 0.05 removes the first two, leaves the
  // 0.04 one in *frame and keeps 0.08 for later. When nothing is due, *frame is not touched.
  bool TakeFrameAt(double time, VideoFrame* frame) override {
    bool taken = false;
    {
      std::lock_guard lock(mutex_);
      while (!frames_.empty() && frames_.front().time <= time) {
        *frame = std::move(frames_.front());
        frames_.pop_front();
        taken = true;
      }
    }
    if (taken) space_.notify_all();
    return taken;
  }

  // Can return fewer bytes than asked for, including zero, and leaves the rest of `out` unwritten.
  // Bytes come out in queue order, so a count that is not a multiple of 4 splits a sample pair
  // between two calls.
  size_t ReadSound(std::uint8_t* out, size_t bytes) override {
    size_t n = 0;
    {
      std::lock_guard lock(mutex_);
      n = std::min(bytes, sound_.size());
      std::copy_n(sound_.begin(), n, out);
      sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (n) space_.notify_all();
    return n;
  }

  bool Drained() const override {
    std::lock_guard lock(mutex_);
    // The worker sets ended_ after its last push, so once it is seen here with empty queues
    // nothing more can arrive.
    return ended_ && frames_.empty() && sound_.empty();
  }

  double EndTime() const override {
    std::lock_guard lock(mutex_);
    // Compares the two tracks in seconds: 352800 bytes of sound make 2.0, so pictures ending at
    // 2.04 give 2.04. The total counts sound already read as well.
    return std::max(video_end_, static_cast<double>(sound_total_) / kSoundBytesPerSecond);
  }

  std::string Problem() const override {
    std::lock_guard lock(mutex_);
    return problem_;
  }

 private:
  // Keeps only the first problem, since later ones often follow from it. It locks the mutex
  // itself, so the caller must not hold it.
  void Note(const char* what, int error) {
    std::lock_guard lock(mutex_);
    if (!problem_.empty()) return;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av().av_strerror(error, text, sizeof text);
    problem_ = std::string(what) + " (" + text + ")";
  }

  // Waits for room; false when stopping.
  template <typename Full>
  bool WaitForRoom(Full full) {
    // `full` runs with the mutex held, but the lock is gone on return and the caller takes it
    // again to insert. The room cannot vanish in between, because only the worker adds data while
    // the player only removes it.
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return stop_ || !full(); });
    return !stop_;
  }

  // Converts the picture in frame_ and queues it; false means only that the decoder is stopping. A
  // picture that cannot be used is dropped with true, so decoding goes on.
  bool PushVideo() {
    double time = next_frame_time_;
    std::int64_t pts = frame_->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
      const AVStream* s = format_->streams[video_.stream];
      std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
      // Timestamps count from the stream's start in its own units: with a time base of 1/25, a
      // start of 10 and a timestamp of 35, the time is 25 / 25 = 1.0 second. Earlier ones are
      // clamped to zero.
      time = std::max(0.0, static_cast<double>(pts - start) * av_q2d(s->time_base));
    }
    // Updated before the early returns, so a skipped picture still moves the clock for a following
    // one without a timestamp.
    next_frame_time_ = time + frame_duration_;
    if (frame_->width != width_ || frame_->height != height_) return true;  // a size change mid-stream is skipped
    // Returns the same scaler while the parameters match and replaces it when the pixel format
    // changes, so the old pointer must be overwritten with the result.
    scaler_ = Av().sws_getCachedContext(scaler_, width_, height_, static_cast<AVPixelFormat>(frame_->format), width_,
                                   height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return true;
    VideoFrame out;
    out.time = time;
    out.pixels.resize(static_cast<size_t>(width_) * height_);
    std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {width_ * 4, 0, 0, 0};
    Av().sws_scale(scaler_, frame_->data, frame_->linesize, 0, height_, planes, strides);
    // Makes every pixel opaque whatever alpha the conversion wrote: 0x00123456 becomes 0xFF123456.
    for (auto& p : out.pixels) p |= 0xFF000000u;
    if (!WaitForRoom([&] { return frames_.size() >= kMaxQueuedFrames; })) return false;
    std::lock_guard lock(mutex_);
    ++pictures_;
    video_end_ = std::max(video_end_, time + frame_duration_);
    frames_.push_back(std::move(out));
    data_.notify_all();
    return true;
  }

  bool PushSound() {
    // This is an upper bound that includes samples the resampler still holds. The buffer is cut to
    // the count really produced after the conversion.
    int room = Av().swr_get_out_samples(resampler_, frame_->nb_samples);
    if (room <= 0) return true;
    std::vector<std::uint8_t> pcm(static_cast<size_t>(room) * 4);
    std::uint8_t* out = pcm.data();
    int got = Av().swr_convert(resampler_, &out, room, const_cast<const std::uint8_t**>(frame_->extended_data),
                          frame_->nb_samples);
    if (got <= 0) return true;
    pcm.resize(static_cast<size_t>(got) * 4);
    // The limit is tested before the insert, so the queue can go past one second by one converted
    // block.
    if (!WaitForRoom([&] { return sound_.size() >= kMaxQueuedSound; })) return false;
    std::lock_guard lock(mutex_);
    sound_.insert(sound_.end(), pcm.begin(), pcm.end());
    sound_total_ += pcm.size();
    data_.notify_all();
    return true;
  }

  // Sends one packet (null flushes) and takes every frame it gives; false when stopping.
  bool Decode(Codec& codec, const AVPacket* packet) {
    int r = Av().avcodec_send_packet(codec.context, packet);
    // Damage is noted but does not end the movie: the loop below still collects what the decoder
    // has ready.
    if (r < 0 && r != AVERROR_EOF) Note("damaged data", r);
    for (;;) {
      r = Av().avcodec_receive_frame(codec.context, frame_);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        Note("damaged data", r);
        return true;
      }
      // Both decoders share frame_, and the codec's address tells which kind of data it now holds.
      bool go_on = &codec == &video_ ? PushVideo() : PushSound();
      Av().av_frame_unref(frame_);
      if (!go_on) return false;
    }
  }

  void Run() {
    for (;;) {
      {
        // The lock covers only this test. Reading and decoding run without it, so the player can
        // take data meanwhile.
        std::lock_guard lock(mutex_);
        if (stop_) break;
      }
      int r = Av().av_read_frame(format_, packet_);
      if (r < 0) {
        if (r != AVERROR_EOF) Note("unreadable data", r);
        // A read error is handled like the end of the file, so pictures and sound still inside the
        // decoders are not lost. The resampler is flushed last, because the audio decoder's final
        // frames pass through it; the && skips it when stopping.
        if (Decode(video_, nullptr) && Decode(audio_, nullptr)) FlushResampler();
        NoteShortfall();
        break;
      }
      bool go_on = true;
      if (packet_->stream_index == video_.stream) go_on = Decode(video_, packet_);
      else if (packet_->stream_index == audio_.stream) go_on = Decode(audio_, packet_);
      // Releases the packet before the stop test, and also when it belongs to a stream that is not
      // played.
      Av().av_packet_unref(packet_);
      if (!go_on) break;
    }
    std::lock_guard lock(mutex_);
    // Reached on each way out of the loop, stopping included, so a thread in WaitUntilReady does
    // not sit out its whole timeout.
    ended_ = true;
    data_.notify_all();
  }

  // A file cut short still says in its header how many pictures it had.
  void NoteShortfall() {
    std::int64_t expected = format_->streams[video_.stream]->nb_frames;
    std::lock_guard lock(mutex_);
    // A count of zero means the container does not state one, so no shortfall is reported. An
    // earlier problem takes precedence.
    if (expected > 0 && pictures_ < expected && problem_.empty())
      problem_ = "the movie ends early (" + std::to_string(pictures_) + " of " + std::to_string(expected) +
                 " pictures)";
  }

  void FlushResampler() {
    std::uint8_t tail[4096 * 4];
    std::uint8_t* out = tail;
    // Null input asks for the samples held back by rate conversion, here up to 4096 pairs or 16384
    // bytes. Neither waiting for room nor notifying is needed: it is the last insert, and Run
    // signals data_ afterwards.
    int got = Av().swr_convert(resampler_, &out, 4096, nullptr, 0);
    if (got <= 0) return;
    std::lock_guard lock(mutex_);
    sound_.insert(sound_.end(), tail, tail + got * 4);
    sound_total_ += static_cast<size_t>(got) * 4;
  }

  AVFormatContext* format_ = nullptr;
  Codec video_, audio_;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int width_ = 0, height_ = 0;
  double frame_duration_ = 1.0 / 30.0;
  double next_frame_time_ = 0.0;  // worker only

  // Guards the queues, the totals, ended_ and problem_. The FFmpeg objects above are not covered:
  // between Start and the join they belong to the worker.
  mutable std::mutex mutex_;
  std::condition_variable space_;  // the worker waits for room
  std::condition_variable data_;   // the player waits for the first data
  std::deque<VideoFrame> frames_;
  std::deque<std::uint8_t> sound_;
  size_t sound_total_ = 0;
  std::int64_t pictures_ = 0;
  double video_end_ = 0.0;
  bool ended_ = false;
  bool stop_ = false;
  std::string problem_;
  std::thread worker_;
};

}  // namespace

HRESULT OpenMovieFile(const std::string& path, std::unique_ptr<MovieDecoder>* decoder) {
  decoder->reset();
  std::string problem;
  if (!LoadFfmpeg(&problem)) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "%s\n", problem.c_str());
    told = true;
    return VFW_E_UNSUPPORTED_STREAM;
  }
  // Problems are reported once per movie by the player, not by FFmpeg's own chatter.
  Av().av_log_set_level(AV_LOG_QUIET);
  // Created only after the load succeeded, because even its destructor calls through the table. If
  // Open fails, that destructor releases whatever had been set up, and *decoder stays null.
  auto d = std::make_unique<FfmpegMovieDecoder>();
  HRESULT hr = d->Open(path);
  if (FAILED(hr)) return hr;
  *decoder = std::move(d);
  return S_OK;
}

}  // namespace platform::movie
