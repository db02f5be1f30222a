// SPDX-License-Identifier: MIT
// The reading and decoding of source files for the preview, off the user-interface thread:
// tickets, cancelling, reading ahead and a cache, within a budget of memory no picture gets
// past. The preview window only asks and shows.
#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

/// What reading one source file gave.
struct LoadedFile {
    QImage image;         ///< fitted to the box asked for; null when the file is not decoded
    QSize fullSize;       ///< the picture's own size, turned as its metadata says; or invalid
    qint64 fileSize = -1; ///< in bytes; -1 when the file could not be examined
    QString typeComment;  ///< what kind of file it is, for people ("MP4 video")
    QString iconName;     ///< the icon theme's name for the type
    QString genericIconName;
    /// why the picture is not there: the file could not be read or decoded, or is too large to
    /// preview; empty when it is
    QString problem;
    /// For a video, its length in seconds, its still being `image`; -1 otherwise
    double durationSeconds = -1;
};

/// The size a picture of `full` pixels is decoded to so that it fits into `box`, its aspect
/// ratio kept. Never larger than `full`: enlarging belongs to painting, not to decoding.
QSize FittedSize(QSize full, QSize box);

/// Reads source files on threads of its own and gives them back, decoded to the size asked
/// for, on the thread that owns the loader. A request is answered under a ticket unless it is
/// cancelled first: then it is dropped from the queue, or the reading of its file is cut short.
/// A file read whole is decoded to the end, as decoders stopped midway print errors, but within
/// its budget. Results are kept in a cache keyed by path, box and urgency.
///
/// A picture is decoded within a budget of memory. A decoder that scales as it decodes may take
/// any picture up to a bound that no decompression bomb gets past; one that decodes the picture
/// whole first may take only as much as the urgency allows. A picture beyond is not decoded: its
/// problem says it is too large to preview, with its size in pixels.
class ImageLoader : public QObject {
    Q_OBJECT

public:
    using Ticket = quint64;
    /// What a request is for. The threads take up pictures first, and decode larger pictures
    /// whole for them than for thumbnails, of which many are read at once.
    enum class Urgency { Thumbnail, Picture };

    explicit ImageLoader(QObject* parent = nullptr);
    /// Waits for the files being read now; the ones still waiting are dropped.
    ~ImageLoader() override;

    /// The file as read before for this box and urgency, or nullptr.
    const LoadedFile* Cached(const QByteArray& path, QSize box, Urgency urgency) const;
    /// Starts reading the file at `path` (bytes, as the file system has them). `loaded` gives
    /// the result under the ticket returned, later, from the event loop.
    Ticket Load(const QByteArray& path, QSize box, Urgency urgency);
    /// `loaded` will not give the result of `ticket`; its file is no longer read.
    void Cancel(Ticket ticket);
    /// Cancels every request given so far, and the prefetches no thread has begun. Prefetches
    /// being read are cut short too, once control is back in the event loop, unless a request or
    /// a prefetch asks for the same file meanwhile: what the user moves to was often read ahead.
    void CancelAll();
    /// Reads the file ahead of need, for the cache only, after every request: a request for the
    /// same file, box and urgency meanwhile waits for it when it is being read, and takes it over
    /// when it is not. A prefetch of a file in the cache, or on its way there, asks nothing.
    void Prefetch(const QByteArray& path, QSize box, Urgency urgency);
    /// Files the threads began to read so far: requests cancelled in time never count.
    int FilesRead() const { return m_filesRead.load(); }
    /// No thread is reading a file.
    bool IsIdle() const { return m_pool.activeThreadCount() == 0; }

signals:
    void loaded(ImageLoader::Ticket ticket, const LoadedFile& file);

private:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    /// A prefetch on its way, and the requests that wait for it.
    struct Prefetching {
        /// Set by whoever takes the prefetch in hand first: its thread, which then reads the
        /// file, or a request or a cancellation, which leave the thread nothing to do.
        std::shared_ptr<std::atomic<bool>> claimed;
        CancelFlag cancelled; ///< cuts its reading short
        std::vector<Ticket> waiting;
        bool wanted = true; ///< asked for, or waited for, since the last CancelAll
    };

    void Finish(Ticket ticket, const QByteArray& key, const LoadedFile& file);
    void FinishPrefetch(const QByteArray& key, const LoadedFile& file);
    /// Puts what was read into the cache, when it can be kept.
    void Keep(const QByteArray& key, const LoadedFile& file);
    /// Gives the result of `ticket`, unless the request was cancelled meanwhile.
    void Deliver(Ticket ticket, const LoadedFile& file);
    /// Forgets the prefetches that no thread has begun; a thread that takes one up later skips it.
    void ForgetPrefetchesNotStarted();
    /// Cuts short the prefetches being read that nobody asked for again since CancelAll.
    void DropPrefetchesLeftBehind();

    QCache<QByteArray, LoadedFile> m_cache;
    std::unordered_map<Ticket, CancelFlag> m_waiting; ///< requests whose result is still wanted
    QHash<QByteArray, Prefetching> m_prefetching;     ///< by cache key
    Ticket m_lastTicket = 0;
    std::atomic<int> m_filesRead{0};
    QThreadPool m_pool; ///< last, so that it is gone, with its threads, before the rest
};
