// SPDX-License-Identifier: MIT
// The preview window: what it shows of a row, and how it reads the files off the user-interface
// thread.
#include "png_files.h"
#include "ui/preview/image_loader.h"
#include "ui/preview/preview_window.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QToolButton>

using tallowick::Candidate;
using tallowick::testing_support::InterlacedPng;
using tallowick::testing_support::PngClaiming;

namespace {

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        qFatal("Qt cannot write %s here", format);
    }
    return bytes;
}

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// A source folder in a temporary directory, written through byte paths so that names need
/// not be valid UTF-8.
class SourceFolder {
public:
    SourceFolder() = default;
    SourceFolder(const SourceFolder&) = delete;
    SourceFolder& operator=(const SourceFolder&) = delete;
    // QTemporaryDir removes by QString names, which cannot spell a name that is not UTF-8.
    ~SourceFolder() {
        for (const QByteArray& name : m_made) {
            std::remove(PathOf(name).constData());
        }
    }

    /// The folder as ShowRow takes it: bytes, ending in '/'.
    std::string Path() const { return (QFile::encodeName(m_dir.path()) + '/').toStdString(); }
    QByteArray PathOf(const QByteArray& name) const {
        return QByteArray::fromStdString(Path()) + name;
    }

    void Write(const QByteArray& name, const QByteArray& content) {
        const int fd = ::open(PathOf(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        m_made.push_back(name);
        QCOMPARE(::write(fd, content.constData(), static_cast<size_t>(content.size())),
                 static_cast<ssize_t>(content.size()));
        ::close(fd);
    }

    void WritePicture(const QByteArray& name, QSize size, QColor colour,
                      const char* format = "png") {
        Write(name, Encoded(Filled(size, colour), format));
    }

    /// Lengthens the file to `size` bytes with a hole, which takes no room on the disk.
    void Lengthen(const QByteArray& name, qint64 size) {
        QVERIFY(::truncate(PathOf(name).constData(), size) == 0);
    }

    /// Makes a folder (`fifo` false) or a FIFO under the name.
    void MakeSpecial(const QByteArray& name, bool fifo) {
        const QByteArray path = PathOf(name);
        QVERIFY(fifo ? ::mkfifo(path.constData(), 0644) == 0
                     : ::mkdir(path.constData(), 0755) == 0);
        m_made.push_back(name);
    }

private:
    QTemporaryDir m_dir;
    std::vector<QByteArray> m_made;
};

/// A row matched to `match` (empty: no match) with `candidates` in rank order.
ListRow Row(const QByteArray& match, std::vector<Candidate> candidates = {}, float score = 2) {
    ListRow row;
    row.result = {"Game (USA).sms", match.toStdString(),
                  match.isEmpty() ? std::string() : "Game (USA).png",
                  match.isEmpty() ? 0.0F : score, std::move(candidates)};
    return row;
}

QLabel* Picture(const PreviewWindow& preview) {
    return preview.findChild<QLabel*>("picture");
}

QString Caption(const PreviewWindow& preview) {
    return preview.findChild<QLabel*>("matchName")->text() + '\n' +
           preview.findChild<QLabel*>("matchDetails")->text();
}

QToolButton* Thumb(const PreviewWindow& preview, int number) {
    return preview.findChild<QToolButton*>(QStringLiteral("thumb%1").arg(number));
}

QLabel* RomName(const PreviewWindow& preview) {
    return preview.findChild<QLabel*>("romName");
}

/// The two lines of a thumbnail's text that name its file, the second empty where the name takes
/// one, as the button shows them: '&' marks the character after it as the shortcut key, and is
/// not shown.
QStringList ThumbNameLines(const QToolButton& thumb) {
    QStringList lines = thumb.text().split('\n').mid(1);
    for (QString& line : lines) {
        QString shown;
        for (qsizetype at = 0; at < line.size(); ++at) {
            if (line[at] == '&' && at + 1 < line.size()) {
                ++at;
            }
            shown += line[at];
        }
        line = shown;
    }
    return lines;
}

/// Where `widget` is within `preview`, whose rectangle it must lie inside to be seen whole.
QRect PlaceIn(const PreviewWindow& preview, const QWidget& widget) {
    return {widget.mapTo(&preview, QPoint(0, 0)), widget.size()};
}

QColor CentreColour(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor ThumbColour(const PreviewWindow& preview, int number) {
    return CentreColour(Thumb(preview, number)->icon().pixmap(QSize(96, 72)));
}

bool Near(QColor a, QColor b) {
    constexpr int kLossy = 12;
    return std::abs(a.red() - b.red()) <= kLossy && std::abs(a.green() - b.green()) <= kLossy &&
           std::abs(a.blue() - b.blue()) <= kLossy;
}

/// The device pixels the large picture is decoded for.
QSize PictureBox(const PreviewWindow& preview) {
    const QLabel* picture = Picture(preview);
    return picture->contentsRect().size() * picture->devicePixelRatio();
}

const ImageLoader& Loader(const PreviewWindow& preview) {
    return *preview.findChild<ImageLoader*>();
}

constexpr QColor kHugePictureColour(20, 160, 60);

/// What the preview says of a picture it does not decode because of its size.
QString TooLargeToPreview(QSize size) {
    const QLocale locale;
    return QStringLiteral("too large to preview: %1 × %2 pixels")
        .arg(locale.toString(size.width()), locale.toString(size.height()));
}

/// A PNG of random pixels, whose decoder reads the file all the while it decodes.
QByteArray NoisyPng(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(1);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = static_cast<QRgb>(random());
        }
    }
    return Encoded(image, "png");
}

/// Collects what is printed while it lives: through Qt's message handler, and straight to the
/// standard error, where libpng writes its errors.
class PrintedOutput {
public:
    PrintedOutput() {
        s_messages.clear();
        m_previousHandler = qInstallMessageHandler(Collect);
        if (!m_stderrFile.open()) {
            qFatal("no temporary file to take the standard error");
        }
        std::fflush(stderr);
        m_savedStderr = ::dup(STDERR_FILENO);
        ::dup2(m_stderrFile.handle(), STDERR_FILENO);
    }
    PrintedOutput(const PrintedOutput&) = delete;
    PrintedOutput& operator=(const PrintedOutput&) = delete;
    ~PrintedOutput() { Stop(); }

