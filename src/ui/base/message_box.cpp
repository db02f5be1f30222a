// SPDX-License-Identifier: MIT
// The messages shown over the main window; see message_box.h.
#include "ui/base/message_box.h"

#include "ui/base/count_text.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

/// The lines of a message shown in the box itself; the others are only in its details.
constexpr qsizetype kLinesShown = 10;

} // namespace

void ShowMessage(QWidget& window, QMessageBox::Icon icon, const QString& name, const QString& text,
                 const QString& informative, const QString& details) {
    QMessageBox box(icon, window.windowTitle(), text, QMessageBox::Ok, &window);
    box.setObjectName(name);
    if (!informative.isEmpty()) {
        box.setInformativeText(informative);
    }
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    box.exec();
}

void ShowMessageWithLines(QWidget& window, QMessageBox::Icon icon, const QString& name,
                          const QString& text, const QStringList& lines) {
    if (lines.size() <= kLinesShown) {
        ShowMessage(window, icon, name, text, lines.join(QLatin1Char('\n')));
        return;
    }
    QStringList shown = lines.mid(0, kLinesShown);
    shown << QCoreApplication::translate("ShowMessageWithLines", "… and %1 more (see the details).")
                 .arg(CountText(lines.size() - kLinesShown));
    ShowMessage(window, icon, name, text, shown.join(QLatin1Char('\n')),
                lines.join(QLatin1Char('\n')));
}
