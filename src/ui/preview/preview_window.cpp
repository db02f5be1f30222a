// SPDX-License-Identifier: MIT
// The preview window's controls, and how it fills them as files come; see preview_window.h.
#include "ui/preview/preview_window.h"

#include "ui/base/byte_names.h"
#include "ui/list/match_band_style.h"
#include "ui/preview/thumb_caption.h"

#include <algorithm>
#include <utility>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kDefaultSize(720, 640);
/// The thumbnails' size as decoded, and as shown where the window is wide enough.
constexpr QSize kThumbSize(96, 72);
/// Narrower thumbnails than this show too little to tell them apart: the window goes no
/// narrower than its columns of them take.
constexpr int kSmallestThumbWidth = 64;
/// Two rows of five: the nine candidates a lookup lists, and a tenth that a list file may hold.
constexpr int kThumbColumns = 5;
constexpr int kThumbSpacing = 4;
/// What a thumbnail's button takes around its picture and text, at most, in the styles at hand.
constexpr int kThumbMargin = 8;
constexpr int kTypeIconExtent = 64;
// Long enough that dragging a window edge decodes once at the end, short enough not to be seen.
constexpr int kResizeSettleMs = 80;

/// `image` scaled to fit `box` device pixels, up as well as down, shown at the window's pixel
/// ratio: a small picture fills the room as a large one does.
QPixmap PixmapFitting(const QImage& image, QSize box, qreal pixelRatio) {
    const QSize fitted = image.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QPixmap pixmap = QPixmap::fromImage(
        fitted == image.size() || box.isEmpty()
            ? image
            : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

/// A video's length as a clock shows it: "0:30", "1:02:05".
QString DurationText(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg((whole / 60) % 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    return whole >= 3600 ? QStringLiteral("%1:%2")
                               .arg(whole / 3600)
                               .arg(minutesAndSeconds.rightJustified(5, QLatin1Char('0')))
                         : minutesAndSeconds;
}

/// Holds a thumbnail's place until its picture comes, so the row of buttons does not jump.
QIcon BlankThumb() {
    QPixmap blank(kThumbSize);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

PreviewWindow::PreviewWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::Tool), m_loader(new ImageLoader(this)),
      m_romName(new QLabel(this)), m_picture(new QLabel(this)), m_name(new QLabel(this)),
      m_details(new QLabel(this)), m_grid(new QWidget(this)),
      m_thumbLayout(new QGridLayout(m_grid)) {
    setWindowTitle(tr("Preview"));
    // The window itself takes the keys, so that 1-9 work wherever in it the user clicked.
    setFocusPolicy(Qt::StrongFocus);
    CreateControls();
    resize(kDefaultSize);

    m_resizeSettle.setSingleShot(true);
    m_resizeSettle.setInterval(kResizeSettleMs);
    connect(&m_resizeSettle, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            RequestPicture();
        }
    });
    connect(m_loader, &ImageLoader::loaded, this, &PreviewWindow::OnLoaded);
    ShowRow({}, nullptr);
}

void PreviewWindow::CreateControls() {
    m_romName->setObjectName(QStringLiteral("romName"));
    m_romName->setTextFormat(Qt::PlainText);
    m_romName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Cut short to the window's width, never widening it.
    m_romName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont heading = m_romName->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    m_romName->setFont(heading);
    // A line high even while empty, so that naming a ROM does not shrink the large picture.
    m_romName->setText(QStringLiteral("Ag"));
    m_romName->setFixedHeight(m_romName->sizeHint().height());
    m_romName->installEventFilter(this);

    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setTextFormat(Qt::PlainText);
    // The picture follows the window's size, never the other way round.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->setMinimumSize(kThumbSize);
    m_picture->installEventFilter(this);

    m_name->setObjectName(QStringLiteral("matchName"));
    m_details->setObjectName(QStringLiteral("matchDetails"));
    for (QLabel* label : {m_name, m_details}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        // A long name without spaces must not widen the window.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_romName);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_name);
    layout->addWidget(m_details);
    layout->addWidget(CreateThumbGrid());
}

QWidget* PreviewWindow::CreateThumbGrid() {
    m_grid->setObjectName(QStringLiteral("thumbnails"));
    m_thumbLayout->setContentsMargins(0, 0, 0, 0);
    m_thumbLayout->setSpacing(kThumbSpacing);
    for (int column = 0; column < kThumbColumns; ++column) {
        m_thumbLayout->setColumnStretch(column, 1);
    }
    // Every column in sight, each thumbnail no narrower than the smallest.
    m_grid->setMinimumWidth(kThumbColumns * (kSmallestThumbWidth + kThumbMargin) +
                            (kThumbColumns - 1) * kThumbSpacing);
    m_grid->installEventFilter(this);
    for (int index = 0; index < static_cast<int>(tallowick::kMaxCandidates); ++index) {
        AddThumbButton(index);
    }
    return m_grid;
}

QToolButton* PreviewWindow::AddThumbButton(int index) {
    auto* button = new QToolButton(m_grid);
    button->setObjectName(QStringLiteral("thumb%1").arg(index + 1));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(kThumbSize);
    // Checked marks the current match; it follows the row, never the click.
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // A picture and three lines, as a candidate has: a hidden button keeps the height of a shown
    // one (without an icon, a button leaves the icon's room out of its size).
    button->setIcon(BlankThumb());
    button->setText(QStringLiteral("\n\n"));
    // As wide as its column, whatever its name; its place kept while it is hidden, so that the
    // large picture keeps its size from a row of many candidates to a row of few.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->hide();
    m_thumbLayout->addWidget(button, index / kThumbColumns, index % kThumbColumns);
    connect(button, &QToolButton::clicked, this,
            [this, index] { ChooseCandidate(static_cast<std::size_t>(index)); });
    m_thumbButtons.push_back(button);
    return button;
}

void PreviewWindow::ShowRow(const std::string& sourceFolder, const ListRow* row) {
    // Whatever was asked for the row shown before is stale now.
    m_loader->CancelAll();
    m_folder = QByteArray::fromStdString(sourceFolder);
    m_match = {};
    m_romNameText = row == nullptr ? QString() : ShownName(row->result.romName);
    ShowRomName();
    if (row == nullptr) {
        ShowMessage(tr("No row selected"));
        ShowCandidates({});
        return;
    }
    m_match.fileName = QByteArray::fromStdString(row->result.closestMatch);
    m_match.score = row->result.score;
    if (m_match.fileName.isEmpty()) {
        ShowMessage(tr("No match"));
    } else {
        m_picture->clear();
        m_name->setText(QString::fromUtf8(m_match.fileName));
        m_details->setText(tr("Score %1").arg(ShortScoreString(m_match.score)));
    }
    ShowCandidates(row->result.candidates);
    RequestFiles();
}

void PreviewWindow::Prefetch(std::span<const ListRow* const> rows,
                             const std::function<const std::string&(const ListRow&)>& folderOf) {
    const QSize box = PictureBox();
    if (!isVisible() || box.isEmpty()) {
        return;
    }
    for (const ListRow* row : rows) {
        if (row != nullptr && row->HasMatch()) {
            const QByteArray folder =
                folderOf ? QByteArray::fromStdString(folderOf(*row)) : m_folder;
            m_loader->Prefetch(folder + QByteArray::fromStdString(row->result.closestMatch), box,
                               ImageLoader::Urgency::Picture);
        }
    }
}

bool PreviewWindow::IsLoading() const {
    return m_match.ticket != 0 || std::any_of(m_thumbs.begin(), m_thumbs.end(),
                                              [](const Slot& thumb) { return thumb.ticket != 0; });
}

void PreviewWindow::ShowMessage(const QString& text) {
    m_picture->setText(text);
    m_name->clear();
    m_details->clear();
}

void PreviewWindow::ShowCandidates(const std::vector<tallowick::Candidate>& candidates) {
    m_thumbs.clear();
    while (m_thumbButtons.size() < candidates.size()) {
        AddThumbButton(static_cast<int>(m_thumbButtons.size()));
    }
    const QIcon blank = BlankThumb();
    for (std::size_t index = 0; index < m_thumbButtons.size(); ++index) {
        QToolButton* button = m_thumbButtons[index];
        if (index >= candidates.size()) {
            button->hide();
            button->setChecked(false);
            continue;
        }
        Slot thumb;
        thumb.fileName = QByteArray::fromStdString(candidates[index].fileName);
        thumb.score = candidates[index].score;
        thumb.isMatch = thumb.fileName == m_match.fileName;
        button->setToolTip(ThumbToolTip(thumb.fileName, index, {}));
        button->setIcon(blank);
        button->show();
        m_thumbs.push_back(std::move(thumb));
        ShowThumbText(index);
    }
    SyncChecks();
}

void PreviewWindow::ShowRomName() {
    m_romName->setText(
        m_romName->fontMetrics().elidedText(m_romNameText, Qt::ElideMiddle, m_romName->width()));
    m_romName->setToolTip(m_romNameText);
}

void PreviewWindow::FitThumbs() {
    const int column =
        (m_grid->width() - (kThumbColumns - 1) * kThumbSpacing) / kThumbColumns - kThumbMargin;
    m_thumbTextWidth = std::max(column, 1);
    const QSize iconSize =
        kThumbSize.scaled(std::clamp(column, kSmallestThumbWidth, kThumbSize.width()),
                          kThumbSize.height(), Qt::KeepAspectRatio);
    for (QToolButton* button : m_thumbButtons) {
        button->setIconSize(iconSize);
    }
    for (std::size_t index = 0; index < m_thumbs.size(); ++index) {
        ShowThumbText(index);
    }
}

void PreviewWindow::ShowThumbText(std::size_t index) {
    QToolButton* button = m_thumbButtons[index];
    const Slot& thumb = m_thumbs[index];
    button->setText(ThumbText(index, thumb.score, ShownName(BytesView(thumb.fileName)),
                              button->fontMetrics(), m_thumbTextWidth));
}

void PreviewWindow::SyncChecks() {
    for (std::size_t index = 0; index < m_thumbs.size(); ++index) {
        m_thumbButtons[index]->setChecked(m_thumbs[index].isMatch);
    }
}

void PreviewWindow::ChooseCandidate(std::size_t index) {
    if (index >= m_thumbs.size()) {
        return;
    }
    // A copy: a receiver that shows the row again replaces m_thumbs while it still reads it.
    const QByteArray fileName = m_thumbs[index].fileName;
    emit candidateChosen(fileName);
    SyncChecks();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && key >= Qt::Key_1 && key <= Qt::Key_9) {
        const auto index = static_cast<std::size_t>(key - Qt::Key_1);
        if (index < m_thumbs.size()) {
            ChooseCandidate(index);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RequestFiles();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
    // A hidden window reads nothing; showing it again asks for what is still missing.
    m_loader->CancelAll();
    m_match.ticket = 0;
    for (Slot& thumb : m_thumbs) {
        thumb.ticket = 0;
    }
    QWidget::hideEvent(event);
    emit hidden();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_picture) {
            m_resizeSettle.start();
        } else if (watched == m_grid) {
            FitThumbs();
        } else if (watched == m_romName) {
            ShowRomName();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewWindow::RequestFiles() {
    if (!isVisible()) {
        return;
    }
    // The large picture first: the threads also take it up before the thumbnails.
    RequestPicture();
    for (std::size_t index = 0; index < m_thumbs.size(); ++index) {
        RequestThumb(index);
    }
}

void PreviewWindow::RequestPicture() {
    const QSize box = PictureBox();
    if (m_match.fileName.isEmpty() || box.isEmpty()) {
        return;
    }
    if (box == m_match.box && (m_match.shown || m_match.ticket != 0)) {
        return;
    }
    // The picture of the former size stays until the new one is there.
    m_loader->Cancel(std::exchange(m_match.ticket, 0));
    m_match.box = box;
    const QByteArray path = m_folder + m_match.fileName;
    if (const LoadedFile* cached = m_loader->Cached(path, box, ImageLoader::Urgency::Picture)) {
        ShowPictureFile(*cached);
        return;
    }
    m_match.ticket = m_loader->Load(path, box, ImageLoader::Urgency::Picture);
}

void PreviewWindow::RequestThumb(std::size_t index) {
    Slot& thumb = m_thumbs[index];
    // The match's thumbnail is made from the large picture rather than decoded twice.
    if (thumb.isMatch || thumb.shown || thumb.ticket != 0) {
        return;
    }
    thumb.box = ThumbBox();
    const QByteArray path = m_folder + thumb.fileName;
    if (const LoadedFile* cached =
            m_loader->Cached(path, thumb.box, ImageLoader::Urgency::Thumbnail)) {
        ShowThumbFile(index, *cached);
        return;
    }
    thumb.ticket = m_loader->Load(path, thumb.box, ImageLoader::Urgency::Thumbnail);
}

void PreviewWindow::OnLoaded(ImageLoader::Ticket ticket, const LoadedFile& file) {
    if (ticket == m_match.ticket) {
        m_match.ticket = 0;
        ShowPictureFile(file);
        return;
    }
    for (std::size_t index = 0; index < m_thumbs.size(); ++index) {
        if (m_thumbs[index].ticket == ticket) {
            m_thumbs[index].ticket = 0;
            ShowThumbFile(index, file);
            return;
        }
    }
}

void PreviewWindow::ShowPictureFile(const LoadedFile& file) {
    m_match.shown = true;
    QStringList details;
    if (!file.image.isNull()) {
        m_picture->setPixmap(PixmapFitting(file.image, PictureBox(), devicePixelRatio()));
        details << tr("%1 × %2").arg(file.fullSize.width()).arg(file.fullSize.height());
        if (file.durationSeconds >= 0) {
            details << DurationText(file.durationSeconds) << file.typeComment;
        }
    } else {
        m_picture->setPixmap(TypeIcon(file).pixmap(kTypeIconExtent));
        if (file.fileSize >= 0) {
            details << locale().formattedDataSize(file.fileSize);
        }
        if (!file.typeComment.isEmpty()) {
            details << file.typeComment;
        }
        if (!file.problem.isEmpty()) {
            details << file.problem;
        }
    }
    details << tr("Score %1").arg(ShortScoreString(m_match.score));
    m_details->setText(details.join(QStringLiteral(" · ")));
    for (std::size_t index = 0; index < m_thumbs.size(); ++index) {
        if (m_thumbs[index].isMatch) {
            ShowThumbFile(index, file);
        }
    }
    emit imageShown();
}

void PreviewWindow::ShowThumbFile(std::size_t index, const LoadedFile& file) {
    m_thumbs[index].shown = true;
    QToolButton* button = m_thumbButtons[index];
    if (file.image.isNull()) {
        button->setIcon(TypeIcon(file));
        button->setToolTip(ThumbToolTip(m_thumbs[index].fileName, index, file.problem));
        return;
    }
    button->setIcon(QIcon(PixmapFitting(file.image, ThumbBox(), devicePixelRatio())));
}

QSize PreviewWindow::PictureBox() const {
    return m_picture->contentsRect().size() * m_picture->devicePixelRatio();
}

QSize PreviewWindow::ThumbBox() const {
    return kThumbSize * devicePixelRatio();
}

QIcon PreviewWindow::TypeIcon(const LoadedFile& file) const {
    if (file.fileSize < 0) {
        return style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    // The icon theme may have no icons at all; the style always has a plain file.
    const QIcon themed = QIcon::fromTheme(file.iconName, QIcon::fromTheme(file.genericIconName));
    return themed.isNull() ? style()->standardIcon(QStyle::SP_FileIcon) : themed;
}
