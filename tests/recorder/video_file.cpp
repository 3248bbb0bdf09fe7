#include "video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdio>

namespace {

// The size stays the same and only the pixel format changes, so one routine serves each codec's
// own layout.
void keepPicture(const AVFrame* frame, std::vector<std::vector<uint8_t>>* pictures) {
    SwsContext* toRgb = sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
        frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(static_cast<size_t>(frame->width) * frame->height * 3);
    uint8_t* planes[1] = {rgb.data()};
    // No padding between rows, so the vectors of two pictures can be compared directly.
    const int strides[1] = {frame->width * 3};
    sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(toRgb);
    pictures->push_back(std::move(rgb));
}

} // namespace

VideoFile readVideoFile(const std::string& path, bool keepPictures) {
    VideoFile file;
    AVFormatContext* container = nullptr;
    // The path names one file: FFmpeg's picture reader would otherwise take a
    // '%' in it (a folder's name) for a pattern of numbered files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "pattern_type", "none", 0);
    const int opened = avformat_open_input(&container, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return file;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVCodec* codec = nullptr;
    int index = -1;
    if (avformat_find_stream_info(container, nullptr) >= 0)
        index = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index >= 0 && codec) {
        const AVStream* stream = container->streams[index];
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, stream->codecpar);
        if (avcodec_open2(decoder, codec, nullptr) >= 0) {
            file.opened = true;
            file.container = container->iformat->name;
            file.codec = codec->name;
            file.width = stream->codecpar->width;
            file.height = stream->codecpar->height;
            file.frameRate = av_q2d(stream->avg_frame_rate);
            auto drain = [&] {
                while (avcodec_receive_frame(decoder, frame) >= 0) {
                    ++file.frames;
                    if (keepPictures)
                        keepPicture(frame, &file.pictures);
                    av_frame_unref(frame);
                }
            };
            while (av_read_frame(container, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                    drain();
                av_packet_unref(packet);
            }
            avcodec_send_packet(decoder, nullptr);
            drain();
        }
    }
    avcodec_free_context(&decoder);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&container);
    return file;
}

std::vector<std::vector<uint8_t>> readNumberedFrames(const std::string& directory, int count) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, "/frame-%06d.png", i);
        VideoFile png = readVideoFile(directory + name, true);
        // Stops at the first gap, so the result may be shorter than count, and its indices still
        // match the frame numbers.
        if (png.pictures.size() != 1)
            break;
        pictures.push_back(std::move(png.pictures[0]));
    }
    return pictures;
}
