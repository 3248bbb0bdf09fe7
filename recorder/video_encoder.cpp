/*
 * Encodes converted frames and muxes them into a single output, whose whole state sits in one
 * static object. The calls go open, start, one write per frame, finish, close. Each frame is sent
 * to the encoder, and the packets that are ready are drained at once, restamped in the stream's
 * time units and given to the muxer. A failing step fills the caller's error text and returns
 * false without freeing anything; closeVideoOutput does that from whatever stage was reached.
 */
#include "recorder/video_encoder.h"

#include "recorder/frame_conversion.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct VideoOutput {
    // A copy, so the path outlives the caller's request; the format is only pointed to and must
    // stay alive until the output is closed.
    VideoOutputRequest request{};
    AVFormatContext* container = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr; // the next frame's planes, for the encoder
    AVPacket* packet = nullptr;
    // Counts frames in units of 1/fps: at 30 fps, 45 stands for 1.5 seconds.
    int64_t nextPts = 0;
};

VideoOutput output;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

// The format's options are key=value pairs separated by colons. The thread setting comes last, so
// it replaces one given there.
void setEncoderOptions(AVDictionary** options) {
    av_dict_parse_string(options, output.request.format->encoderOptions, "=", ":", 0);
    av_dict_set(options, "threads", "auto", 0);
}

// One frame may yield no packet or several, so this reads until the encoder has none left. EAGAIN
// means it wants another frame, EOF that it has been flushed; both count as success.
bool writePackets(std::string* error) {
    while (true) {
        int result = avcodec_receive_packet(output.encoder, output.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return fail(error, "encoding failed: " + avError(result));
        // The muxer may have replaced the stream's time base when the header was written. From
        // 1/30 to 1/15360, for example, pts 45 becomes 23040.
        av_packet_rescale_ts(output.packet, output.encoder->time_base, output.stream->time_base);
        output.packet->stream_index = output.stream->index;
        // This call takes over the packet's data and leaves the packet blank, so it can be reused
        // without an unref.
        result = av_interleaved_write_frame(output.container, output.packet);
        if (result < 0)
            return fail(error, "cannot write '" + output.request.path + "': " + avError(result));
    }
}

// A null frame tells the encoder that no more will come and makes it release those it held back.
bool encode(AVFrame* frame, std::string* error) {
    const int result = avcodec_send_frame(output.encoder, frame);
    if (result < 0)
        return fail(error, "encoding failed: " + avError(result));
    return writePackets(error);
}

// The image writer reads its target as a number pattern, so a percent sign in the folder's name is
// doubled: "50%" becomes "50%%".
std::string escapedForPattern(const std::string& text) {
    std::string escaped;
    for (char c : text)
        escaped += c == '%' ? std::string("%%") : std::string(1, c);
    return escaped;
}

} // namespace

