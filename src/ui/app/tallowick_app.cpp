// SPDX-License-Identifier: MIT
#include "ui/app/tallowick_app.h"

#include "ui/window/app_icon.h"
#include "ui/window/tallowick_dlg.h"

#include <QEventLoop>
#include <QFileInfo>

CTallowickApp::CTallowickApp(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QString::fromLatin1(kOrganisation));
    setApplicationName(QFileInfo(applicationFilePath()).fileName());
    setWindowIcon(AppIcon());
}

int CTallowickApp::InitInstance() {
    CTallowickDlg dialog;
    // A top-level window of its own, not a modal dialog: desktops then list it in their task
    // bars and in Alt-Tab. Closing it, however it is closed, ends the program normally.
    dialog.setWindowFlags((dialog.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    return 0;
}
