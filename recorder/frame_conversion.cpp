#include "recorder/frame_conversion.h"

#include "recorder/scene_clock.h"

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// A palette made for this frame from its own colours, as GIF keeps one per
// frame: a filter graph of its own for each frame, so nothing waits for the next.
bool paletteFrame(AVFrame* rgb, AVFrame* paletted) {
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* in = nullptr;
    AVFilterContext* out = nullptr;
    const std::string source =
        "video_size=" + std::to_string(rgb->width) + "x" + std::to_string(rgb->height) +
        ":pix_fmt=" + std::to_string(static_cast<int>(AV_PIX_FMT_RGB24)) + ":time_base=1/" +
        std::to_string(timelineFrameRate) + ":pixel_aspect=1/1";
    bool made = graph &&
                avfilter_graph_create_filter(&in, avfilter_get_by_name("buffer"), "in",
                                             source.c_str(), nullptr, graph) >= 0 &&
                avfilter_graph_create_filter(&out, avfilter_get_by_name("buffersink"), "out",
                                             nullptr, nullptr, graph) >= 0;
    AVFilterInOut* inputs = made ? avfilter_inout_alloc() : nullptr;
    AVFilterInOut* outputs = made ? avfilter_inout_alloc() : nullptr;
    made = inputs && outputs;
    if (made) {
        // Named from the graph's side: its "in" source is an output of what we parse into.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = in;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = out;
        made = avfilter_graph_parse_ptr(graph,
                                        "split[a][b];[a]palettegen=stats_mode=single[p];"
                                        "[b][p]paletteuse=new=1",
                                        &inputs, &outputs, nullptr) >= 0 &&
               avfilter_graph_config(graph, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    rgb->pts = 0;
    // KEEP_REF: the graph takes a reference of its own, and the frame stays ours.
    // The null frame ends the stream, so palettegen gives its palette now.
    made = made && av_buffersrc_add_frame_flags(in, rgb, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0 &&
           av_buffersrc_add_frame_flags(in, nullptr, 0) >= 0 &&
           av_buffersink_get_frame(out, paletted) >= 0;
    avfilter_graph_free(&graph);
    return made;
}

// The area's first pixel in each plane of a frame of `pixels`. The area's
// corner falls on whole chroma samples, as the plan places it.
void pointAtArea(uint8_t* planes[4], const int strides[4], AVPixelFormat pixels,
                 const PictureArea& area) {
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(pixels);
    bool moved[4] = {};
    for (int c = 0; c < description->nb_components; ++c) {
        const AVComponentDescriptor& component = description->comp[c];
        if (moved[component.plane])
            continue;
        moved[component.plane] = true;
        const bool chroma = component.plane == 1 || component.plane == 2;
        const int x = chroma ? area.x >> description->log2_chroma_w : area.x;
        const int y = chroma ? area.y >> description->log2_chroma_h : area.y;
        planes[component.plane] += static_cast<ptrdiff_t>(y) * strides[component.plane] +
                                   static_cast<ptrdiff_t>(x) * component.step;
    }
}

bool fillsWholeFrame(const RecordingPlan& plan) {
    return plan.area.x == 0 && plan.area.y == 0 && plan.area.width == plan.written.width &&
           plan.area.height == plan.written.height;
}

// The framebuffer scaled into the plan's area of the planes; the rest black.
void scaleIntoArea(SwsContext* scaler, const RecordingPlan& plan, AVPixelFormat pixels,
                   const uint8_t* rgbaBottomUp, uint8_t* const frame[4], const int strides[4]) {
    const int rowBytes = plan.rendered.width * 4;
    // Read from the top row up: a negative stride turns the picture upright.
    const uint8_t* source[1] = {rgbaBottomUp +
                                static_cast<size_t>(plan.rendered.height - 1) * rowBytes};
    const int sourceStride[1] = {-rowBytes};
    uint8_t* planes[4] = {frame[0], frame[1], frame[2], frame[3]};
    if (!fillsWholeFrame(plan)) {
        const ptrdiff_t lineSizes[4] = {strides[0], strides[1], strides[2], strides[3]};
        av_image_fill_black(planes, lineSizes, pixels, AVCOL_RANGE_MPEG, plan.written.width,
                            plan.written.height);
        pointAtArea(planes, strides, pixels, plan.area);
    }
    sws_scale(scaler, source, sourceStride, 0, plan.rendered.height, planes, strides);
}

} // namespace

bool startFrameConversion(FrameConversion* conversion, const RecordingPlan& plan) {
    const bool paletted = plan.pixelFormat == AV_PIX_FMT_PAL8;
    // swscale makes no palette: for one, it makes RGB and the filters the rest.
    const AVPixelFormat scaled = paletted ? AV_PIX_FMT_RGB24 : plan.pixelFormat;
    conversion->scaler = sws_getContext(plan.rendered.width, plan.rendered.height, AV_PIX_FMT_RGBA,
                                        plan.area.width, plan.area.height, scaled,
                                        SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!conversion->scaler)
        return false;
    if (!paletted)
        return true;
    conversion->rgb = av_frame_alloc();
    conversion->paletted = av_frame_alloc();
    if (!conversion->rgb || !conversion->paletted)
        return false;
    conversion->rgb->format = AV_PIX_FMT_RGB24;
    conversion->rgb->width = plan.written.width;
    conversion->rgb->height = plan.written.height;
    conversion->rgb->sample_aspect_ratio = AVRational{1, 1};
    return av_frame_get_buffer(conversion->rgb, 0) >= 0;
}

bool convertFrame(FrameConversion* conversion, const RecordingPlan& plan,
                  const uint8_t* rgbaBottomUp, uint8_t* converted) {
    if (plan.pixelFormat != AV_PIX_FMT_PAL8) {
        uint8_t* planes[4];
        int strides[4];
        av_image_fill_arrays(planes, strides, converted, plan.pixelFormat, plan.written.width,
                             plan.written.height, 1);
        scaleIntoArea(conversion->scaler, plan, plan.pixelFormat, rgbaBottomUp, planes, strides);
        return true;
    }
    AVFrame* rgb = conversion->rgb;
    // The last frame's graph was given a reference to these pixels; should one
    // have outlived it, this frame goes into a buffer of its own.
    if (av_frame_make_writable(rgb) < 0)
        return false;
    scaleIntoArea(conversion->scaler, plan, AV_PIX_FMT_RGB24, rgbaBottomUp, rgb->data,
                  rgb->linesize);
    if (!paletteFrame(rgb, conversion->paletted))
        return false;
    // The palette's 1024 bytes follow the indices, as plan.frameBytes counts them.
    const int copied =
        av_image_copy_to_buffer(converted, static_cast<int>(plan.frameBytes),
                                conversion->paletted->data, conversion->paletted->linesize,
                                AV_PIX_FMT_PAL8, plan.written.width, plan.written.height, 1);
    av_frame_unref(conversion->paletted);
    return copied == static_cast<int>(plan.frameBytes);
}

void stopFrameConversion(FrameConversion* conversion) {
    sws_freeContext(conversion->scaler);
    av_frame_free(&conversion->rgb);
    av_frame_free(&conversion->paletted);
    *conversion = FrameConversion{};
}
