/*
 * Turns one bottom-up RGBA frame into the pixel layout an encoder takes, packed into the caller's
 * buffer. A start call fixes the size and formats in one file-wide state, so a process has one
 * conversion at a time, and frames can be converted only between start and stop. Most formats go
 * straight from swscale into the buffer. The palette format goes through an RGB frame and a small
 * filter graph before it is packed. A start that fails leaves what it had already made for the
 * stop call to free.
 */
#include "recorder/frame_conversion.h"

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

struct FrameConversion {
    SwsContext* converter;
    AVPixelFormat pixels;    // what the encoder takes
    AVPixelFormat rgbPixels; // what swscale makes: the same, or RGB for the palette
    AVFrame* rgb;            // for the palette: the frame before it
    AVFrame* paletted;
    int width;
    int height;
};

FrameConversion conversion;

// A palette made for this frame from its own colours, as GIF keeps one per
// frame: a filter graph of its own for each frame, so nothing waits for the next.
bool paletteFrame(AVFrame* rgb, AVFrame* paletted) {
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* in = nullptr;
    AVFilterContext* out = nullptr;
    // The buffer source must know size, pixel format and time base before a frame arrives. The
    // format goes in as its enum number and has to match the format set on the RGB frame.
    const std::string source = "video_size=" + std::to_string(rgb->width) + "x" +
                               std::to_string(rgb->height) +
                               ":pix_fmt=" + std::to_string(static_cast<int>(AV_PIX_FMT_RGB24)) +
                               ":time_base=1/60:pixel_aspect=1/1";
    bool made = graph &&
                avfilter_graph_create_filter(&in, avfilter_get_by_name("buffer"), "in",
                                             source.c_str(), nullptr, graph) >= 0 &&
                avfilter_graph_create_filter(&out, avfilter_get_by_name("buffersink"), "out",
                                             nullptr, nullptr, graph) >= 0;
    AVFilterInOut* inputs = made ? avfilter_inout_alloc() : nullptr;
    AVFilterInOut* outputs = made ? avfilter_inout_alloc() : nullptr;
    made = inputs && outputs;
    if (made) {
        // The names are seen from outside the parsed chain: the source's open output feeds the
        // chain's input, and the chain's output feeds the sink's open input.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = in;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = out;
        // One copy of the frame goes to palettegen and the other waits in paletteuse until the
        // palette is there.
        made = avfilter_graph_parse_ptr(graph,
                                        "split[a][b];[a]palettegen=stats_mode=single[p];"
                                        "[b][p]paletteuse=new=1",
                                        &inputs, &outputs, nullptr) >= 0 &&
               avfilter_graph_config(graph, nullptr) >= 0;
    }
    // Parsing may have used up or replaced these lists. Freeing takes a null list too, so this
    // also serves the failed paths.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    rgb->pts = 0;
    // KEEP_REF leaves the caller its own reference to the frame. The null frame marks the end of
    // the stream, so the filters give out their result at once.
    made = made && av_buffersrc_add_frame_flags(in, rgb, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0 &&
           av_buffersrc_add_frame_flags(in, nullptr, 0) >= 0 &&
           av_buffersink_get_frame(out, paletted) >= 0;
    avfilter_graph_free(&graph);
    return made;
}

} // namespace

AVPixelFormat framePixelFormat(const OutputFormat& format) {
    const std::string encoder = format.encoder;
    if (encoder == "ffv1")
        return AV_PIX_FMT_0RGB32;
    if (encoder == "gif")
        return AV_PIX_FMT_PAL8;
    if (encoder == "png")
        return AV_PIX_FMT_RGB24;
    return AV_PIX_FMT_YUV420P;
}

// Alignment 1 means rows without padding. A 4x2 frame takes 8 + 2 + 2 = 12 bytes as YUV420P, and 8
// + 256 * 4 = 1032 as PAL8, whose palette follows the indices.
size_t convertedFrameBytes(int width, int height, const OutputFormat& format) {
    return static_cast<size_t>(
        av_image_get_buffer_size(framePixelFormat(format), width, height, 1));
}

bool startFrameConversion(int width, int height, const OutputFormat& format) {
    conversion.pixels = framePixelFormat(format);
    // swscale can't write PAL8, so that case stops at RGB24.
    conversion.rgbPixels =
        conversion.pixels == AV_PIX_FMT_PAL8 ? AV_PIX_FMT_RGB24 : conversion.pixels;
    conversion.width = width;
    conversion.height = height;
    conversion.converter =
        sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, conversion.rgbPixels,
                       SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!conversion.converter)
        return false;
    if (conversion.pixels != AV_PIX_FMT_PAL8)
        return true;
    conversion.rgb = av_frame_alloc();
    conversion.paletted = av_frame_alloc();
    if (!conversion.rgb || !conversion.paletted)
        return false;
    conversion.rgb->format = AV_PIX_FMT_RGB24;
    conversion.rgb->width = width;
    conversion.rgb->height = height;
    conversion.rgb->sample_aspect_ratio = AVRational{1, 1};
    // With 0 the library picks the row alignment, so rows may be padded and must be stepped
    // through by linesize.
    return av_frame_get_buffer(conversion.rgb, 0) >= 0;
}

bool convertFrame(const uint8_t* rgbaBottomUp, uint8_t* converted) {
    const int rowBytes = conversion.width * 4;
    // Read from the top row up: a negative stride turns the picture upright.
    const uint8_t* source[1] = {rgbaBottomUp +
                                static_cast<size_t>(conversion.height - 1) * rowBytes};
    // At 4x3 a row is 16 bytes: reading starts at byte 32, then goes to 16 and 0.
    const int sourceStride[1] = {-rowBytes};
    if (conversion.pixels != AV_PIX_FMT_PAL8) {
        uint8_t* planes[4];
        int strides[4];
        // Only points the planes into the caller's buffer, so swscale writes there directly
        // without another copy.
        av_image_fill_arrays(planes, strides, converted, conversion.pixels, conversion.width,
                             conversion.height, 1);
        sws_scale(conversion.converter, source, sourceStride, 0, conversion.height, planes,
                  strides);
        return true;
    }
    // Copies the buffer first if something else still holds a reference to it, so that frame isn't
    // overwritten.
    if (av_frame_make_writable(conversion.rgb) < 0)
        return false;
    sws_scale(conversion.converter, source, sourceStride, 0, conversion.height,
              conversion.rgb->data, conversion.rgb->linesize);
    if (!paletteFrame(conversion.rgb, conversion.paletted))
        return false;
    const int size =
        av_image_get_buffer_size(AV_PIX_FMT_PAL8, conversion.width, conversion.height, 1);
    const int copied = av_image_copy_to_buffer(converted, size, conversion.paletted->data,
                                               conversion.paletted->linesize, AV_PIX_FMT_PAL8,
                                               conversion.width, conversion.height, 1);
    // The sink puts a new reference here for each frame. Without the unref the previous picture's
    // buffer would leak.
    av_frame_unref(conversion.paletted);
    return copied == size;
}

void stopFrameConversion() {
    sws_freeContext(conversion.converter);
    av_frame_free(&conversion.rgb);
    av_frame_free(&conversion.paletted);
    // Clears the freed pointers, so a second stop finds nothing to free.
    conversion = FrameConversion{};
}
