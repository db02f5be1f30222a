// SPDX-License-Identifier: MIT
// The preview window and the result list under load.
//
// BM_ShowLargePng: how long the preview window takes to show a large source picture it has not
// read before: from ShowRow to the picture in the window, for a 4000×3000 PNG of one colour
// (Arg 0) and of photo-like detail (Arg 1). The file is in the page cache, as it is once the
// lookup pass has listed the folder. The counter ShowRow_us is how long ShowRow itself holds the
// caller.
//
// BM_HoldDownWithPreview: the user holds Down in the result list while the preview follows the
// current row and its pictures are decoded. Measured is how long the user-interface thread goes
// without turning to its event loop: the gaps between the beats of a 1 ms timer. The counters
// give the longest gap (max_ms), the 99th percentile (p99_ms), the gaps over 50 ms (over50ms),
// the most processor time the thread itself used in one gap (max_busy_ms: well below max_ms, the
// thread was waiting for a processor, not working; in a virtual machine, time the host takes the
// processor away counts as busy), and the files the preview began to read, read-ahead included
// (files_read). The time is the whole move, until the last row's pictures are shown. With the cache
// cold (Arg 0) the preview reads as it goes; warm (Arg 1) it has shown every row once before.
//
// BM_HugeThumbnails: a new preview window shows a row whose nine candidates are each a 5600×5600
// PNG of a few colours stored interlaced, a file of about 110 KB that Qt's decoder can only decode
// whole. The time is from ShowRow to the nine thumbnails in place. The counters: peak_MiB, the most
// memory the process held meanwhile over what it held before (the kernel's high-water mark, reset
// first, less the resident memory at the start), and files_read.
#include "png_files.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/preview/image_loader.h"
#include "ui/preview/preview_window.h"
#include "ui/preview/video_frame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr QSize kPictureSize(4000, 3000);
constexpr int kGiveUpMs = 10'000;

/// What a picture looks like, which decides how well it compresses and how long it decodes.
enum class Look {
    Flat,     ///< one colour
    Tiles,    ///< flat blocks, as the screen of an old game
    Gradient, ///< smooth gradients with a little noise, as a rendered scene, a scan or a photo
};

QImage MakeTiles(QSize size, int variant) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int tile = std::max(8, size.width() / 40);
    for (int y = 0; y < size.height(); y += tile) {
        for (int x = 0; x < size.width(); x += tile) {
            // A few colours repeated in patterns, like a game's tile map.
            const int shade = ((x / tile) * 7 + (y / tile) * 13 + variant * 5) ^ (x * y / tile);
            painter.fillRect(
                x, y, tile, tile,
                QColor::fromHsv((variant * 47 + shade % 6 * 40) % 360, 160, 90 + shade % 5 * 35));
        }
    }
    return image;
}

QImage MakeGradient(QSize size, int variant) {
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(7 + variant);
    std::uniform_int_distribution<int> noise(-6, 6);
    const int tint = variant * 53 % 256;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgb(std::clamp(x * 255 / image.width() + noise(random), 0, 255),
                           std::clamp(y * 255 / image.height() + noise(random), 0, 255),
                           std::clamp((((x ^ y) + tint) % 256) + noise(random), 0, 255));
        }
    }
    return image;
}

/// A picture of `size` that looks as `look` says; `variant` makes pictures of the same look
/// differ.
QImage MakePicture(QSize size, Look look, int variant = 0) {
    switch (look) {
    case Look::Flat: {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        return image;
    }
    case Look::Tiles:
        return MakeTiles(size, variant);
    case Look::Gradient:
        return MakeGradient(size, variant);
    }
    return {};
}

std::string FolderPath(const QTemporaryDir& dir) {
    return (QFile::encodeName(dir.path()) + '/').toStdString();
}

/// A source folder holding the picture, made once per kind.
struct SourceFolder {
    explicit SourceFolder(bool detailed) {
        MakePicture(kPictureSize, detailed ? Look::Gradient : Look::Flat)
            .save(dir.filePath(QStringLiteral("Game (USA).png")));
    }
    std::string Path() const { return FolderPath(dir); }
    QTemporaryDir dir;
};

ListRow MatchedRow() {
    ListRow row;
    row.result = {"Game (USA).sms", "Game (USA).png", "Game (USA).png", 2, {{"Game (USA).png", 2}}};
    return row;
}

