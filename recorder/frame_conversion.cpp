#include "recorder/frame_conversion.h"

#include <string>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

struct FrameConversion {
    SwsContext* converter;
    AVPixelFormat pixels;
    int width;
    int height;
};

FrameConversion conversion;

} // namespace

AVPixelFormat framePixelFormat(const OutputFormat& format) {
    const std::string encoder = format.encoder;
    if (encoder == "ffv1")
        return AV_PIX_FMT_0RGB32;
    if (encoder == "png" || encoder == "gif")
        return AV_PIX_FMT_RGB24;
    return AV_PIX_FMT_YUV420P;
}

size_t convertedFrameBytes(int width, int height, const OutputFormat& format) {
    return static_cast<size_t>(
        av_image_get_buffer_size(framePixelFormat(format), width, height, 1));
}

bool startFrameConversion(int width, int height, const OutputFormat& format) {
    conversion.pixels = framePixelFormat(format);
    conversion.width = width;
    conversion.height = height;
    conversion.converter =
        sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, conversion.pixels,
                       SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    return conversion.converter != nullptr;
}

void convertFrame(const uint8_t* rgbaBottomUp, uint8_t* converted) {
    const int rowBytes = conversion.width * 4;
    // Read from the top row up: a negative stride turns the picture upright.
    const uint8_t* source[1] = {rgbaBottomUp +
                                static_cast<size_t>(conversion.height - 1) * rowBytes};
    const int sourceStride[1] = {-rowBytes};
    uint8_t* planes[4];
    int strides[4];
    av_image_fill_arrays(planes, strides, converted, conversion.pixels, conversion.width,
                         conversion.height, 1);
    sws_scale(conversion.converter, source, sourceStride, 0, conversion.height, planes, strides);
}

void stopFrameConversion() {
    sws_freeContext(conversion.converter);
    conversion = FrameConversion{};
}
