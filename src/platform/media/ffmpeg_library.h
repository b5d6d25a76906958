#pragma once

// Internal to the media layer: FFmpeg's functions, resolved from its shared libraries the first
// time one is needed. FFmpeg's libraries bring a hundred more with them, whose loading takes a
// program a quarter of a second at start; a program that only reads tags never loads them.
// Call FFmpeg only through ffmpeg() (the headers declare the functions, but no part of the
// program is linked against the libraries).

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

// Every FFmpeg function the media layer calls, by library.
#define CADENZO_FFMPEG_FUNCTIONS(F)             \
    F(avutil, av_audio_fifo_alloc)              \
    F(avutil, av_audio_fifo_free)               \
    F(avutil, av_audio_fifo_read)               \
    F(avutil, av_audio_fifo_size)               \
    F(avutil, av_audio_fifo_write)              \
    F(avutil, av_channel_layout_copy)           \
    F(avutil, av_channel_layout_default)        \
    F(avutil, av_channel_layout_uninit)         \
    F(avutil, av_dict_free)                     \
    F(avutil, av_dict_get)                      \
    F(avutil, av_dict_set)                      \
    F(avutil, av_frame_alloc)                   \
    F(avutil, av_frame_free)                    \
    F(avutil, av_frame_get_buffer)              \
    F(avutil, av_frame_unref)                   \
    F(avutil, av_get_bytes_per_sample)          \
    F(avutil, av_get_packed_sample_fmt)         \
    F(avutil, av_log_set_level)                 \
    F(avutil, av_rescale_q)                     \
    F(avutil, av_sample_fmt_is_planar)          \
    F(avutil, av_strerror)                      \
    F(avcodec, av_get_bits_per_sample)          \
    F(avcodec, av_packet_alloc)                 \
    F(avcodec, av_packet_free)                  \
    F(avcodec, av_packet_rescale_ts)            \
    F(avcodec, av_packet_unref)                 \
    F(avcodec, avcodec_alloc_context3)          \
    F(avcodec, avcodec_descriptor_get)          \
    F(avcodec, avcodec_find_encoder_by_name)    \
    F(avcodec, avcodec_free_context)            \
    F(avcodec, avcodec_open2)                   \
    F(avcodec, avcodec_parameters_from_context) \
    F(avcodec, avcodec_parameters_to_context)   \
    F(avcodec, avcodec_receive_frame)           \
    F(avcodec, avcodec_receive_packet)          \
    F(avcodec, avcodec_send_frame)              \
    F(avcodec, avcodec_send_packet)             \
    F(avformat, av_find_best_stream)            \
    F(avformat, av_interleaved_write_frame)     \
    F(avformat, av_read_frame)                  \
    F(avformat, av_write_trailer)               \
    F(avformat, avformat_alloc_output_context2) \
    F(avformat, avformat_close_input)           \
    F(avformat, avformat_find_stream_info)      \
    F(avformat, avformat_free_context)          \
    F(avformat, avformat_new_stream)            \
    F(avformat, avformat_open_input)            \
    F(avformat, avformat_write_header)          \
    F(avformat, avio_closep)                    \
    F(avformat, avio_open)                      \
    F(swresample, swr_alloc_set_opts2)          \
    F(swresample, swr_convert)                  \
    F(swresample, swr_free)                     \
    F(swresample, swr_get_out_samples)          \
    F(swresample, swr_init)

struct FFmpegLibrary {
#define CADENZO_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    CADENZO_FFMPEG_FUNCTIONS(CADENZO_FFMPEG_POINTER)
#undef CADENZO_FFMPEG_POINTER

    // Loads the libraries once (on any thread; later calls wait for the first). Null when one of
    // them or one of the functions is missing; `error` then says which.
    static const FFmpegLibrary* load(QString* error = nullptr);
};

// The loaded functions. Throws MediaError{Open} when FFmpeg cannot be loaded.
const FFmpegLibrary& ffmpeg();
