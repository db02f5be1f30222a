// SPDX-License-Identifier: MIT
// A video's still through libavformat, libavcodec and libswscale; see video_frame.h.
#include "ui/preview/video_frame.h"

#include "ui/preview/image_loader.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// A tenth into the video: past the black or the title card many videos open with.
constexpr double kStillAt = 0.1;

struct FormatClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

QString ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Lets libav give up a read when the request is cancelled.
int Interrupted(void* cancelled) {
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

/// The first frame at or after `target` (in the stream's time base), decoded; nothing when the
/// stream ends first.
std::unique_ptr<AVFrame, FrameFree> DecodeFrameFrom(AVFormatContext& format, AVCodecContext& codec,
                                                    int stream, std::int64_t target,
                                                    const std::atomic<bool>& cancelled) {
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    while (!cancelled.load() && av_read_frame(&format, packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(&codec, packet.get()) : 0;
        av_packet_unref(packet.get());
        if (!ours || sent < 0) {
            continue;
        }
        while (avcodec_receive_frame(&codec, frame.get()) >= 0) {
            const std::int64_t at = frame->best_effort_timestamp == AV_NOPTS_VALUE
                                        ? target
                                        : frame->best_effort_timestamp;
            if (at >= target) {
                return frame;
            }
        }
    }
    return nullptr;
}

QImage ToImage(const AVFrame& frame, QSize size) {
    std::unique_ptr<SwsContext, ScaleFree> scale(sws_getContext(
        frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), size.width(),
        size.height(), AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scale) {
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return image;
}

} // namespace

std::optional<VideoStill> GrabVideoStill(const QByteArray& path, QSize box,
                                         const std::atomic<bool>& cancelled, QString& problem) {
    const auto unreadable = [&problem](int error) {
        problem = QObject::tr("cannot be read as a video: %1").arg(ErrorText(error));
        return std::nullopt;
    };
    AVFormatContext* opened = avformat_alloc_context();
    opened->interrupt_callback = {&Interrupted, const_cast<std::atomic<bool>*>(&cancelled)};
    // On failure libav frees what it opened.
    if (const int error = avformat_open_input(&opened, path.constData(), nullptr, nullptr)) {
        return unreadable(error);
    }
    std::unique_ptr<AVFormatContext, FormatClose> format(opened);
    if (const int error = avformat_find_stream_info(format.get(), nullptr); error < 0) {
        return unreadable(error);
    }
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
        return unreadable(stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND);
    }
    const AVStream& video = *format->streams[stream];
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
    int error = avcodec_parameters_to_context(codec.get(), video.codecpar);
    if (error >= 0) {
        error = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (error < 0) {
        problem = QObject::tr("cannot decode the video: %1").arg(ErrorText(error));
        return std::nullopt;
    }
    VideoStill still;
    still.fullSize = QSize(codec->width, codec->height);
    if (format->duration > 0) {
        still.durationSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    // The key frame before the tenth, then decoded up to it.
    std::int64_t target = 0;
    if (still.durationSeconds > 0) {
        target =
            av_rescale_q(static_cast<std::int64_t>(still.durationSeconds * kStillAt * AV_TIME_BASE),
                         AV_TIME_BASE_Q, video.time_base);
        if (video.start_time != AV_NOPTS_VALUE) {
            target += video.start_time;
        }
        av_seek_frame(format.get(), stream, target, AVSEEK_FLAG_BACKWARD);
    }
    const auto frame = DecodeFrameFrom(*format, *codec, stream, target, cancelled);
    if (!frame) {
        problem = cancelled.load() ? QString() : QObject::tr("the video holds no frame to show");
        return std::nullopt;
    }
    const QSize size = FittedSize(still.fullSize, box).expandedTo(QSize(1, 1));
    still.image = ToImage(*frame, size);
    if (still.image.isNull()) {
        problem = QObject::tr("cannot convert the video's frame");
        return std::nullopt;
    }
    return still;
}
