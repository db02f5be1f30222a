// SPDX-License-Identifier: MIT
// A still of a video for the preview. The one file that speaks to libavformat and libavcodec,
// so that their C interface stays out of the rest of the program.
#pragma once

#include <atomic>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

/// A still of a video and what the preview tells of it.
struct VideoStill {
    QImage image;                ///< fitted to the box asked for
    QSize fullSize;              ///< the video's own frame size
    double durationSeconds = -1; ///< -1 when the container does not tell
};

/// A frame from about a tenth into the video at `path` (bytes, as the file system has them),
/// decoded to fit `box`, or nothing when libavformat and libavcodec cannot read one from the
/// file; `problem` then says why (empty when cancelled). Reads and decodes on the calling
/// thread; gives up when `cancelled` is set.
std::optional<VideoStill> GrabVideoStill(const QByteArray& path, QSize box,
                                         const std::atomic<bool>& cancelled, QString& problem);