void BM_ShowLargePng(benchmark::State& state) {
    const SourceFolder folder(state.range(0) != 0);
    const ListRow row = MatchedRow();
    double showRowSeconds = 0;
    for (auto _ : state) {
        // A new window each time, so that its cache has never seen the picture.
        auto preview = std::make_unique<PreviewWindow>(nullptr);
        preview->show();
        QApplication::processEvents();

        QEventLoop loop;
        QObject::connect(preview.get(), &PreviewWindow::imageShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(kGiveUpMs, &loop, [&] {
            state.SkipWithError("the picture never came");
            loop.quit();
        });
        const auto start = Clock::now();
        preview->ShowRow(folder.Path(), &row);
        const auto returned = Clock::now();
        loop.exec();
        const auto shown = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        showRowSeconds += std::chrono::duration<double>(returned - start).count();
    }
    state.counters["ShowRow_us"] =
        benchmark::Counter(showRowSeconds * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ShowLargePng)
    ->ArgName("detailed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kScreenshots = 60;
constexpr int kListRows = 300;
constexpr int kRowsMoved = 200;
// Faster than most keyboards repeat, so that the preview rarely finishes a row before the next.
constexpr int kKeyRepeatMs = 20;
constexpr int kWholeMoveGiveUpMs = 60'000;
constexpr std::size_t kCandidates = 9;
constexpr double kStallMs = 50;

QString ScreenshotName(int index) {
    return QStringLiteral("Game %1 (USA).png").arg(index, 2, 10, QLatin1Char('0'));
}

/// Half the screenshots of an old game's screen, 640×480; four in ten 1920×1080, of a game or a
/// rendered scene; one in ten a 4000×3000 photo.
QImage MakeScreenshot(int index) {
    switch (index % 10) {
    case 5:
    case 7:
        return MakePicture({1920, 1080}, Look::Tiles, index);
    case 6:
    case 8:
        return MakePicture({1920, 1080}, Look::Gradient, index);
    case 9:
        return MakePicture(kPictureSize, Look::Gradient, index);
    default:
        return MakePicture({640, 480}, Look::Tiles, index);
    }
}

/// A source folder of screenshots, made once: writing the large ones takes seconds.
struct ScreenshotFolder {
    ScreenshotFolder() {
        for (int index = 0; index < kScreenshots; ++index) {
            complete = MakeScreenshot(index).save(dir.filePath(ScreenshotName(index))) && complete;
        }
    }
    static const ScreenshotFolder& Get() {
        static const ScreenshotFolder folder;
        return folder;
    }
    QTemporaryDir dir;
    bool complete = true; ///< every screenshot was written
};

/// Row `row` of the list: its match and the other candidates are different screenshots from
/// row to row, and nine in ten rows have a photo among them.
tallowick::ResultRow ScreenshotRow(int row) {
    const int match = row * 7 % kScreenshots;
    tallowick::ResultRow result;
    result.romName = "Game " + std::to_string(row) + " (USA).sfc";
    result.closestMatch = ScreenshotName(match).toStdString();
    result.newName = "Game " + std::to_string(row) + " (USA).png";
    result.score = 1.5F;
    for (std::size_t rank = 0; rank < kCandidates; ++rank) {
        // 11 and 60 have no common divisor, so the nine are all different.
        const int index = (match + static_cast<int>(rank) * 11) % kScreenshots;
        result.candidates.push_back(
            {ScreenshotName(index).toStdString(), 1.5F - 0.1F * static_cast<float>(rank)});
    }
    return result;
}

/// The result list with the preview window beside it, the preview following the list's current
/// row as in the main window.
struct ListWithPreview {
    explicit ListWithPreview(std::string sourceFolder) : folder(std::move(sourceFolder)) {
        list.DefineColumns("ROM Name,240; Closest Match,240;  New Name,240;");
        list.AppendScoreColumn(QStringLiteral("Score"), 60);
        for (int row = 0; row < kListRows; ++row) {
            list.RowsModel().AppendRow(MakeListRow(ScreenshotRow(row), 0));
        }
        list.setGeometry(0, 0, 900, 600);
        list.show();
        preview.move(list.frameGeometry().right() + 8, 0);
        preview.show();
        QObject::connect(list.selectionModel(), &QItemSelectionModel::currentRowChanged, &preview,
                         [this](const QModelIndex& current) { ShowRow(current.row()); });
        list.setFocus();
        QApplication::processEvents();
    }

    /// The row in the preview, and the rows below and above it read ahead, as the main window
    /// does when the current row changes. Every row of the list is shown.
    void ShowRow(int row) {
        preview.ShowRow(folder, list.Row(row));
        const std::array neighbours = {list.Row(row + 1), list.Row(row - 1)};
        preview.Prefetch(neighbours);
    }
    void MakeCurrent(int row) { list.setCurrentIndex(list.model()->index(row, 0)); }
    ImageLoader& Loader() const { return *preview.findChild<ImageLoader*>(); }

    std::string folder;
    CSortListCtrl list{1003};
    PreviewWindow preview{nullptr}; ///< after the list, so that it goes first
};

/// Runs the event loop until `done` holds, looking every millisecond; false when that takes
/// longer than `giveUpMs`.
bool RunUntil(const std::function<bool()>& done, int giveUpMs) {
    QEventLoop loop;
    bool cameTrue = false;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            cameTrue = true;
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(giveUpMs, &loop, &QEventLoop::quit);
    loop.exec();
    return cameTrue;
}

/// Shows each row in turn, each until its pictures are all there, so that the cache holds them.
bool ShowEachRow(ListWithPreview& scene) {
    for (int row = 0; row <= kRowsMoved; ++row) {
        scene.MakeCurrent(row);
        if (!RunUntil([&] { return !scene.preview.IsLoading(); }, kGiveUpMs)) {
            return false;
        }
    }
    return true;
}

/// The processor time the calling thread has used: a stall is either work on the thread, or
/// the thread waiting for a processor that other threads hold.
std::chrono::nanoseconds ThreadProcessorTime() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

/// The gaps, in milliseconds, between the beats of a 1 ms timer: each as long as the longest
/// stretch the event loop spent on other work in between. `busyMs` holds how much of each gap
/// the thread spent working.
class StallMeter {
public:
    StallMeter() {
        m_beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { Beat(); });
    }
    void Start() {
        m_last = Clock::now();
        m_lastBusy = ThreadProcessorTime();
        m_beat.start(1);
    }
    void Stop() { m_beat.stop(); }

    std::vector<double> gapsMs;
    std::vector<double> busyMs;

private:
    void Beat() {
        using Milliseconds = std::chrono::duration<double, std::milli>;
        const auto now = Clock::now();
        const auto busy = ThreadProcessorTime();
        gapsMs.push_back(Milliseconds(now - m_last).count());
        busyMs.push_back(Milliseconds(busy - m_lastBusy).count());
        m_last = now;
        m_lastBusy = busy;
    }

    QTimer m_beat;
    Clock::time_point m_last;
    std::chrono::nanoseconds m_lastBusy{};
};

/// Holds Down in the list from the current row for kRowsMoved rows, a key every kKeyRepeatMs,
/// then waits for the last row's pictures. Gives the time taken; negative when they never came.
double HoldDown(ListWithPreview& scene, StallMeter& meter) {
    QTimer repeat;
    repeat.setTimerType(Qt::PreciseTimer);
    int keysLeft = kRowsMoved;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&scene.list, &press);
        if (--keysLeft == 0) {
            repeat.stop();
        }
    });
    const auto start = Clock::now();
    meter.Start();
    repeat.start(kKeyRepeatMs);
    const bool arrived =
        RunUntil([&] { return keysLeft == 0 && !scene.preview.IsLoading(); }, kWholeMoveGiveUpMs);
    meter.Stop();
    return arrived ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

