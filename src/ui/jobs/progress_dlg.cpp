// SPDX-License-Identifier: MIT
// The progress window's controls and keys; see progress_dlg.h.
#include "ui/jobs/progress_dlg.h"

#include "ui/base/dialog_units.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// The controls are created with this window as parent, so Qt deletes them with it.
CProgressDlg::CProgressDlg(QWidget* owner)
    : QDialog(owner), m_stopButton(new QPushButton(tr("STOP"), this)),
      m_progress(new QProgressBar(this)), m_labelStatus(new QLabel(this)),
      m_labelDetail(new QLabel(this)), m_animate(new QLabel(this)) {
    setWindowTitle(tr("Progress..."));
    // Modeless, so the owner keeps handling events while the job runs.
    setModal(false);
    CreateControls();
    // Wires a click on STOP to reject, the same path Esc and the close box take, so all three emit
    // canceled().
    connect(m_stopButton, &QPushButton::clicked, this, &CProgressDlg::reject);
}

void CProgressDlg::CreateControls() {
    // Sizes come from dialog units of the window's font, so the layout grows with the font.
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(198, 85));

    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setGeometry(units.ToPixels(7, 7, 50, 14));
    // Not the default button: Enter must not stop the work by accident, only Esc and a click.
    m_stopButton->setAutoDefault(false);

    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setGeometry(units.ToPixels(7, 68, 184, 9));
    m_progress->setTextVisible(false);
    // 0 to 100 is only a starting range; Open and SetRange replace it.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_labelStatus->setObjectName(QStringLiteral("statusText"));
    m_labelStatus->setGeometry(units.ToPixels(7, 29, 184, 8));
    m_labelDetail->setObjectName(QStringLiteral("detailText"));
    m_labelDetail->setGeometry(units.ToPixels(7, 45, 184, 19));
    // Plain text shows a status holding markup characters literally. Word wrap lets the detail
    // label, 19 units high against the status label's 8, take more than one line.
    for (QLabel* label : {m_labelStatus, m_labelDetail}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
    }

    m_animate->setObjectName(QStringLiteral("animation"));
    m_animate->setGeometry(units.ToPixels(141, 7, 50, 40));
}

void CProgressDlg::Open(bool setRange, int upperBound, const QString& status,
                        const QString& detail) {
    Restart(setRange, upperBound, status, detail);
}

void CProgressDlg::Restart(bool setRange, int upperBound, const QString& status,
                           const QString& detail) {
    // The range is set before the position, so SetPosition(0) applies against the new range.
    if (setRange) {
        SetRange(0, upperBound);
    }
    show();
    raise();
    activateWindow();
    m_step = 1;
    SetPosition(0);
    SetTexts(status, detail);
}

void CProgressDlg::SetTexts(const QString& status, const QString& detail) {
    m_strStatus = status;
    m_strDetail = detail;
    m_labelStatus->setText(m_strStatus);
    m_labelDetail->setText(m_strDetail);
}

void CProgressDlg::SetRange(int lower, int upper) {
    m_progress->setRange(lower, upper);
}

void CProgressDlg::SetPosition(int position) {
    m_progress->setValue(position);
}

int CProgressDlg::Position() const {
    return m_progress->value();
}

int CProgressDlg::Minimum() const {
    return m_progress->minimum();
}

int CProgressDlg::Maximum() const {
    return m_progress->maximum();
}

// Wraps back to the minimum only when the step overshoots. With range 0 to 10 and step 3, position
// 9 becomes 12, past 10, so it goes to 0; position 7 becomes 10 and stays.
void CProgressDlg::OnStepIt() {
    const int position = Position() + m_step;
    SetPosition(position > Maximum() ? Minimum() : position);
}

// The base reject hides the window first; only then is canceled() emitted for the job to act on.
void CProgressDlg::reject() {
    QDialog::reject();
    emit canceled();
}
