// SPDX-License-Identifier: MIT
#include "ui/image_loader.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRunnable>
#include <QThread>

namespace {

// Enough for the large picture of a full-screen window and the thumbnails of many rows.
constexpr qsizetype kCacheKibibytes = 96 * 1024;
// At least two threads, so that one large picture never holds up the thumbnails; at most four,
// as more would only compete with the list for the processor.
constexpr int kMaxThreads = 4;

QByteArray CacheKey(const QByteArray& path, QSize box) {
    // A path never holds a NUL byte, so the key cannot be confused with another path's.
    return path + '\0' + QByteArray::number(box.width()) + 'x' + QByteArray::number(box.height());
}

qsizetype CacheCost(const LoadedFile& file) {
    return std::max<qsizetype>(1, file.image.sizeInBytes() / 1024);
}

QString DisplayName(const QByteArray& path) {
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
}

/// The format the name's extension suggests, or nothing.
QByteArray FormatHint(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    return dot > slash ? path.mid(dot + 1).toLower() : QByteArray();
}

/// A file whose reads fail once its request is cancelled: a decoder working for a row the user
/// has left gives up at its next read rather than take a thread from the row shown now.
class CancellableFile : public QFile {
public:
    explicit CancellableFile(const std::atomic<bool>& cancelled) : m_cancelled(cancelled) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        return m_cancelled.load() ? -1 : QFile::readData(data, maxSize);
    }

private:
    const std::atomic<bool>& m_cancelled;
};

void DescribeType(LoadedFile& file, const QMimeType& type) {
    file.typeComment = type.comment();
    file.iconName = type.iconName();
    file.genericIconName = type.genericIconName();
}

/// Decodes what `reader` reads to fit `box`; false when it cannot.
bool Decode(QImageReader& reader, QSize box, LoadedFile& file) {
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return false;
    }
    // The reader scales before it turns the picture as its metadata asks, so the box is turned
    // the same way to fit the result.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize target = FittedSize(upright, box);
        reader.setScaledSize(turned ? target.transposed() : target);
        file.fullSize = upright;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        file.problem = reader.errorString();
        file.fullSize = QSize();
        return false;
    }
    file.problem.clear();
    if (!file.fullSize.isValid()) {
        // Formats that tell their size only by decoding are scaled afterwards.
        file.fullSize = image.size();
        const QSize target = FittedSize(image.size(), box);
        if (target != image.size()) {
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    // The formats a pixmap is made from without another conversion on the user-interface thread.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    file.image = std::move(image);
    return true;
}

/// Decodes the picture `device` holds to fit `box`; false when Qt cannot.
bool DecodePicture(QIODevice& device, const QByteArray& path, QSize box, LoadedFile& file) {
    // The extension picks the decoder first, as for any file Qt opens by name. Collected art is
    // often saved under the wrong extension, so the content has the last word.
    const QByteArray hint = FormatHint(path);
    if (!hint.isEmpty()) {
        QImageReader byName(&device, hint);
        if (Decode(byName, box, file)) {
            return true;
        }
        device.seek(0);
    }
    QImageReader byContent(&device);
    byContent.setDecideFormatFromContent(true);
    return Decode(byContent, box, file);
}

/// Lets the calling thread of the pool yield to the user-interface thread and Qt's painting
/// threads: a list that stalls while pictures are decoded is worse than a picture that comes a
/// little later. A lower share of the processor, not the idle class, which would starve the
/// pictures altogether while anything else keeps the processor busy.
void YieldToTheInterface() {
    constexpr int kNiceness = 10;
    thread_local bool lowered = false;
    if (!lowered) {
        // On Linux the niceness is the calling thread's own. A refusal leaves it as it was.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceness);
        lowered = true;
    }
}

/// Reads the file at `path`; runs on a thread of the pool. What it gives is cut short when
/// `cancelled` is set meanwhile.
LoadedFile ReadSourceFile(const QByteArray& path, QSize box, const std::atomic<bool>& cancelled) {
    YieldToTheInterface();
    LoadedFile file;
    const QMimeDatabase types;
    // The name may not be valid UTF-8, so it goes to the system as the bytes it is. Not
    // blocking, so that a FIFO among the sources cannot hold a thread forever.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        file.problem = qt_error_string(errno);
        DescribeType(file, types.mimeTypeForFile(DisplayName(path), QMimeDatabase::MatchExtension));
        return file;
    }
    CancellableFile device(cancelled);
    // The QFile closes the descriptor. Opening for reading only never fails.
    if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        file.problem = device.errorString();
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.problem = QObject::tr("not a regular file");
        DescribeType(file, types.mimeTypeForFile(DisplayName(path), QMimeDatabase::MatchExtension));
        return file;
    }
    file.fileSize = info.st_size;
    if (DecodePicture(device, path, box, file)) {
        return file;
    }
    device.seek(0);
    DescribeType(file, types.mimeTypeForFileNameAndData(DisplayName(path), &device));
    return file;
}

