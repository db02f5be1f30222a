// SPDX-License-Identifier: MIT
// The New Name dialog; see new_filename_dlg.h.
#include "ui/dialogs/new_filename_dlg.h"

#include "rows/plain_name.h"
#include "ui/base/byte_names.h"
#include "ui/base/dialog_units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

CNewFilenameDlg::CNewFilenameDlg(QWidget* parent)
    : QDialog(parent), m_editName(new QLineEdit(this)),
      m_okButton(new QPushButton(QStringLiteral("Button1"), this)) {
    setWindowTitle(tr("New Filename"));
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(264, 29));

    m_editName->setObjectName(QStringLiteral("nameEdit"));
    m_editName->setGeometry(units.ToPixels(7, 7, 250, 15));

    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(units.ToPixels(57, 7, 50, 14));
    m_okButton->setDefault(true);
    m_okButton->hide();
    connect(m_okButton, &QPushButton::clicked, this, &CNewFilenameDlg::OnOkButton);
    // Qt passes Enter only to a visible default button, so the field hands it on itself.
    connect(m_editName, &QLineEdit::returnPressed, m_okButton, &QPushButton::click);
}

void CNewFilenameDlg::SetRow(const QByteArray& romName, int place, int count, bool copied,
                             NameInUse nameInUse) {
    if (m_labelRow == nullptr) {
        CreateRowControls();
    }
    // The count first, so that a long ROM name cut short never takes it along.
    const QString name = QString::fromUtf8(romName);
    const QString text =
        count > 1 ? tr("%1 of %2: for %3").arg(place).arg(count).arg(name) : tr("For %1").arg(name);
    m_labelRow->setText(
        m_labelRow->fontMetrics().elidedText(text, Qt::ElideMiddle, m_labelRow->width()));
    m_labelRow->setToolTip(text);
    m_skipRestButton->setVisible(place < count);
    m_nameInUse = std::move(nameInUse);
    m_copied = copied;
}

void CNewFilenameDlg::CreateRowControls() {
    const DialogUnits units(font());
    // Below the field, so that the field stays where it always was.
    setFixedSize(units.ToPixels(264, 51));
    m_labelRow = new QLabel(this);
    m_labelRow->setObjectName(QStringLiteral("rowText"));
    m_labelRow->setGeometry(units.ToPixels(7, 25, 196, 9));
    m_labelWarning = new QLabel(this);
    m_labelWarning->setObjectName(QStringLiteral("nameWarning"));
    m_labelWarning->setGeometry(units.ToPixels(7, 36, 196, 9));
    for (QLabel* label : {m_labelRow, m_labelWarning}) {
        label->setTextFormat(Qt::PlainText);
    }
    // What Enter and Esc do, as buttons too; below the field, which stays where it was.
    setFixedSize(units.ToPixels(264, 67));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("shownOkButton"));
    ok->setGeometry(units.ToPixels(153, 48, 50, 14));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, m_okButton, &QPushButton::click);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setGeometry(units.ToPixels(207, 48, 50, 14));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_skipRestButton = new QPushButton(tr("Skip the Rest"), this);
    m_skipRestButton->setObjectName(QStringLiteral("skipTheRestButton"));
    m_skipRestButton->setGeometry(units.ToPixels(207, 29, 50, 14));
    m_skipRestButton->setAutoDefault(false);
    m_skipRestButton->setToolTip(
        tr("Leaves this row's New Name as it was, and the rows after it too: no more of them "
           "are edited."));
    connect(m_skipRestButton, &QPushButton::clicked, this, [this] { done(kSkipTheRest); });
    connect(m_editName, &QLineEdit::textChanged, this, &CNewFilenameDlg::ShowNameWarning);
}

void CNewFilenameDlg::ShowNameWarning() {
    const QString text = m_editName->text();
    // Untouched, the name is the row's own bytes, which the field may not show exactly.
    const QByteArray name = text == m_shownText ? m_strName : text.toUtf8();
    QString warning;
    if (!m_copied) {
        warning = tr("The row has no match: \"Go!\" copies nothing for it.");
    } else if (const auto error = tallowick::PlainFileNameError(BytesView(name))) {
        warning = tr("Cannot be a file name: %1.").arg(QString::fromStdString(*error));
    } else if (m_nameInUse && m_nameInUse(name)) {
        warning = tr("Another row copies to this name too.");
    }
    // One line: cut short where it has not the room, whole in the tooltip.
    m_labelWarning->setText(
        m_labelWarning->fontMetrics().elidedText(warning, Qt::ElideRight, m_labelWarning->width()));
    m_labelWarning->setToolTip(warning);
}

int CNewFilenameDlg::exec() {
    m_shownText = QString::fromUtf8(m_strName);
    m_editName->setText(m_shownText);
    if (m_labelWarning != nullptr) {
        ShowNameWarning(); // setText is silent when the text stays the same
    }
    SelectTheNameToType();
    m_editName->setFocus();
    return QDialog::exec();
}

void CNewFilenameDlg::SelectTheNameToType() {
    // Editing a row, the user most often types another name and keeps the extension, which
    // "Go!" copies under; the bare dialog selects all, as it always did.
    const qsizetype dot = m_shownText.lastIndexOf(QLatin1Char('.'));
    if (m_labelRow == nullptr || dot <= 0) {
        m_editName->selectAll();
        return;
    }
    m_editName->setSelection(0, static_cast<int>(dot));
}

void CNewFilenameDlg::OnOkButton() {
    // The field can only show a name that is not valid UTF-8 with replacement characters;
    // taking those back would change bytes the user never touched.
    if (m_editName->text() != m_shownText) {
        m_strName = m_editName->text().toUtf8();
    }
    accept();
}
