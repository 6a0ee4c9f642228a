extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/movie/ffmpeg_api.h"
#include "platform/movie/movie_writer.h"

namespace platform::movie {
namespace {

// Half of kSoundRate, so the movie decoder has to resample this sound when it reads such a file.
constexpr int kToneRate = 22050;

// Owns everything used while writing, so each early return in WriteMovieFile cleans up through the
// destructor. The two streams belong to `format` and are freed with it.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  bool header_written = false;

  ~Writer() {
    Av().av_frame_free(&frame);
    Av().av_packet_free(&packet);
    Av().avcodec_free_context(&video);
    Av().avcodec_free_context(&audio);
    if (format) {
      // Freeing the format context does not close its output file, so that is done first.
      if (format->pb) Av().avio_closep(&format->pb);
      Av().avformat_free_context(format);
    }
  }

  // Sends a frame (null flushes) and writes every packet it gives.
  bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* f) {
    // Needs the packet allocated and the header written. Taking packets until the encoder asks for
    // more input leaves it ready for the next frame.
    if (Av().avcodec_send_frame(codec, f) < 0) return false;
    for (;;) {
      int r = Av().avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // The muxer may choose its own time base when the header is written. Timestamp 50 in units
      // of 1/25 would become 100 in a stream counting 1/50.
      Av().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The call takes over the packet's data and leaves the packet blank, so it can be reused
      // without an unref.
      if (Av().av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }
};

// `setup` runs between allocation and opening because the encoder reads its settings when it
// opens. On a failed open the free call also nulls `c`, so the caller receives null.
AVCodecContext* OpenEncoder(AVCodecID id, const std::function<void(AVCodecContext*)>& setup) {
  const AVCodec* codec = Av().avcodec_find_encoder(id);
  if (!codec) return nullptr;
  AVCodecContext* c = Av().avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  setup(c);
  if (Av().avcodec_open2(c, codec, nullptr) < 0) Av().avcodec_free_context(&c);
  return c;
}

}  // namespace

// Writes solid-colour pictures, with a tone if sound is wanted, into an AVI file. `error` must not
// be null: each failure stores its reason there, while success leaves it alone.
bool WriteMovieFile(const std::string& path, const MovieDescription& description, std::string* error) {
  auto fail = [&](const char* why) {
    *error = why;
    return false;
  };
  // Besides rejecting empty pictures, this protects the division by fps further down.
  if (description.width <= 0 || description.height <= 0 || description.fps <= 0 || description.frames <= 0) return fail("bad movie size");
  std::string problem;
  if (!LoadFfmpeg(&problem)) {
    *error = problem;
    return false;
  }
  Writer w;
  if (Av().avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0) return fail("no AVI writer");
  const AVPixelFormat pixel_format = description.motion_jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_BGR24;
  w.video = OpenEncoder(description.motion_jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_RAWVIDEO, [&](AVCodecContext* c) {
    c->width = description.width;
    c->height = description.height;
    c->pix_fmt = pixel_format;
    // One tick is one picture, so the loop can use the picture's index as its timestamp: at 25
    // fps, index 50 is shown at 2 seconds.
    c->time_base = AVRational{1, description.fps};
    c->framerate = AVRational{description.fps, 1};
    c->qmin = c->qmax = 2;
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  });
  if (!w.video) return fail("no picture encoder");
  w.video_stream = Av().avformat_new_stream(w.format, nullptr);
  // Copied after the encoder has opened, so that values it fills in while opening reach the stream
  // too.
  if (!w.video_stream || Av().avcodec_parameters_from_context(w.video_stream->codecpar, w.video) < 0)
    return fail("cannot add the picture stream");
  w.video_stream->time_base = w.video->time_base;
  if (description.sound) {
    w.audio = OpenEncoder(AV_CODEC_ID_PCM_S16LE, [&](AVCodecContext* c) {
      c->sample_fmt = AV_SAMPLE_FMT_S16;
      c->sample_rate = kToneRate;
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      Av().av_channel_layout_copy(&c->ch_layout, &stereo);
      c->time_base = AVRational{1, kToneRate};
    });
    if (!w.audio) return fail("no sound encoder");
    w.audio_stream = Av().avformat_new_stream(w.format, nullptr);
    if (!w.audio_stream || Av().avcodec_parameters_from_context(w.audio_stream->codecpar, w.audio) < 0)
      return fail("cannot add the sound stream");
    w.audio_stream->time_base = w.audio->time_base;
  }
  if (Av().avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot create the file");
  // All streams have to exist by now, since the header describes them.
  if (Av().avformat_write_header(w.format, nullptr) < 0) return fail("cannot write the header");
  w.frame = Av().av_frame_alloc();
  w.packet = Av().av_packet_alloc();
  if (!w.frame || !w.packet) return fail("out of memory");

  SwsContext* scaler = Av().sws_getContext(description.width, description.height, AV_PIX_FMT_BGRA, description.width, description.height,
                                      pixel_format, SWS_POINT, nullptr, nullptr, nullptr);
  // Frees the scaler on every later return; a null scaler is simply not passed to the deleter.
  std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler_owner(scaler, Av().sws_freeContext);
  if (!scaler) return fail("no picture converter");
  std::vector<std::uint32_t> bgra(static_cast<size_t>(description.width) * description.height);
  // Whole samples only: 22050 / 25 is exactly 882, while 22050 / 24 = 918.75 gives 918.
  const int samples_per_frame = kToneRate / description.fps;
  long sample = 0;
  for (int i = 0; i < description.frames; ++i) {
    std::fill(bgra.begin(), bgra.end(), 0xFF000000u | description.colour(i));
    // The encoder may still hold the previous buffer, so each picture gets a new one. Unref also
    // resets the frame's fields, which is why format and size are set again before the allocation.
    Av().av_frame_unref(w.frame);
    w.frame->format = pixel_format;
    w.frame->width = description.width;
    w.frame->height = description.height;
    if (Av().av_frame_get_buffer(w.frame, 0) < 0) return fail("out of memory");
    const std::uint8_t* src[1] = {reinterpret_cast<const std::uint8_t*>(bgra.data())};
    int src_stride[1] = {description.width * 4};
    Av().sws_scale(scaler, src, src_stride, 0, description.height, w.frame->data, w.frame->linesize);
    w.frame->pts = i;
    if (!w.Encode(w.video, w.video_stream, w.frame)) return fail("cannot encode a picture");
    if (!w.audio) continue;
    // The same frame now carries sound, so its picture settings must be cleared first.
    Av().av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_S16;
    w.frame->sample_rate = kToneRate;
    w.frame->nb_samples = samples_per_frame;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    Av().av_channel_layout_copy(&w.frame->ch_layout, &stereo);
    if (Av().av_frame_get_buffer(w.frame, 0) < 0) return fail("out of memory");
    auto* pcm = reinterpret_cast<std::int16_t*>(w.frame->data[0]);
    for (int s = 0; s < samples_per_frame; ++s, ++sample) {
      // `sample` runs on across pictures, so the 440 Hz wave continues without a jump at each
      // block. Both channels get the same value, at most 8000 in size.
      auto v = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * sample / kToneRate));
      pcm[2 * s] = pcm[2 * s + 1] = v;
    }
    // The loop has already advanced `sample` past this block, so its start is found by
    // subtracting: for the second block at 25 fps, 1764 - 882 = 882.
    w.frame->pts = sample - samples_per_frame;
    if (!w.Encode(w.audio, w.audio_stream, w.frame)) return fail("cannot encode the sound");
  }
  // Encoders can hold packets back, so both are flushed before the trailer closes the file.
  if (!w.Encode(w.video, w.video_stream, nullptr)) return fail("cannot finish the pictures");
  if (w.audio && !w.Encode(w.audio, w.audio_stream, nullptr)) return fail("cannot finish the sound");
  if (Av().av_write_trailer(w.format) < 0) return fail("cannot finish the file");
  return true;
}

}  // namespace platform::movie
