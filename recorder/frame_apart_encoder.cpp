#include "recorder/frame_apart_encoder.h"

#include "recorder/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

bool startFrameApartEncoder(FrameApartEncoder* encoder, const RecordingPlan& plan,
                            std::string* error) {
    encoder->frame = av_frame_alloc();
    encoder->packet = av_packet_alloc();
    if (!encoder->frame || !encoder->packet) {
        *error = "out of memory for the encoder";
        return false;
    }
    encoder->frame->format = plan.pixelFormat;
    encoder->frame->width = plan.written.width;
    encoder->frame->height = plan.written.height;
    // Such pictures carry their own headers, in every packet: none global.
    return openFrameEncoder(plan, false, &encoder->encoder, error);
}

bool encodeFrameApart(FrameApartEncoder* encoder, const RecordingPlan& plan,
                      const uint8_t* converted, int64_t number, std::vector<uint8_t>* encoded,
                      std::string* error) {
    AVFrame* frame = encoder->frame;
    // No buffer of its own: the encoder reads the caller's bytes before it returns.
    av_image_fill_arrays(frame->data, frame->linesize, converted, plan.pixelFormat,
                         plan.written.width, plan.written.height, 1);
    frame->pts = number;
    // One thread and nothing held back between frames: the packet is ready at once.
    if (avcodec_send_frame(encoder->encoder, frame) < 0 ||
        avcodec_receive_packet(encoder->encoder, encoder->packet) < 0) {
        *error = std::string("the ") + plan.format->encoder + " encoder failed on a frame";
        return false;
    }
    encoded->assign(encoder->packet->data, encoder->packet->data + encoder->packet->size);
    av_packet_unref(encoder->packet);
    return true;
}

bool beginStretch(FrameApartEncoder* encoder, const RecordingPlan& plan, std::string* error) {
    avcodec_free_context(&encoder->encoder);
    return openFrameEncoder(plan, false, &encoder->encoder, error);
}

bool addStretchFrame(FrameApartEncoder* encoder, const RecordingPlan& plan,
                     const uint8_t* converted, int64_t number, std::string* error) {
    AVFrame* frame = encoder->frame;
    av_image_fill_arrays(frame->data, frame->linesize, converted, plan.pixelFormat,
                         plan.written.width, plan.written.height, 1);
    frame->pts = number;
    if (avcodec_send_frame(encoder->encoder, frame) < 0) {
        *error = std::string("the ") + plan.format->encoder + " encoder failed on a frame";
        return false;
    }
    return true;
}

bool endStretch(FrameApartEncoder* encoder, const RecordingPlan& plan,
                std::vector<uint8_t>* encoded, std::string* error) {
    // The animation is assembled once it has its last frame: one packet.
    if (avcodec_send_frame(encoder->encoder, nullptr) < 0 ||
        avcodec_receive_packet(encoder->encoder, encoder->packet) < 0) {
        *error = std::string("the ") + plan.format->encoder + " encoder failed on a stretch";
        return false;
    }
    encoded->assign(encoder->packet->data, encoder->packet->data + encoder->packet->size);
    av_packet_unref(encoder->packet);
    return true;
}

void stopFrameApartEncoder(FrameApartEncoder* encoder) {
    av_frame_free(&encoder->frame);
    av_packet_free(&encoder->packet);
    avcodec_free_context(&encoder->encoder);
    *encoder = FrameApartEncoder{};
}
