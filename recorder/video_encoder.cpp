#include "recorder/video_encoder.h"

#include "recorder/frame_folder.h"
#include "recorder/webp_stretches.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

bool isYuv(AVPixelFormat pixels) {
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(pixels);
    return description->nb_components >= 3 &&
           !(description->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

// output->packet into the file, leaving the packet blank.
bool writePacket(VideoOutput* output, const RecordingPlan& plan, std::string* error) {
    if (!output->container) {
        // A frame's PNG file: the packet's pts is the frame's number.
        const bool written =
            writeFrameFile(output->frameFolder, plan, output->packet->pts, output->packet->data,
                           static_cast<size_t>(output->packet->size), error);
        av_packet_unref(output->packet);
        return written;
    }
    // The packet's times are in the encoder's time base; the container may
    // have chosen another for the stream when it wrote its header
    // (Matroska's is 1/1000, MP4's a multiple of the rate).
    av_packet_rescale_ts(output->packet, output->encoder->time_base, output->stream->time_base);
    output->packet->stream_index = output->stream->index;
    // Takes the packet's data and leaves the packet blank for the next
    // receive, on success and on failure alike: nothing to unreference here.
    const int result = av_interleaved_write_frame(output->container, output->packet);
    if (result < 0)
        return fail(error, "cannot write '" + plan.output + "': " + avError(result));
    return true;
}

// Every packet the encoder has ready, into the container.
bool writePackets(VideoOutput* output, const RecordingPlan& plan, std::string* error) {
    while (true) {
        // EAGAIN: it wants more frames before it gives the next packet; EOF: after
        // the null frame, it has given its last. Neither is a failure.
        const int result = avcodec_receive_packet(output->encoder, output->packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return fail(error, "encoding failed: " + avError(result));
        if (!writePacket(output, plan, error))
            return false;
    }
}

// A null frame asks the encoder for the frames it still holds back (B-frames,
// look-ahead): after it, receive drains to AVERROR_EOF and the encoder takes no more.
bool encode(VideoOutput* output, const RecordingPlan& plan, AVFrame* frame, std::string* error) {
    const int result = avcodec_send_frame(output->encoder, frame);
    if (result < 0)
        return fail(error, "encoding failed: " + avError(result));
    return writePackets(output, plan, error);
}

} // namespace

bool openVideoOutput(VideoOutput* output, const RecordingPlan& plan, const std::string& writtenAt,
                     std::string* error) {
    av_log_set_level(AV_LOG_QUIET); // failures are told in the recorder's own words
    const OutputFormat& format = *plan.format;
    if (!format.muxer[0]) {
        output->frameFolder = openFrameFolder(plan, error);
        return output->frameFolder >= 0;
    }
    const std::string& target = writtenAt;
    if (format.stretchSeconds > 0) {
        const int result = avio_open(&output->stretchFile, target.c_str(), AVIO_FLAG_WRITE);
        if (result < 0)
            return fail(error, "cannot write '" + plan.output + "': " + avError(result));
        return true;
    }
    int result =
        avformat_alloc_output_context2(&output->container, nullptr, format.muxer, target.c_str());
    if (result < 0 || !output->container)
        return fail(error, std::string("FFmpeg has no ") + format.muxer + " writer");
    // Muxers that write their own files (image2, one a frame) have no single one to open.
    if (!(output->container->oformat->flags & AVFMT_NOFILE)) {
        result = avio_open(&output->container->pb, target.c_str(), AVIO_FLAG_WRITE);
        if (result < 0)
            return fail(error, "cannot write '" + plan.output + "': " + avError(result));
    }
    return true;
}

bool openFrameEncoder(const RecordingPlan& plan, bool globalHeader, AVCodecContext** opened,
                      std::string* error) {
    const OutputFormat& format = *plan.format;
    const AVCodec* codec = avcodec_find_encoder_by_name(format.encoder);
    if (!codec)
        return fail(error, std::string("FFmpeg has no ") + format.encoder + " encoder");
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    *opened = encoder;
    if (!encoder)
        return fail(error, "out of memory for the encoder");
    encoder->width = plan.written.width;
    encoder->height = plan.written.height;
    // The time base is the unit of every frame's pts: at 1/fps a frame's pts
    // is its number. The frame rate is only told to the encoder and the
    // container; the times come from the pts alone.
    encoder->time_base = AVRational{1, plan.fps};
    encoder->framerate = AVRational{plan.fps, 1};
    encoder->sample_aspect_ratio = AVRational{1, 1};
    encoder->pix_fmt = plan.pixelFormat;
    // The matrix and range the RGB was converted with, so a player converts back alike.
    if (isYuv(plan.pixelFormat)) {
        encoder->colorspace = AVCOL_SPC_SMPTE170M;
        encoder->color_range = AVCOL_RANGE_MPEG;
    }
    if (globalHeader)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_parse_string(&options, format.encoderOptions, "=", ":", 0);
    // Takes the options it knows out of the dictionary; what is left it ignored.
    const int result = avcodec_open2(encoder, codec, &options);
    av_dict_free(&options);
    if (result < 0)
        return fail(error, std::string("cannot start the ") + format.encoder +
                               " encoder: " + avError(result));
    return true;
}

bool startVideoEncoding(VideoOutput* output, const RecordingPlan& plan, std::string* error) {
    // The stream belongs to the container and is freed with it.
    if (output->container)
        output->stream = avformat_new_stream(output->container, nullptr);
    output->frame = av_frame_alloc();
    output->packet = av_packet_alloc();
    if ((output->container && !output->stream) || !output->frame || !output->packet)
        return fail(error, "out of memory for the encoder");
    // Containers that keep the codec's headers once (MP4, Matroska) want them
    // in extradata, set at avcodec_open2, rather than repeated in the stream.
    const bool globalHeader =
        output->container && output->container->oformat->flags & AVFMT_GLOBALHEADER;
    // Where the rendering processes encode the frames, this one is never
    // handed a frame: it tells the container what they are.
    if (!openFrameEncoder(plan, globalHeader, &output->encoder, error))
        return false;
    output->frame->format = plan.pixelFormat;
    output->frame->width = plan.written.width;
    output->frame->height = plan.written.height;
    if (!output->container)
        return true; // frame files, or stretches: no stream to describe
    // After the encoder is open: only then are its extradata and settings final.
    int result = avcodec_parameters_from_context(output->stream->codecpar, output->encoder);
    if (result < 0)
        return fail(error, "encoder parameters: " + avError(result));
    // A wish: avformat_write_header may replace it with the container's own unit.
    output->stream->time_base = output->encoder->time_base;
    output->stream->avg_frame_rate = output->encoder->framerate;

    AVDictionary* muxerOptions = nullptr;
    av_dict_parse_string(&muxerOptions, plan.format->muxerOptions, "=", ":", 0);
    // Without it Matroska and WebM write random UIDs and the date, and MP4 the
    // library's version: the same recording would be other bytes each time.
    av_dict_set(&muxerOptions, "fflags", "+bitexact", AV_DICT_APPEND);
    result = avformat_write_header(output->container, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (result < 0)
        return fail(error, "cannot write '" + plan.output + "': " + avError(result));
    return true;
}

bool writeVideoFrame(VideoOutput* output, const RecordingPlan& plan, const uint8_t* converted,
                     std::string* error) {
    // The frame has no buffer of its own (frame->buf is empty), so the encoder
    // copies the planes it keeps: they may point into the caller's bytes, which
    // are reused for the next frame as soon as this returns.
    av_image_fill_arrays(output->frame->data, output->frame->linesize, converted, plan.pixelFormat,
                         plan.written.width, plan.written.height, 1);
    output->frame->pts = output->nextPts++;
    return encode(output, plan, output->frame, error);
}

bool writeEncodedPiece(VideoOutput* output, const RecordingPlan& plan, const uint8_t* encoded,
                       size_t size, std::string* error) {
    if (output->stretchFile) {
        const FrameRange frames = pieceFrames(plan, output->stretchesWritten++);
        // Frame times in whole milliseconds, as the encoder gave its frames.
        const AVRational rate{1, plan.fps}, millisecond{1, 1000};
        const int64_t milliseconds = av_rescale_q(frames.first + frames.count, rate, millisecond) -
                                     av_rescale_q(frames.first, rate, millisecond);
        if (!appendWebpStretch(output->stretchFile, frames.first == 0, encoded, size,
                               plan.written.width, plan.written.height,
                               static_cast<int>(milliseconds), error))
            return fail(error, "cannot write '" + plan.output + "': " + *error);
        return true;
    }
    if (size > static_cast<size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE ||
        av_new_packet(output->packet, static_cast<int>(size)) < 0)
        return fail(error, "out of memory for a frame of " + std::to_string(size) + " bytes");
    memcpy(output->packet->data, encoded, size);
    output->packet->pts = output->packet->dts = output->nextPts++;
    output->packet->duration = 1;
    output->packet->flags |= AV_PKT_FLAG_KEY;
    return writePacket(output, plan, error);
}

bool finishVideoOutput(VideoOutput* output, const RecordingPlan& plan, std::string* error) {
    // The stretches came encoded whole: the recorder's encoder holds nothing.
    if (output->stretchFile) {
        if (!finishWebpStretches(output->stretchFile, error))
            return fail(error, "cannot write '" + plan.output + "': " + *error);
        return true;
    }
    if (!encode(output, plan, nullptr, error))
        return false;
    if (!output->container)
        return true;
    // The index and the lengths the header left open; without it an MP4 does not play.
    const int result = av_write_trailer(output->container);
    if (result < 0)
        return fail(error, "cannot write '" + plan.output + "': " + avError(result));
    return true;
}

void closeVideoOutput(VideoOutput* output) {
    av_frame_free(&output->frame);
    av_packet_free(&output->packet);
    avcodec_free_context(&output->encoder);
    if (output->container) {
        if (!(output->container->oformat->flags & AVFMT_NOFILE))
            avio_closep(&output->container->pb);
        avformat_free_context(output->container); // and its streams
    }
    if (output->frameFolder >= 0)
        close(output->frameFolder);
    avio_closep(&output->stretchFile);
    *output = VideoOutput{};
}