/// The value that `fraction` of `values` do not exceed: 1 gives the largest.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const auto nth = values.begin() +
                     static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

void BM_HoldDownWithPreview(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    if (!ScreenshotFolder::Get().complete) {
        state.SkipWithError("the screenshots could not be written");
        return;
    }
    const std::string folder = FolderPath(ScreenshotFolder::Get().dir);
    StallMeter meter;
    int filesRead = 0;
    for (auto _ : state) {
        // The processor time reported is the user-interface thread's while the key is held.
        state.PauseTiming();
        // A new list and window each time, so that the cache holds only what this pass showed.
        ListWithPreview scene(folder);
        if (warm && !ShowEachRow(scene)) {
            state.SkipWithError("the pictures of a row never came");
            return;
        }
        scene.MakeCurrent(0);
        if (!RunUntil([&] { return !scene.preview.IsLoading(); }, kGiveUpMs)) {
            state.SkipWithError("the pictures of the first row never came");
            return;
        }
        const int readBefore = scene.Loader().FilesRead();
        state.ResumeTiming();
        const double seconds = HoldDown(scene, meter);
        if (seconds < 0) {
            state.SkipWithError("the pictures of the last row never came");
            return;
        }
        state.SetIterationTime(seconds);
        filesRead += scene.Loader().FilesRead() - readBefore;
    }
    const auto& gaps = meter.gapsMs;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["max_ms"] = Percentile(gaps, 1);
    state.counters["p99_ms"] = Percentile(gaps, 0.99);
    state.counters["over50ms"] =
        static_cast<double>(
            std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > kStallMs; })) /
        iterations;
    state.counters["max_busy_ms"] = Percentile(meter.busyMs, 1);
    state.counters["files_read"] = filesRead / iterations;
}
BENCHMARK(BM_HoldDownWithPreview)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr QSize kHugeSize(5600, 5600);