    /// Everything printed so far; printing goes where it went before.
    QString Stop() {
        if (m_previousHandler != nullptr) {
            qInstallMessageHandler(std::exchange(m_previousHandler, nullptr));
        }
        if (m_savedStderr >= 0) {
            std::fflush(stderr);
            ::dup2(m_savedStderr, STDERR_FILENO);
            ::close(std::exchange(m_savedStderr, -1));
        }
        m_stderrFile.seek(0);
        const std::lock_guard lock(s_mutex);
        return s_messages.join('\n') + QString::fromLocal8Bit(m_stderrFile.readAll());
    }

private:
    // Qt calls the handler on the thread that prints, a thread of the loader's among them.
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& message) {
        const std::lock_guard lock(s_mutex);
        s_messages << message;
    }

    static inline std::mutex s_mutex;
    static inline QStringList s_messages;
    QtMessageHandler m_previousHandler = nullptr;
    QTemporaryFile m_stderrFile;
    int m_savedStderr = -1;
};

/// Whether `shown` is `original` fitted into `box`, its aspect ratio kept, shrunk or enlarged.
bool FitsAndFills(QSize shown, QSize original, QSize box) {
    const bool fits = shown.width() <= box.width() && shown.height() <= box.height();
    const bool touches = shown.width() == box.width() || shown.height() == box.height();
    const double ratio = double(original.width()) / original.height();
    const bool keepsRatio = std::abs(shown.width() - shown.height() * ratio) <= ratio + 1;
    return fits && touches && keepsRatio;
}

} // namespace

class PreviewWndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PreviewWindow> ShownPreview() {
        auto preview = std::make_unique<PreviewWindow>(nullptr);
        preview->show();
        preview->activateWindow();
        if (!QTest::qWaitForWindowActive(preview.get())) {
            qWarning("the preview window never became active");
        }
        return preview;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Each case: the file's name as bytes, its format, its size and colour.
    void showsTheMatchLargeAsDecoded_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("wide PNG") << QByteArray("Game (Europe).png") << QByteArray("png")
                                  << QSize(1600, 400) << QColor(Qt::red);
        QTest::newRow("tall JPEG") << QByteArray("Game.jpg") << QByteArray("jpg")
                                   << QSize(300, 1200) << QColor(20, 160, 60);
        QTest::newRow("WebP") << QByteArray("Game.webp") << QByteArray("webp") << QSize(900, 900)
                              << QColor(Qt::blue);
        QTest::newRow("TIFF") << QByteArray("Game.tif") << QByteArray("tiff") << QSize(640, 480)
                              << QColor(Qt::yellow);
        QTest::newRow("smaller than the window, enlarged to fill it")
            << QByteArray("Small.png") << QByteArray("png") << QSize(40, 30) << QColor(Qt::cyan);
        QTest::newRow("name not valid UTF-8") << QByteArray("caf\xe9.png") << QByteArray("png")
                                              << QSize(800, 600) << QColor(Qt::magenta);
        QTest::newRow("extension says PNG, content is JPEG")
            << QByteArray("Mislabelled.png") << QByteArray("jpg") << QSize(500, 500)
            << QColor(Qt::darkGreen);
    }

    void showsTheMatchLargeAsDecoded() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        if (!QImageReader::supportedImageFormats().contains(format)) {
            QFAIL("Qt has no plugin for the format here: scripts/install-deps installs it");
        }

        SourceFolder folder;
        folder.WritePicture(name, size, colour, format.constData());
        auto preview = ShownPreview();
        QSignalSpy shown(preview.get(), &PreviewWindow::imageShown);
        const ListRow row = Row(name, {}, 1.625F);
        preview->ShowRow(folder.Path(), &row);
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(!preview->IsLoading());

        const QPixmap pixmap = Picture(*preview)->pixmap();
        QVERIFY2(Near(CentreColour(pixmap), colour),
                 qPrintable(CentreColour(pixmap).name() + " for " + colour.name()));
        QVERIFY2(FitsAndFills(pixmap.size(), size, PictureBox(*preview)),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(pixmap.width())
                                .arg(pixmap.height())
                                .arg(PictureBox(*preview).width())
                                .arg(PictureBox(*preview).height())));
        const QString caption = Caption(*preview);
        QVERIFY2(caption.startsWith(QString::fromUtf8(name) + '\n'), qPrintable(caption));
        QVERIFY2(caption.contains(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())),
                 qPrintable(caption));
        QVERIFY2(caption.contains("Score 1.625"), qPrintable(caption));
    }

    // Each case: how the file is made, and what the caption says of it besides its name.
    void describesFilesItCannotDecode_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("details");

        QByteArray video("\0\0\0\x20"
                         "ftypisom\0\0\x02\0isomiso2avc1mp41",
                         32);
        video.resize(1536, '\x11');
        QTest::newRow("damaged video")
            << video << "file" << QStringList{"1.50 KiB", "Score 2", "cannot be read as a video: "};
        QTest::newRow("empty") << QByteArray() << "file" << QStringList{"0 bytes"};
        QTest::newRow("text") << QByteArray("not a picture\n") << "file" << QStringList{"14 bytes"};
        QTest::newRow("broken PNG")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDRbroken", 22) << "file"
            << QStringList{"22 bytes", "cannot be read as a picture: "};
        QTest::newRow("missing") << QByteArray() << "missing"
                                 << QStringList{"No such file or directory"};
        QTest::newRow("folder") << QByteArray() << "folder" << QStringList{"not a regular file"};
        QTest::newRow("FIFO never waited for")
            << QByteArray() << "fifo" << QStringList{"not a regular file"};
        const QString size = QLocale().formattedDataSize(qint64{300} << 20);
        QTest::newRow("picture too large a file to read whole")
            << Encoded(Filled({40, 30}, Qt::red), "png") << "file of 300 MiB"
            << QStringList{size, "too large to preview: " + size};
    }

    void describesFilesItCannotDecode() {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QFETCH(QStringList, details);

        SourceFolder folder;
        const QByteArray name("Game (USA) \xff.mp4");
        if (kind.startsWith("file")) {
            folder.Write(name, content);
            if (kind == "file of 300 MiB") {
                folder.Lengthen(name, qint64{300} << 20);
            }
        } else if (kind != "missing") {
            folder.MakeSpecial(name, kind == "fifo");
        }
        auto preview = ShownPreview();
        QSignalSpy shown(preview.get(), &PreviewWindow::imageShown);
        const ListRow row = Row(name, {{name.toStdString(), 2}});
        preview->ShowRow(folder.Path(), &row);
        QTRY_COMPARE(shown.count(), 1);

        const QString caption = Caption(*preview);
        QVERIFY2(caption.startsWith(QString::fromUtf8(name) + '\n'), qPrintable(caption));
        for (const QString& detail : details) {
            QVERIFY2(caption.contains(detail), qPrintable(caption));
        }
        // A file-type icon in place of the picture, and in the match's thumbnail.
        QVERIFY(!Picture(*preview)->pixmap().isNull());
        QVERIFY(Picture(*preview)->pixmap().width() <= 64);
        QVERIFY(!Thumb(*preview, 1)->icon().isNull());
    }

    // A video shows a still from a tenth into it, with its size and length, as large as a
    // picture would be.
    void showsAStillOfAVideo() {
        SourceFolder folder;
        QFile video(QStringLiteral(TEST_DATA_DIR "/countdown.mp4"));
        QVERIFY(video.open(QIODevice::ReadOnly));
        folder.Write("Game (USA).mp4", video.readAll());
        auto preview = ShownPreview();
        QSignalSpy shown(preview.get(), &PreviewWindow::imageShown);
        const ListRow row = Row("Game (USA).mp4", {}, 2.0F);
        preview->ShowRow(folder.Path(), &row);
        QTRY_COMPARE(shown.count(), 1);

        const QString caption = Caption(*preview);
        QVERIFY2(caption.contains("64 × 48 · 0:02 · MPEG-4 video"), qPrintable(caption));
        const QPixmap pixmap = Picture(*preview)->pixmap();
        QVERIFY2(FitsAndFills(pixmap.size(), {64, 48}, PictureBox(*preview)),
                 qPrintable(QStringLiteral("%1x%2").arg(pixmap.width()).arg(pixmap.height())));
    }

    void showsEveryCandidateNumberedWithItsScoreAndMarksTheMatch() {
        SourceFolder folder;
        folder.WritePicture("a.png", {200, 100}, Qt::red);
        folder.WritePicture("b.png", {200, 100}, Qt::green);
        folder.WritePicture("c.png", {200, 100}, Qt::blue);
        auto preview = ShownPreview();
        const ListRow row = Row("b.png", {{"a.png", 2}, {"b.png", 1.625F}, {"c.png", 12.0F / 7}});
        preview->ShowRow(folder.Path(), &row);
        QTRY_VERIFY(!preview->IsLoading());

        // Scores read at a glance: three decimals at most.
        const QStringList texts = {"1  2\na.png\n", "2  1.625\nb.png\n", "3  1.714\nc.png\n"};
        const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue};
        for (int number = 1; number <= 3; ++number) {
            QToolButton* thumb = Thumb(*preview, number);
            QVERIFY(thumb->isVisible());
            QCOMPARE(thumb->text(), texts[number - 1]);
            QCOMPARE(thumb->isChecked(), number == 2);
            QCOMPARE(ThumbColour(*preview, number), colours[std::size_t(number - 1)]);
            // Whole: the picture and the lines under it.
            QVERIFY(thumb->height() >= thumb->sizeHint().height());
            QVERIFY(thumb->sizeHint().height() > thumb->iconSize().height());
        }
        QVERIFY(!Thumb(*preview, 4)->isVisible());
        // The match's thumbnail is made from the large picture, not read a second time.
        QCOMPARE(Loader(*preview).FilesRead(), 3);
    }

    // Each case: how large the window is made.
    void showsNineCandidatesAllInSight_data() {
        QTest::addColumn<QString>("size");
        QTest::newRow("default size") << "default";
        QTest::newRow("as small as it goes") << "smallest";
        QTest::newRow("tall and narrow") << "tall";
    }

    void showsNineCandidatesAllInSight() {
        QFETCH(QString, size);
        auto preview = ShownPreview();
        if (size != "default") {
            const QSize smallest = preview->minimumSizeHint();
            const QSize target = size == "smallest" ? smallest : QSize(1, smallest.height() * 2);
            preview->resize(target);
            QTRY_COMPARE(preview->size(), target.expandedTo(smallest));
        }
        const ListRow few = Row("c1.png", {{"c1.png", 2}});
        preview->ShowRow({}, &few);
        QCoreApplication::processEvents();
        const QSize pictureBefore = PictureBox(*preview);

        std::vector<Candidate> candidates;
        for (int number = 1; number <= 9; ++number) {
            candidates.push_back(
                {"c" + std::to_string(number) + ".png", 2.5F - static_cast<float>(number) * 0.25F});
        }
        const ListRow row = Row("c1.png", candidates);
        preview->ShowRow({}, &row);
        QCoreApplication::processEvents();

        for (int number = 1; number <= 9; ++number) {
            const QToolButton& thumb = *Thumb(*preview, number);
            const QRect place = PlaceIn(*preview, thumb);
            QVERIFY(thumb.isVisible());
            QVERIFY2(preview->rect().contains(place),
                     qPrintable(QStringLiteral("thumbnail %1 at %2,%3 %4x%5 in %6x%7")
                                    .arg(number)
                                    .arg(place.x())
                                    .arg(place.y())
                                    .arg(place.width())
                                    .arg(place.height())
                                    .arg(preview->width())
                                    .arg(preview->height())));
            // The picture and the lines under it whole, clear of the large picture.
            QVERIFY(thumb.height() >= thumb.sizeHint().height());
            QVERIFY(thumb.width() >= thumb.iconSize().width());
            QVERIFY(!place.intersects(PlaceIn(*preview, *Picture(*preview))));
            const auto& candidate = candidates[std::size_t(number - 1)];
            QCOMPARE(thumb.text(), QStringLiteral("%1  %2\n%3\n")
                                       .arg(number)
                                       .arg(double(candidate.score))
                                       .arg(QString::fromStdString(candidate.fileName)));
        }
        QVERIFY(Thumb(*preview, 1)->isChecked());
        // Its room kept from a row of one candidate to a row of nine: not decoded again.
        QCOMPARE(PictureBox(*preview), pictureBefore);
        QTRY_VERIFY(!preview->IsLoading());
    }

    // Each case: a thumbnail's file name, and its two lines in a window as narrow as one beside
    // the main window, with about 84 pixels a line: the first line, or its start where the cut
    // falls within a word (`inAWord`); the second line's start and, where it is cut short in its
    // middle, its end (else empty: the second line is whole).
    void namesEachThumbnailInTwoLines_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("inAWord");
        QTest::addColumn<QString>("secondStart");
        QTest::addColumn<QString>("secondEnd");

        QTest::newRow("fits on one line")
            << QByteArray("Gotris II.png") << "Gotris II.png" << false << QString() << QString();
        QTest::newRow("long, cut after the last word that fits")
            << QByteArray("Gotris II (Japan).png") << "Gotris II" << false << "(Japan).png"
            << QString();
        QTest::newRow("the rest cut short in its middle")
            << QByteArray("Gotris II Returns of the Blocks (Europe) (Rev 1).png") << "Gotris II"
            << false << "Ret"
            << ").png";
        QTest::newRow("a short first word, the rest whole: ampersand shown as itself")
            << QByteArray("Tom & Jerry.png") << "Tom &" << false << "Jerry.png" << QString();
        QTest::newRow("a short first word, a long one after it: cut within the long one")
            << QByteArray("Ys Wanderersfromys (Japan).png") << "Ys W" << true << QString()
            << ").png";
        QTest::newRow("one long word, not UTF-8")
            << QByteArray("Caf\xe9SpaceHarrierReturnsWithoutASingleSpaceAnywhere.png")
            << "Caf\ufffdS" << true << QString() << "e.png";
    }

    void namesEachThumbnailInTwoLines() {
        QFETCH(QByteArray, name);
        QFETCH(QString, first);
        QFETCH(bool, inAWord);
        QFETCH(QString, secondStart);
        QFETCH(QString, secondEnd);
        auto preview = ShownPreview();
        preview->resize(500, preview->height());
        QTRY_COMPARE(preview->width(), 500);
        const ListRow row = Row("a.png", {{"a.png", 2}, {name.toStdString(), 1.5F}});
        preview->ShowRow({}, &row);
        const QToolButton& thumb = *Thumb(*preview, 2);

        const QStringList lines = ThumbNameLines(thumb);
        QCOMPARE(lines.size(), 2);
        const QString whole = QString::fromUtf8(name);
        const QString message = whole + " shown as: " + lines.join(" / ");
        // At this width, no wider than the picture above them.
        for (const QString& line : lines) {
            QVERIFY2(thumb.fontMetrics().horizontalAdvance(line) <= thumb.iconSize().width(),
                     qPrintable(message));
        }
        QVERIFY2(inAWord ? lines[0].size() > first.size() && lines[0].startsWith(first)
                         : lines[0] == first,
                 qPrintable(message));
        // Nothing is left out where the name is cut: the second line goes on from there.
        QVERIFY2(whole.startsWith(lines[0]), qPrintable(message));
        const QString rest = whole.mid(lines[0].size()).trimmed();
        QVERIFY2(lines[1].startsWith(secondStart), qPrintable(message));
        if (secondEnd.isEmpty()) {
            QVERIFY2(lines[1] == rest, qPrintable(message));
        } else {
            const QString shownStart = lines[1].section(QChar(0x2026), 0, 0);
            const QString shownEnd = lines[1].section(QChar(0x2026), 1);
            QVERIFY2(lines[1].contains(QChar(0x2026)) && rest.startsWith(shownStart) &&
                         shownEnd.endsWith(secondEnd) && rest.endsWith(shownEnd),
                     qPrintable(message));
        }
        QVERIFY(thumb.text().startsWith("2  1.5\n"));
        QVERIFY(thumb.toolTip().contains(whole.toHtmlEscaped()));
        // Beside a name on one line, as high: thumbnails in a row line up, and the row keeps its
        // height whatever names it shows, so the large picture keeps its size.
        QCOMPARE(thumb.sizeHint().height(), Thumb(*preview, 1)->sizeHint().height());
    }

    // Each case: the row's ROM Name, and what shows of it at the top of the window.
    void namesTheRomAtTheTop_data() {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QByteArray>("romName");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        QTest::newRow("short, whole")
            << true << QByteArray("Gotris (USA).sms") << "Gotris (USA).sms" << QString();
        QTest::newRow("long, cut in the middle")
            << true
            << QByteArray("Space Harrier 3-D - The Return of the Dragons of the Far Away "
                          "Lands (Europe) (En,Fr,De,Es,It) (Rev 1) [!].sms")
            << "Space"
            << "[!].sms";
        QTest::newRow("no row") << false << QByteArray() << QString() << QString();
    }

    void namesTheRomAtTheTop() {
        QFETCH(bool, hasRow);
        QFETCH(QByteArray, romName);
        QFETCH(QString, start);
        QFETCH(QString, end);
        auto preview = ShownPreview();
        ListRow row = Row("a.png", {{"a.png", 2}});
        row.result.romName = romName.toStdString();
        preview->ShowRow({}, hasRow ? &row : nullptr);

        const QLabel& header = *RomName(*preview);
        const QString shown = header.text();
        QVERIFY2(shown.startsWith(start), qPrintable(shown));
        if (end.isEmpty()) {
            QCOMPARE(shown, start);
        } else {
            QVERIFY2(shown.endsWith(end) && shown.contains(QChar(0x2026)), qPrintable(shown));
            QVERIFY(header.fontMetrics().horizontalAdvance(shown) <= header.width());
        }
        QCOMPARE(header.toolTip(), QString::fromUtf8(romName));
        QVERIFY(PlaceIn(*preview, header).bottom() < PlaceIn(*preview, *Picture(*preview)).top());
    }

    // Each case: what the user does, and the candidate it chooses (empty: none).
    void choosesTheCandidateClickedOrNumbered_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("chosen");

        QTest::newRow("click") << "click" << 3 << 0 << QByteArray("c.png");
        QTest::newRow("click the match") << "click" << 1 << 0 << QByteArray("a.png");
        QTest::newRow("key 2, a name not UTF-8") << "key" << 2 << 0 << QByteArray("caf\xe9.png");
        QTest::newRow("keypad 1") << "key" << 1 << int(Qt::KeypadModifier) << QByteArray("a.png");
        QTest::newRow("key past the last candidate") << "key" << 4 << 0 << QByteArray();
        QTest::newRow("Ctrl with the key")
            << "key" << 2 << int(Qt::ControlModifier) << QByteArray();
    }

    void choosesTheCandidateClickedOrNumbered() {
        QFETCH(QString, action);
        QFETCH(int, number);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, chosen);

        SourceFolder folder;
        auto preview = ShownPreview();
        const ListRow row = Row("a.png", {{"a.png", 2}, {"caf\xe9.png", 1.5F}, {"c.png", 1}});
        preview->ShowRow(folder.Path(), &row);
        QSignalSpy chosenSpy(preview.get(), &PreviewWindow::candidateChosen);
        if (action == "click") {
            QTest::mouseClick(Thumb(*preview, number), Qt::LeftButton);
        } else {
            // Where the keys go while the preview is the active window.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr && focus->window() == preview.get());
            QTest::keyClick(focus, Qt::Key(Qt::Key_0 + number), Qt::KeyboardModifiers(modifiers));
        }
        if (chosen.isEmpty()) {
            QCOMPARE(chosenSpy.count(), 0);
        } else {
            QCOMPARE(chosenSpy.count(), 1);
            QCOMPARE(chosenSpy.at(0).at(0).toByteArray(), chosen);
        }
        // The mark follows the row's match, which only the owner changes.
        QVERIFY(Thumb(*preview, 1)->isChecked());
        QVERIFY(!Thumb(*preview, 3)->isChecked());
    }

    void aReceiverMayShowTheChosenRowAtOnce() {
        SourceFolder folder;
        auto preview = ShownPreview();
        const ListRow before = Row("a.png", {{"a.png", 2}, {"b.png", 1}});
        const ListRow after = Row("y.png", {{"x.png", 2}, {"y.png", 1}});
        QByteArray received;
        connect(preview.get(), &PreviewWindow::candidateChosen, preview.get(),
                [&](const QByteArray& fileName) {
                    preview->ShowRow(folder.Path(), &after);
                    received = fileName; // read once the row it came from is gone
                });
        preview->ShowRow(folder.Path(), &before);
        QTest::keyClick(preview.get(), Qt::Key_2);
        QCOMPARE(received, QByteArray("b.png"));
        QVERIFY(!Thumb(*preview, 1)->isChecked());
        QVERIFY(Thumb(*preview, 2)->isChecked());
    }

    void aRowLeftBehindNeverShowsItsPicture() {
        SourceFolder folder;
        folder.WritePicture("slow.png", {3000, 3000}, Qt::red);
        folder.WritePicture("fast.png", {60, 40}, Qt::blue);
        auto preview = ShownPreview();
        const ImageLoader& loader = Loader(*preview);
        const ListRow slow = Row("slow.png");
        const ListRow fast = Row("fast.png");

        preview->ShowRow(folder.Path(), &slow);
        QTRY_COMPARE(loader.FilesRead(), 1); // being decoded now, past any cancelling
        preview->ShowRow(folder.Path(), &fast);
        QTRY_VERIFY(!preview->IsLoading());
        QCOMPARE(CentreColour(Picture(*preview)->pixmap()), QColor(Qt::blue));

        QTRY_VERIFY(loader.IsIdle());
        QCoreApplication::processEvents();
        QCOMPARE(CentreColour(Picture(*preview)->pixmap()), QColor(Qt::blue));
        QVERIFY(Caption(*preview).startsWith("fast.png\n"));
        // Dropped, not finished for nobody.
        QVERIFY(loader.Cached(folder.PathOf("slow.png"), PictureBox(*preview),
                              ImageLoader::Urgency::Picture) == nullptr);
    }

    void aFastRunOfRowsReadsOnlyWhatIsStillShown() {
        constexpr int kRows = 40;
        SourceFolder folder;
        std::vector<ListRow> rows;
        for (int index = 0; index < kRows; ++index) {
            const QByteArray match = "m" + QByteArray::number(index) + ".png";
            const QByteArray other = "o" + QByteArray::number(index) + ".png";
            folder.WritePicture(match, {1200, 900}, QColor::fromHsv(index * 9, 255, 255));
            folder.WritePicture(other, {1200, 900}, Qt::gray);
            rows.push_back(Row(match, {{match.toStdString(), 2}, {other.toStdString(), 1}}));
        }
        auto preview = ShownPreview();
        for (const ListRow& row : rows) {
            preview->ShowRow(folder.Path(), &row);
        }
        QTRY_VERIFY(!preview->IsLoading());
        QVERIFY(Near(CentreColour(Picture(*preview)->pixmap()),
                     QColor::fromHsv((kRows - 1) * 9, 255, 255)));
        // The last row's two files, and at most what the threads had taken up on the way;
        // without cancelling it would be every file of every row.
        QVERIFY2(Loader(*preview).FilesRead() <= 8,
                 qPrintable(QString::number(Loader(*preview).FilesRead())));
    }

    void aRowShownBeforeComesFromTheCacheAtOnce() {
        SourceFolder folder;
        folder.WritePicture("a.png", {800, 600}, Qt::red);
        folder.WritePicture("b.png", {800, 600}, Qt::blue);
        auto preview = ShownPreview();
        const ListRow a = Row("a.png", {{"a.png", 2}, {"b.png", 1}});
        const ListRow b = Row("b.png", {{"b.png", 2}, {"a.png", 1}});
        preview->ShowRow(folder.Path(), &a);
        QTRY_VERIFY(!preview->IsLoading());
        preview->ShowRow(folder.Path(), &b);
        QTRY_VERIFY(!preview->IsLoading());
        const int read = Loader(*preview).FilesRead();

        QSignalSpy shown(preview.get(), &PreviewWindow::imageShown);
        preview->ShowRow(folder.Path(), &a);
        QCOMPARE(shown.count(), 1);
        QVERIFY(!preview->IsLoading());
        QCOMPARE(CentreColour(Picture(*preview)->pixmap()), QColor(Qt::red));
        QCOMPARE(ThumbColour(*preview, 2), QColor(Qt::blue));
        QCOMPARE(Loader(*preview).FilesRead(), read);
    }

    // Each case: the size of the picture read ahead, and whether the row is shown once it is
    // read whole (it shows at once) or while it is being read (it waits for that reading).
    void aRowReadAheadIsNotReadTwice_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("readWhole");
        QTest::newRow("read whole") << QSize(800, 600) << true;
        QTest::newRow("being read") << QSize(4000, 3000) << false; // takes a while to decode
    }

    void aRowReadAheadIsNotReadTwice() {
        QFETCH(QSize, size);
        QFETCH(bool, readWhole);
        SourceFolder folder;
        folder.WritePicture("a.png", {80, 60}, Qt::red);
        folder.WritePicture("b.png", size, Qt::blue);
        auto preview = ShownPreview();
        const ListRow a = Row("a.png");
        const ListRow b = Row("b.png");
        preview->ShowRow(folder.Path(), &a);
        QTRY_VERIFY(!preview->IsLoading());
        const std::array next = {&b};
        preview->Prefetch(next);
        if (readWhole) {
            QTRY_VERIFY(Loader(*preview).Cached(folder.PathOf("b.png"), PictureBox(*preview),
                                                ImageLoader::Urgency::Picture));
        } else {
            QTRY_COMPARE(Loader(*preview).FilesRead(), 2); // begun
        }

        QSignalSpy shown(preview.get(), &PreviewWindow::imageShown);
        preview->ShowRow(folder.Path(), &b);
        if (readWhole) {
            QCOMPARE(shown.count(), 1);
        }
        QTRY_VERIFY(!preview->IsLoading());
        QCOMPARE(CentreColour(Picture(*preview)->pixmap()), QColor(Qt::blue));
        QCOMPARE(Loader(*preview).FilesRead(), 2);
    }

    // A row read ahead is read from the folder of its own files (a collection's rows lie in
    // their pairs' art folders), not from the folder of the row shown.
    void aRowIsReadAheadFromItsOwnFolder() {
        SourceFolder shownFolder;
        SourceFolder otherFolder;
        shownFolder.WritePicture("a.png", {80, 60}, Qt::red);
        otherFolder.WritePicture("b.png", {80, 60}, Qt::blue);
        auto preview = ShownPreview();
        const ListRow a = Row("a.png");
        const ListRow b = Row("b.png");
        preview->ShowRow(shownFolder.Path(), &a);
        QTRY_VERIFY(!preview->IsLoading());
        const std::string other = otherFolder.Path();
        const std::array next = {&b};
        preview->Prefetch(next, [&](const ListRow&) -> const std::string& { return other; });
        QTRY_VERIFY(Loader(*preview).Cached(otherFolder.PathOf("b.png"), PictureBox(*preview),
                                            ImageLoader::Urgency::Picture));
    }

    void decodesAgainForTheNewSizeWhenResized() {
        SourceFolder folder;
        folder.WritePicture("wide.png", {2000, 500}, Qt::red);
        auto preview = ShownPreview();
        const ListRow row = Row("wide.png");
        preview->ShowRow(folder.Path(), &row);
        QTRY_VERIFY(!preview->IsLoading());
        const int before = Picture(*preview)->pixmap().width();

        preview->resize(900, 700);
        QTRY_VERIFY(Picture(*preview)->pixmap().width() > before);
        QTRY_VERIFY(!preview->IsLoading());
        QVERIFY(
            FitsAndFills(Picture(*preview)->pixmap().size(), {2000, 500}, PictureBox(*preview)));
        QCOMPARE(Picture(*preview)->pixmap().width(), PictureBox(*preview).width());
    }

    // Each case: the row shown after a row with a picture, and what the large view says.
    void saysWhyThereIsNoPicture_data() {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("thumbs");

        QTest::newRow("no row") << false << "No row selected" << 0;
        QTest::newRow("row without a match") << true << "No match" << 2;
    }

    void saysWhyThereIsNoPicture() {
        QFETCH(bool, hasRow);
        QFETCH(QString, message);
        QFETCH(int, thumbs);

        SourceFolder folder;
        folder.WritePicture("a.png", {80, 60}, Qt::red);
        auto preview = ShownPreview();
        const ListRow before = Row("a.png", {{"a.png", 2}});
        preview->ShowRow(folder.Path(), &before);
        QTRY_VERIFY(!preview->IsLoading());

        const ListRow row = Row({}, {{"a.png", 0.5F}, {"b.png", 0.25F}});
        preview->ShowRow(folder.Path(), hasRow ? &row : nullptr);
        QCOMPARE(Picture(*preview)->text(), message);
        QVERIFY(Picture(*preview)->pixmap().isNull());
        QVERIFY(Caption(*preview).trimmed().isEmpty());
        for (int number = 1; number <= 3; ++number) {
            QCOMPARE(Thumb(*preview, number)->isVisible(), number <= thumbs);
            QVERIFY(!Thumb(*preview, number)->isChecked());
        }
        QTRY_VERIFY(!preview->IsLoading());
    }

    // Each case: the file, the size its header gives, and whether it is decoded as the large
    // picture and as a thumbnail. 5600 × 5600 pixels take more memory decoded whole than a
    // thumbnail may, but not more than the large picture may.
    void decodesHugePicturesOnlyWithinTheirBudget_data() {
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("asPicture");
        QTest::addColumn<bool>("asThumbnail");

        const QSize huge(5600, 5600);
        const QColor colour = kHugePictureColour;
        QImage palette(huge, QImage::Format_Indexed8);
        palette.setColorTable({colour.rgb(), qRgb(200, 40, 40)});
        palette.fill(0);
        QTest::newRow("interlaced PNG, decoded whole")
            << QByteArray(".png") << InterlacedPng(huge, {colour}) << huge << true << false;
        QTest::newRow("PNG of a palette, decoded whole")
            << QByteArray(".png") << Encoded(palette, "png") << huge << true << false;
        QTest::newRow("PNG scaled as it is decoded")
            << QByteArray(".png") << Encoded(Filled(huge, colour), "png") << huge << true << true;
        QTest::newRow("JPEG scaled as it is decoded")
            << QByteArray(".jpg") << Encoded(Filled(huge, colour), "jpg") << huge << true << true;
        const QSize bomb(60000, 60000);
        QTest::newRow("header of a decompression bomb")
            << QByteArray(".png") << PngClaiming(bomb) << bomb << false << false;
    }

    void decodesHugePicturesOnlyWithinTheirBudget() {
        QFETCH(QByteArray, extension);
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QFETCH(bool, asPicture);
        QFETCH(bool, asThumbnail);

        SourceFolder folder;
        const QByteArray match = "match" + extension;
        const QByteArray other = "other" + extension;
        folder.Write(match, content);
        folder.Write(other, content);
        auto preview = ShownPreview();
        const ListRow row = Row(match, {{match.toStdString(), 2}, {other.toStdString(), 1}});
        preview->ShowRow(folder.Path(), &row);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->IsLoading(), 30'000);

        const QColor colour = kHugePictureColour;
        const QString caption = Caption(*preview);
        if (asPicture) {
            QVERIFY(Near(CentreColour(Picture(*preview)->pixmap()), colour));
            QVERIFY2(
                caption.contains(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())),
                qPrintable(caption));
        } else {
            QVERIFY2(caption.contains(TooLargeToPreview(size)), qPrintable(caption));
            QVERIFY(Picture(*preview)->pixmap().width() <= 64); // the file type's icon
        }
        // The match's thumbnail is the large picture's; the other is decoded as a thumbnail.
        QCOMPARE(Near(ThumbColour(*preview, 1), colour), asPicture);
        QCOMPARE(Near(ThumbColour(*preview, 2), colour), asThumbnail);
        const QString tip = Thumb(*preview, 2)->toolTip();
        QVERIFY2(tip.contains(TooLargeToPreview(size)) != asThumbnail, qPrintable(tip));
        QVERIFY(!Thumb(*preview, 2)->icon().isNull());
    }

    // Each case: whether the row shown next reads the file ahead again.
    void aReadAheadForTheRowLeftIsDropped_data() {
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("wanted by nobody") << false;
        QTest::newRow("read ahead again for the row shown next") << true;
    }

    void aReadAheadForTheRowLeftIsDropped() {
        QFETCH(bool, askedAgain);
        SourceFolder folder;
        folder.WritePicture("a.png", {80, 60}, Qt::red);
        folder.WritePicture("b.png", {4000, 3000}, Qt::blue); // takes a while to decode
        folder.WritePicture("c.png", {80, 60}, Qt::green);
        auto preview = ShownPreview();
        const ImageLoader& loader = Loader(*preview);
        const ListRow a = Row("a.png");
        const ListRow b = Row("b.png");
        const ListRow c = Row("c.png");
        preview->ShowRow(folder.Path(), &a);
        QTRY_VERIFY(!preview->IsLoading());
        const std::array next = {&b};
        preview->Prefetch(next);
        QTRY_COMPARE(loader.FilesRead(), 2); // begun

        preview->ShowRow(folder.Path(), &c);
        if (askedAgain) {
            preview->Prefetch(next);
        }
        QTRY_VERIFY(!preview->IsLoading());
        QTRY_VERIFY(loader.IsIdle());
        QCoreApplication::processEvents();
        const bool kept = loader.Cached(folder.PathOf("b.png"), PictureBox(*preview),
                                        ImageLoader::Urgency::Picture) != nullptr;
        QCOMPARE(kept, askedAgain);
        QCOMPARE(loader.FilesRead(), 3);
    }

    void cancellingAReadPrintsNothing() {
        SourceFolder folder;
        folder.Write("noise.png", NoisyPng({2000, 2000}));
        ImageLoader loader;
        PrintedOutput printed;
        // At several moments after the read begins, so that some fall while it is decoded.
        for (const unsigned long delayMs : {0, 5, 10, 20, 40, 80, 160}) {
            const int begun = loader.FilesRead();
            const ImageLoader::Ticket ticket =
                loader.Load(folder.PathOf("noise.png"), {96, 72}, ImageLoader::Urgency::Thumbnail);
            while (loader.FilesRead() == begun) {
                QThread::yieldCurrentThread();
            }
            QThread::msleep(delayMs);
            loader.Cancel(ticket);
            QTRY_VERIFY(loader.IsIdle());
        }
        QCOMPARE(printed.Stop(), QString());
    }

    void aHiddenWindowReadsNothingUntilShown() {
        SourceFolder folder;
        folder.WritePicture("a.png", {80, 60}, Qt::red);
        PreviewWindow preview(nullptr);
        const ListRow row = Row("a.png", {{"a.png", 2}});
        preview.ShowRow(folder.Path(), &row);
        QTest::qWait(50);
        QCOMPARE(Loader(preview).FilesRead(), 0);
        QVERIFY(!preview.IsLoading());

        preview.show();
        QTRY_VERIFY(!Picture(preview)->pixmap().isNull());
        QCOMPARE(CentreColour(Picture(preview)->pixmap()), QColor(Qt::red));
    }
};

QTEST_MAIN(PreviewWndTest)
#include "preview_window_test.moc"
