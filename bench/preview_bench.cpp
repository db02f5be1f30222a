// SPDX-License-Identifier: MIT
// How long the preview window takes to show a large source picture it has not read before: from
// ShowRow to the picture in the window, for a 4000×3000 PNG of one colour (Arg 0) and of
// photo-like detail (Arg 1). The file is in the page cache, as it is once the lookup pass has
// listed the folder. The counter ShowRow_us is how long ShowRow itself holds the caller.
#include "ui/preview_wnd.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr QSize kPictureSize(4000, 3000);
constexpr int kGiveUpMs = 10'000;

QImage MakePicture(bool detailed) {
    QImage image(kPictureSize, QImage::Format_RGB32);
    if (!detailed) {
        image.fill(QColor(40, 90, 160));
        return image;
    }
    // Smooth gradients with a little noise compress about as well as a screenshot or a scan.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgb(std::clamp(x * 255 / image.width() + noise(random), 0, 255),
                           std::clamp(y * 255 / image.height() + noise(random), 0, 255),
                           std::clamp((x ^ y) % 256 + noise(random), 0, 255));
        }
    }
    return image;
}

/// A source folder holding the picture, made once per kind.
struct SourceFolder {
    explicit SourceFolder(bool detailed) {
        MakePicture(detailed).save(dir.filePath(QStringLiteral("Game (USA).png")));
    }
    std::string Path() const { return (QFile::encodeName(dir.path()) + '/').toStdString(); }
    QTemporaryDir dir;
};

RowRecord MatchedRow() {
    RowRecord row;
    row.cells = {MakeListCell("Game (USA).sms"), MakeListCell("Game (USA).png"),
                 MakeListCell("Game (USA).png")};
    row.score = 2;
    row.candidates = {{"Game (USA).png", 2}};
    return row;
}

void BM_ShowLargePng(benchmark::State& state) {
    const SourceFolder folder(state.range(0) != 0);
    const RowRecord row = MatchedRow();
    double showRowSeconds = 0;
    for (auto _ : state) {
        // A new window each time, so that its cache has never seen the picture.
        auto preview = std::make_unique<CPreviewWnd>(nullptr);
        preview->show();
        QApplication::processEvents();

        QEventLoop loop;
        QObject::connect(preview.get(), &CPreviewWnd::imageShown, &loop, &QEventLoop::quit);
        QTimer::singleShot(kGiveUpMs, &loop, [&] {
            state.SkipWithError("the picture never came");
            loop.quit();
        });
        const auto start = std::chrono::steady_clock::now();
        preview->ShowRow(folder.Path(), &row);
        const auto returned = std::chrono::steady_clock::now();
        loop.exec();
        const auto shown = std::chrono::steady_clock::now();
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