/// Nine names for the same huge interlaced PNG, so that each thumbnail is read on its own.
struct HugePictureFolder {
    HugePictureFolder() {
        const QByteArray png = tallowick::testing_support::InterlacedPng(
            kHugeSize, {QColor(40, 90, 160), QColor(200, 180, 40), QColor(30, 140, 60)});
        for (std::size_t rank = 0; rank < kCandidates; ++rank) {
            QFile file(dir.filePath(Name(rank)));
            complete = file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && complete;
        }
    }
    static QString Name(std::size_t rank) { return QStringLiteral("Huge %1.png").arg(rank + 1); }

    QTemporaryDir dir;
    bool complete = true; ///< every copy was written
};

/// A row without a match whose candidates are the nine huge pictures: only thumbnails are read.
ListRow HugeCandidatesRow() {
    ListRow row;
    row.result.romName = "Game (USA).sms";
    for (std::size_t rank = 0; rank < kCandidates; ++rank) {
        row.result.candidates.push_back({HugePictureFolder::Name(rank).toStdString(), 1});
    }
    return row;
}

/// The kernel keeps the most memory the process held (VmHWM) until told to start again from
/// what it holds now.
bool ResetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

/// A line of /proc/self/status in KiB, such as "VmHWM" or "VmRSS"; -1 when it is not there.
qint64 MemoryKiB(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

void BM_HugeThumbnails(benchmark::State& state) {
    const HugePictureFolder folder;
    if (!folder.complete) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    const std::string path = FolderPath(folder.dir);
    const ListRow row = HugeCandidatesRow();
    double peakMiB = 0;
    int filesRead = 0;
    for (auto _ : state) {
        // A new window each time, so that its cache has never seen the pictures.
        auto preview = std::make_unique<PreviewWindow>(nullptr);
        preview->show();
        QApplication::processEvents();
        if (!ResetPeakMemory()) {
            state.SkipWithError("the peak of memory cannot be reset here");
            return;
        }
        const qint64 before = MemoryKiB("VmRSS");

        const auto start = Clock::now();
        preview->ShowRow(path, &row);
        if (!RunUntil([&] { return !preview->IsLoading(); }, kWholeMoveGiveUpMs)) {
            state.SkipWithError("the thumbnails never came");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        peakMiB = std::max(peakMiB, double(MemoryKiB("VmHWM") - before) / 1024);
        filesRead += preview->findChild<ImageLoader*>()->FilesRead();
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["files_read"] = filesRead / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HugeThumbnails)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- A still of a video ----

/// A video of 30 seconds at 1280 × 720 (H.264, 30 frames a second), made once by ffmpeg;
/// empty where ffmpeg is not there.
const QString& Video720p() {
    static const QTemporaryDir folder;
    static const QString path = [] {
        const QString video = folder.filePath(QStringLiteral("720p.mp4"));
        const int made =
            QProcess::execute(QStringLiteral("ffmpeg"),
                              {QStringLiteral("-loglevel"), QStringLiteral("error"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc=duration=30:size=1280x720:rate=30"),
                               QStringLiteral("-c:v"), QStringLiteral("libx264"),
                               QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), video});
        return made == 0 ? video : QString();
    }();
    return path;
}

/// What the preview's loader does for a video: its still from a tenth in, fitted to the large
/// picture's box.
void BM_VideoStill(benchmark::State& state) {
    const QString& video = Video720p();
    if (video.isEmpty()) {
        state.SkipWithError("needs ffmpeg to make the video (scripts/install-deps installs it)");
        return;
    }
    const std::atomic<bool> cancelled{false};
    for (auto _ : state) {
        QString problem;
        const auto still =
            GrabVideoStill(QFile::encodeName(video), QSize(800, 600), cancelled, problem);
        if (!still) {
            state.SkipWithError(qPrintable(problem));
            return;
        }
        benchmark::DoNotOptimize(still->image);
    }
}
BENCHMARK(BM_VideoStill)->Unit(benchmark::kMillisecond);

} // namespace