/// ReadSourceFile for a thread of the pool, from which nothing may leave: a picture too large
/// to hold is one file that cannot be shown, not the end of the program.
LoadedFile ReadOnPoolThread(const QByteArray& path, QSize box, const std::atomic<bool>& cancelled) {
    try {
        return ReadSourceFile(path, box, cancelled);
    } catch (const std::exception& error) {
        LoadedFile file;
        file.problem = QString::fromLocal8Bit(error.what());
        return file;
    }
}

} // namespace

QSize FittedSize(QSize full, QSize box) {
    if (full.isEmpty() || box.isEmpty()) {
        return full;
    }
    if (full.width() <= box.width() && full.height() <= box.height()) {
        return full;
    }
    return full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

CImageLoader::CImageLoader(QObject* parent) : QObject(parent), m_cache(kCacheKibibytes) {
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, kMaxThreads));
    m_pool.setObjectName(QStringLiteral("imageLoaderPool"));
}

CImageLoader::~CImageLoader() {
    m_closing->store(true);
    CancelAll();
    m_pool.waitForDone();
}

const LoadedFile* CImageLoader::Cached(const QByteArray& path, QSize box) const {
    return m_cache.object(CacheKey(path, box));
}

CImageLoader::Ticket CImageLoader::Load(const QByteArray& path, QSize box, Urgency urgency) {
    const Ticket ticket = ++m_lastTicket;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_waiting.emplace(ticket, cancelled);
    if (const auto prefetch = m_prefetching.find(CacheKey(path, box));
        prefetch != m_prefetching.end()) {
        if (prefetch->claimed->exchange(true)) {
            prefetch->waiting.push_back(ticket); // being read: wait for it
            return ticket;
        }
        // Still queued behind every request: read it now, as urgently as asked, instead.
        m_prefetching.erase(prefetch);
    }
    QRunnable* job = QRunnable::create([this, ticket, cancelled, path, box] {
        if (cancelled->load()) {
            return;
        }
        ++m_filesRead;
        const LoadedFile file = ReadOnPoolThread(path, box, *cancelled);
        if (cancelled->load()) {
            return; // perhaps cut short, and wanted by nobody
        }
        // Queued, so that the result is taken in on the thread that owns the loader; an event
        // still waiting when the loader goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, ticket, key = CacheKey(path, box), file] { Finish(ticket, key, file); },
            Qt::QueuedConnection);
    });
    m_pool.start(job, urgency == Urgency::Picture ? 1 : 0);
    return ticket;
}

void CImageLoader::Cancel(Ticket ticket) {
    const auto request = m_waiting.find(ticket);
    if (request != m_waiting.end()) {
        request->second->store(true);
        m_waiting.erase(request);
    }
}

void CImageLoader::CancelAll() {
    // Requests the threads have not taken up go at once, so that a fast run of rows leaves no
    // queue behind it; those being read now give up at their next read.
    m_pool.clear();
    ForgetPrefetchesNotStarted();
    for (const auto& [ticket, cancelled] : m_waiting) {
        cancelled->store(true);
    }
    m_waiting.clear();
    for (Prefetching& prefetch : m_prefetching) {
        prefetch.waiting.clear();
    }
}

void CImageLoader::ForgetPrefetchesNotStarted() {
    // Claimed here, a prefetch the pool takes up just now does nothing.
    m_prefetching.removeIf(
        [](const auto& prefetch) { return !prefetch.value().claimed->exchange(true); });
}

void CImageLoader::Prefetch(const QByteArray& path, QSize box) {
    const QByteArray key = CacheKey(path, box);
    if (m_cache.contains(key) || m_prefetching.contains(key)) {
        return;
    }
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    m_prefetching.insert(key, {claimed, {}});
    QRunnable* job = QRunnable::create([this, claimed, closing = m_closing, path, box, key] {
        if (claimed->exchange(true)) {
            return; // a request took the file over, or the prefetch was dropped
        }
        ++m_filesRead;
        const LoadedFile file = ReadOnPoolThread(path, box, *closing);
        if (closing->load()) {
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, key, file] { FinishPrefetch(key, file); }, Qt::QueuedConnection);
    });
    // Below every request: what is shown now comes first.
    m_pool.start(job, -1);
}

void CImageLoader::Finish(Ticket ticket, const QByteArray& key, const LoadedFile& file) {
    Keep(key, file);
    Deliver(ticket, file);
}

void CImageLoader::FinishPrefetch(const QByteArray& key, const LoadedFile& file) {
    Keep(key, file);
    const Prefetching prefetch = m_prefetching.take(key);
    for (const Ticket ticket : prefetch.waiting) {
        Deliver(ticket, file);
    }
}

void CImageLoader::Keep(const QByteArray& key, const LoadedFile& file) {
    // Kept even when cancelled on its way here, as it is whole: the user often comes back to
    // the row just left. A file that could not be opened is not kept: it may be there next time.
    if (file.fileSize >= 0) {
        m_cache.insert(key, new LoadedFile(file), CacheCost(file)); // the cache owns the copy
    }
}

void CImageLoader::Deliver(Ticket ticket, const LoadedFile& file) {
    if (m_waiting.erase(ticket) > 0) {
        emit loaded(ticket, file);
    }
}
