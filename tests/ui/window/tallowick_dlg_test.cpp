// SPDX-License-Identifier: MIT
#include "temporary_settings.h"
#include "ui/base/dialog_units.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/list/sort_header_ctrl.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/window/counts_line.h"
#include "ui/window/tallowick_dlg.h"

#include <algorithm>
#include <array>
#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

/// Answers the folder picker in the user's place, and remembers what it was asked.
class FakeFolderPicker final : public FolderPicker {
public:
    // The answer is returned unchanged by every pick call; an empty optional plays the user
    // cancelling the picker.
    explicit FakeFolderPicker(std::optional<QString> answer) : m_answer(std::move(answer)) {}

    // Records the title it was asked with and ignores the start folder and owner, so a test can
    // check that the caller passed its title through.
    std::optional<QString> PickFolder(const QString& title, const QString& /*start*/,
                                      QWidget* /*owner*/) override {
        m_titles << title;
        return m_answer;
    }
    std::optional<QString> PickFile(const QString& title, const QString& /*folder*/,
                                    QWidget* /*owner*/) override {
        m_titles << title;
        return m_answer;
    }
    std::optional<QString> PickSaveFile(const QString& title, const QString& /*proposed*/,
                                        const QStringList& /*filters*/,
                                        QWidget* /*owner*/) override {
        m_titles << title;
        return m_answer;
    }

    // Public so tests can compare it directly; each call of any of the three pick methods appends
    // one entry, in call order.
    QStringList m_titles;

private:
    std::optional<QString> m_answer;
};

} // namespace

// Qt Test calls init before and cleanup after every test slot, so each test gets a freshly built,
// shown dialog over cleared settings.
class TallowickDlgTest : public QObject {
    Q_OBJECT

private:
    // Made once for the whole run in initTestCase and only cleared between tests.
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<CTallowickDlg> m_dialog;

    /// The captions above the buttons: every label but the counts line and the folder lines.
    QList<const QLabel*> Captions() const {
        QList<const QLabel*> captions;
        // The window's own labels; those of its lines are their parts.
        for (const QLabel* label :
             m_dialog->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            // CountsLine is a QLabel subclass, so it would otherwise pass as a caption; the folder
            // lines' labels are already left out by FindDirectChildrenOnly.
            if (qobject_cast<const CountsLine*>(label) == nullptr) {
                captions << label;
            }
        }
        return captions;
    }

