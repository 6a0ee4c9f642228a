// The FFmpeg entry points the movie reader and writer use, looked up when a movie is first
// opened or written (see SharedLibraries): the engine does not link FFmpeg, so a run that
// plays no movie never loads it. FFmpeg's headers still give the types.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

#define VOSTREL_FFMPEG_ENTRY_POINTS(X)                                                                    \
  X(av_channel_layout_copy) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free)                     \
  X(av_frame_get_buffer) X(av_frame_unref) X(av_guess_frame_rate) X(av_interleaved_write_frame)           \
  X(av_log_set_level) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref)     \
  X(av_read_frame) X(av_strerror) X(av_write_trailer) X(avcodec_alloc_context3) X(avcodec_find_decoder)   \
  X(avcodec_find_encoder) X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_from_context)     \
  X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_receive_packet)                     \
  X(avcodec_send_frame) X(avcodec_send_packet) X(avformat_alloc_output_context2) X(avformat_close_input)  \
  X(avformat_find_stream_info) X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input)     \
  X(avformat_write_header) X(avio_closep) X(avio_open) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free)  \
  X(swr_get_out_samples) X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_getContext)         \
  X(sws_scale)

namespace platform {

struct FfmpegApi {
#define VOSTREL_FFMPEG_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_FFMPEG_ENTRY_POINTS(VOSTREL_FFMPEG_SLOT)
#undef VOSTREL_FFMPEG_SLOT
};

// Opens FFmpeg's libraries and looks the entry points up, once (from any thread); false,
// with the reason in *problem, when they cannot be loaded.
bool LoadFfmpeg(std::string* problem = nullptr);
// The entry points; valid after LoadFfmpeg returned true.
const FfmpegApi& Av();

}  // namespace platform