bool openVideoOutput(const VideoOutputRequest& request, std::string* error) {
    av_log_set_level(AV_LOG_QUIET); // failures are told in the recorder's own words
    output.request = request;
    const OutputFormat& format = *request.format;
    std::string target = request.path;
    if (format.extension[0] == '\0') {
        // A folder that already exists is used as it is. EEXIST is also what a plain file of that
        // name gives, hence the stat below.
        if (mkdir(request.path.c_str(), 0777) != 0 && errno != EEXIST)
            return fail(error, "cannot make the folder '" + request.path + "': " + strerror(errno));
        struct stat info;
        if (stat(request.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return fail(error, "'" + request.path + "' is not a folder");
        // The image writer opens its files one by one later, so a folder without write permission
        // would otherwise show only at the first frame.
        if (access(request.path.c_str(), W_OK | X_OK) != 0)
            return fail(error, "cannot write into '" + request.path + "': " + strerror(errno));
        target = escapedForPattern(request.path) + "/frame-%06d.png";
    }
    int result =
        avformat_alloc_output_context2(&output.container, nullptr, format.muxer, target.c_str());
    if (result < 0 || !output.container)
        return fail(error, std::string("FFmpeg has no ") + format.muxer + " writer");
    // Muxers with AVFMT_NOFILE do their own file handling and get no pb; closeVideoOutput tests
    // the same flag.
    if (!(output.container->oformat->flags & AVFMT_NOFILE)) {
        result = avio_open(&output.container->pb, target.c_str(), AVIO_FLAG_WRITE);
        if (result < 0)
            return fail(error, "cannot write '" + request.path + "': " + avError(result));
    }
    return true;
}

bool startVideoEncoding(std::string* error) {
    const VideoOutputRequest& r = output.request;
    const AVCodec* codec = avcodec_find_encoder_by_name(r.format->encoder);
    if (!codec)
        return fail(error, std::string("FFmpeg has no ") + r.format->encoder + " encoder");
    output.stream = avformat_new_stream(output.container, nullptr);
    output.encoder = avcodec_alloc_context3(codec);
    output.frame = av_frame_alloc();
    output.packet = av_packet_alloc();
    if (!output.stream || !output.encoder || !output.frame || !output.packet)
        return fail(error, "out of memory for the encoder");
    const AVPixelFormat framePixels = framePixelFormat(*r.format);
    output.encoder->width = r.width;
    output.encoder->height = r.height;
    output.encoder->time_base = AVRational{1, r.fps};
    output.encoder->framerate = AVRational{r.fps, 1};
    output.encoder->sample_aspect_ratio = AVRational{1, 1};
    output.encoder->pix_fmt = framePixels;
    // These two fields label the stream and convert nothing, so the planes handed in must already
    // follow this matrix and the limited range.
    if (framePixels == AV_PIX_FMT_YUV420P) {
        output.encoder->colorspace = AVCOL_SPC_SMPTE170M;
        output.encoder->color_range = AVCOL_RANGE_MPEG;
    }
    // Such containers keep the codec's headers once, up front. The flag has to be set before
    // avcodec_open2, which produces them.
    if (output.container->oformat->flags & AVFMT_GLOBALHEADER)
        output.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    setEncoderOptions(&options);
    int result = avcodec_open2(output.encoder, codec, &options);
    av_dict_free(&options);
    if (result < 0)
        return fail(error, std::string("cannot start the ") + r.format->encoder +
                               " encoder: " + avError(result));
    // Copied after opening, because the encoder fills in its header data only then.
    result = avcodec_parameters_from_context(output.stream->codecpar, output.encoder);
    if (result < 0)
        return fail(error, "encoder parameters: " + avError(result));
    output.stream->time_base = output.encoder->time_base;
    output.stream->avg_frame_rate = output.encoder->framerate;

    output.frame->format = framePixels;
    output.frame->width = r.width;
    output.frame->height = r.height;

    AVDictionary* muxerOptions = nullptr;
    // A web player can start an .mp4 before it has all of it.
    if (std::string(r.format->muxer) == "mp4")
        av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    // Animated pictures play on and on, as the intro does; FFmpeg's WebP writer would stop after
    // one.
    if (std::string(r.format->muxer) == "webp" || std::string(r.format->muxer) == "gif")
        av_dict_set(&muxerOptions, "loop", "0", 0);
    // Numbering would begin at 1 by default; this makes the first file frame-000000.png.
    if (std::string(r.format->muxer) == "image2")
        av_dict_set(&muxerOptions, "start_number", "0", 0);
    result = avformat_write_header(output.container, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (result < 0)
        return fail(error, "cannot write '" + r.path + "': " + avError(result));
    return true;
}

// Needs a started encoder. The final 1 is the row alignment: the planes must lie one after
// another, with no padding at the row ends.
bool writeVideoFrame(const uint8_t* converted, std::string* error) {
    const VideoOutputRequest& r = output.request;
    // The encoder copies planes it does not own, so they point into the caller's bytes.
    av_image_fill_arrays(output.frame->data, output.frame->linesize, converted,
                         static_cast<AVPixelFormat>(output.frame->format), r.width, r.height, 1);
    output.frame->pts = output.nextPts++;
    return encode(output.frame, error);
}

// The encoder is flushed before the trailer, since the late packets belong ahead of it. No frame
// can be written afterwards.
bool finishVideoOutput(std::string* error) {
    if (!encode(nullptr, error))
        return false;
    const int result = av_write_trailer(output.container);
    if (result < 0)
        return fail(error, "cannot write '" + output.request.path + "': " + avError(result));
    return true;
}

// Works after a partial opening too: the free functions accept null pointers, and the stream goes
// with its container.
void closeVideoOutput() {
    av_frame_free(&output.frame);
    av_packet_free(&output.packet);
    avcodec_free_context(&output.encoder);
    if (output.container) {
        if (!(output.container->oformat->flags & AVFMT_NOFILE))
            avio_closep(&output.container->pb);
        avformat_free_context(output.container);
    }
    // Clears the dangling container pointer and returns nextPts to 0, ready for another output.
    output = VideoOutput{};
}