    // Gives nullptr when no button has that object name; the tests dereference it directly, so a
    // renamed button fails by crashing rather than by a message.
    QPushButton* Button(const char* name) const {
        return m_dialog->findChild<QPushButton*>(QLatin1String(name));
    }

private slots:
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }

    void init() {
        // Without clearing, a state saved by an earlier test, such as a checked "Match by title",
        // would leak into this one.
        TemporarySettings::Clear();
        m_dialog = std::make_unique<CTallowickDlg>();
        // Enter clicks a focused "Browse": the user then cancels the picker.
        m_dialog->SetFolderPicker(std::make_unique<FakeFolderPicker>(std::nullopt));
        m_dialog->show();
        // Geometry and visibility checks need a laid-out, exposed window; the test stops here if
        // exposure times out.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // Destroys the dialog before the next init builds a new one, so no two dialogs share the
    // screen.
    void cleanup() { m_dialog.reset(); }

    void startsWithEmptyListAndGoDisabled() {
        QCOMPARE(m_dialog->windowTitle(), "Tallowick");
        QVERIFY(!m_dialog->windowIcon().isNull());
        const CSortListCtrl& list = m_dialog->Parts().resultListCtrl;
        QCOMPARE(list.ColumnCount(), 3);
        // The leading spaces are part of the expected heading text and must match exactly.
        const QStringList headings = {"ROM Name", " Closest Match", "  New Name"};
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(list.model()->headerData(column, Qt::Horizontal).toString(), headings[column]);
            QCOMPARE(list.Header().sectionSize(column), 240);
        }
        QCOMPARE(list.RowCount(), 0);
        // -1 means no column is sorted yet.
        QCOMPARE(list.SortColumn(), -1);
        QVERIFY(!Button("goButton")->isEnabled());
        // A focused button stands in as the default; "Go!" is the default elsewhere.
        m_dialog->Parts().resultListCtrl.setFocus();
        QVERIFY(Button("goButton")->isDefault());
        QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // What a person sees of the layout: every control whole inside the window, none over
    // another, the text of every button and option whole, and each Browse button under its
    // caption.
    void controlsStandApartWithTheirTextWhole() {
        QList<QWidget*> controls;
        for (const char* name :
             {"goButton", "browseSourceButton", "browseRomButton", "browseDestButton",
              "ignoreBracketsCheck", "matchByTitleCheck", "resultList"}) {
            // Looked up by object name; on failure the message names the missing control.
            auto* control = m_dialog->findChild<QWidget*>(name);
            QVERIFY2(control != nullptr, name);
            controls << control;
        }
        for (const QLabel* caption : Captions()) {
            // The cast only lets the label join a list of QWidget pointers; nothing is modified.
            controls << const_cast<QLabel*>(caption); // only read
        }
        // Each pair is compared once because b starts past a: with 10 controls that is 45 pairs,
        // less the 3 caption-caption pairs skipped below.
        for (qsizetype a = 0; a < controls.size(); ++a) {
            const QWidget& control = *controls[a];
            QVERIFY2(m_dialog->rect().contains(control.geometry()),
                     qPrintable(control.objectName()));
            if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
                // Strictly less than, so the text must fit with at least a pixel to spare.
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                         qPrintable(button->text()));
            }
            for (qsizetype b = a + 1; b < controls.size(); ++b) {
                // Two captions' boxes may touch: their texts stand centred, well apart.
                if (qobject_cast<const QLabel*>(&control) != nullptr &&
                    qobject_cast<const QLabel*>(controls[b]) != nullptr) {
                    continue;
                }
                QVERIFY2(!control.geometry().intersects(controls[b]->geometry()),
                         qPrintable(control.objectName() + " / " + controls[b]->objectName()));
            }
        }
        // Captions are matched by prefix because two of them carry a second line after the name.
        const std::array<std::pair<const char*, const char*>, 3> browseButtons = {{
            {"browseSourceButton", "Files to rename"},
            {"browseRomButton", "ROM folder"},
            {"browseDestButton", "Destination Folder"},
        }};
        const QList<const QLabel*> captions = Captions();
        for (const auto& [name, caption] : browseButtons) {
            const QRect button = m_dialog->findChild<QWidget*>(name)->geometry();
            const auto above = std::ranges::find_if(captions, [&](const QLabel* label) {
                return label->text().startsWith(QLatin1String(caption));
            });
            QVERIFY2(above != captions.end(), caption);
            const QRect label = (*above)->geometry();
            // QRect::bottom is the last pixel row inside, so strict less-than means the button
            // starts below the caption with no overlap.
            QVERIFY2(label.bottom() < button.top(), caption);
            // The button's horizontal centre must fall within the caption's span, inclusive at
            // both edges.
            QVERIFY2(label.left() <= button.center().x() && button.center().x() <= label.right(),
                     caption);
        }
    }

    void showsTheCaptions() {
        QStringList captions;
        for (const QLabel* label : Captions()) {
            captions << label->text();
        }
        // Sorted so the order findChildren returns does not matter.
        captions.sort();
        QCOMPARE(captions, (QStringList{"Destination Folder\n(renamed files will be copied here)",
                                        "Files to rename (.png's .avi's, etc)",
                                        "ROM folder\n(where to get target filename)"}));
    }

    void optionCheckBoxIsShownUnchecked() {
        QVERIFY(m_dialog->Parts().ignoreBracketsCheck.isVisible());
        QVERIFY(!m_dialog->Parts().ignoreBracketsCheck.isChecked());
    }

    // Beside the bracket option, on its line, its text whole, and the counts line after it.
    // "Match by title" is as the user left it when the window last closed.
    void matchByTitleIsRemembered() {
        QVERIFY(!m_dialog->Parts().matchByTitleCheck.isChecked());
        QTest::mouseClick(&m_dialog->Parts().matchByTitleCheck, Qt::LeftButton);
        QVERIFY(m_dialog->Parts().matchByTitleCheck.isChecked());
        // Closing even by rejection is expected to store the option, which the next dialog built
        // on the same settings must show.
        m_dialog->done(QDialog::Rejected);

        CTallowickDlg again;
        QVERIFY(again.Parts().matchByTitleCheck.isChecked());
        QTest::mouseClick(&again.Parts().matchByTitleCheck, Qt::LeftButton);
        again.done(QDialog::Rejected);
        // A third dialog, built after the second unchecked the box and closed, must start
        // unchecked again.
        QVERIFY(!CTallowickDlg().Parts().matchByTitleCheck.isChecked());
    }

    void matchByTitleStandsBesideTheBracketOption() {
        const QCheckBox& brackets = m_dialog->Parts().ignoreBracketsCheck;
        const QCheckBox& title = m_dialog->Parts().matchByTitleCheck;
        QVERIFY(title.isVisible());
        QVERIFY(!title.isChecked());
        QCOMPARE(title.text(), "Match by title");
        QCOMPARE(title.y(), brackets.y());
        QCOMPARE(title.height(), brackets.height());
        QVERIFY(title.x() > brackets.geometry().right());
        // At least the size hint, so the label text is not clipped.
        QVERIFY(title.width() >= title.sizeHint().width());
        QVERIFY(m_dialog->Parts().countsLine.x() > title.geometry().right());
    }

    void listFollowsTheDialogSize_data() {
        QTest::addColumn<QSize>("growth");
        QTest::newRow("wider") << QSize(120, 0);
        QTest::newRow("taller") << QSize(0, 90);
        QTest::newRow("both") << QSize(57, 33);
        // Negative growth shrinks both dimensions; the list must shrink by the same amounts.
        QTest::newRow("smaller") << QSize(-6, -60); // down to about its minimum width
    }

    void listFollowsTheDialogSize() {
        QFETCH(QSize, growth);
        const QRect before = m_dialog->Parts().resultListCtrl.geometry();
        m_dialog->resize(m_dialog->size() + growth);
        const QRect after = m_dialog->Parts().resultListCtrl.geometry();
        QCOMPARE(after.topLeft(), before.topLeft());
        // The list takes all growth and keeps its corner: for "both", a list of w by h becomes
        // w+57 by h+33 at the same top-left.
        QCOMPARE(after.size(), before.size() + growth);
    }

    void listKeepsItsMarginsToTheEdges() {
        const DialogUnits convert(m_dialog->font());
        const QRect list = m_dialog->Parts().resultListCtrl.geometry();
        QCOMPARE(list.left(), 0);
        // right() is inclusive, hence the +1 to get the gap in pixels to the window edge.
        QCOMPARE(m_dialog->width() - (list.right() + 1),
                 convert.ToPixels(350, 0).width() - convert.ToPixels(349, 0).width());
        QCOMPARE(m_dialog->height() - (list.bottom() + 1), 0);
    }

    // The window keeps a minimum size, but a window manager may still shrink it below (when it
    // is minimised): the list is then empty, never of a negative size.
    void survivesAClientAreaSmallerThanTheMargins() {
        const QSize dialogBefore = m_dialog->size();
        const QRect listBefore = m_dialog->Parts().resultListCtrl.geometry();
        // Dropping the minimum lets resize go below the margins; QWidget::resize would otherwise
        // clamp to it.
        m_dialog->setMinimumSize(0, 0);
        m_dialog->resize(1, 1);
        QCOMPARE(m_dialog->Parts().resultListCtrl.size(), QSize(0, 0));
        // Even when squeezed to nothing, the list stays at its original position.
        QCOMPARE(m_dialog->Parts().resultListCtrl.pos(), listBefore.topLeft());

        m_dialog->resize(dialogBefore + QSize(10, 20));
        // adjusted(0, 0, 10, 20) moves only the right and bottom edges, so the list recovers and
        // takes the extra 10 by 20.
        QCOMPARE(m_dialog->Parts().resultListCtrl.geometry(), listBefore.adjusted(0, 0, 10, 20));
    }

    void keepsItsButtonsInSight() {
        // Here the minimum size stays set, and QWidget::resize keeps to it, so the window stops at
        // that minimum.
        m_dialog->resize(1, 1);
        for (const char* name :
             {"goButton", "browseSourceButton", "browseRomButton", "browseDestButton"}) {
            const QRect button = Button(name)->geometry();
            QVERIFY2(m_dialog->rect().contains(button), name);
        }
    }

    void enterAndGoNeverClose() {
        // Go starts disabled; enabling it makes the mouse click below a real press rather than a
        // no-op.
        Button("goButton")->setEnabled(true);
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        // Both Return and keypad Enter are tried, since either may trigger a default button.
        QTest::keyClick(m_dialog.get(), Qt::Key_Return);
        QTest::keyClick(m_dialog.get(), Qt::Key_Enter);
        QTest::mouseClick(Button("goButton"), Qt::LeftButton);
        // finished would be emitted on accept or reject; zero emissions shows none of the three
        // inputs closed the window.
        QCOMPARE(finished.size(), 0);
        QVERIFY(m_dialog->isVisible());
    }

    void escapeAndCloseBoxReject_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Esc") << false;
        QTest::newRow("close box") << true;
    }

    void escapeAndCloseBoxReject() {
        QFETCH(bool, closeBox);
        QSignalSpy finished(m_dialog.get(), &QDialog::finished);
        if (closeBox) {
            // close() returns true only when the window actually closed, so a refused close event
            // fails here.
            QVERIFY(m_dialog->close());
        } else {
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        }
        QCOMPARE(finished.size(), 1);
        // The first emission's first argument is the dialog's result code.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QVERIFY(!m_dialog->isVisible());
    }

    void browseForFolderWritesOnlyOnSuccess_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("path");

        // Each row gives the picker's answer, the expected return value, and the bytes the folder
        // string should hold afterwards.
        QTest::newRow("picked") << std::optional<QString>(QStringLiteral("/srv/roms")) << 1
                                << QByteArray("/srv/roms");
        QTest::newRow("root") << std::optional<QString>(QStringLiteral("/")) << 1
                              << QByteArray("/");
        // The literal is split so that the hex escape cannot swallow the letters after it as more
        // hex digits.
        QTest::newRow("non-ASCII") << std::optional<QString>(QString::fromUtf8("/m\xc3\xa9"
                                                                               "dia"))
                                   << 1
                                   << QByteArray("/m\xc3\xa9"
                                                 "dia");
        // On cancel the call must return 0 and leave the caller's string as it was.
        QTest::newRow("cancelled") << std::optional<QString>() << 0 << QByteArray("untouched/");
    }

    void browseForFolderWritesOnlyOnSuccess() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, result);
        QFETCH(QByteArray, path);
        FakeFolderPicker picker(answer);
        // Pre-filled, so a write on cancel would show up as a changed value.
        std::string folder = "untouched/";
        QCOMPARE(BrowseForFolder(folder, QStringLiteral("Pick one"), picker), result);
        // fromStdString copies raw bytes, so the non-ASCII row checks that the chosen path is
        // written as UTF-8.
        QCOMPARE(QByteArray::fromStdString(folder), path);
        // The title must reach the picker exactly once, whatever the answer.
        QCOMPARE(picker.m_titles, QStringList{"Pick one"});
    }
};

// Builds the application object the widgets need, then runs every private slot; the moc include is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TallowickDlgTest)
#include "tallowick_dlg_test.moc"
