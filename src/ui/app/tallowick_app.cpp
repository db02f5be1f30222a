// SPDX-License-Identifier: MIT
// The application and its run of the main window; see tallowick_app.h.
#include "ui/app/tallowick_app.h"

#include "ui/app/start_folders.h"
#include "ui/window/app_icon.h"
#include "ui/window/tallowick_dlg.h"

#include <cstdio>

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

CTallowickApp::CTallowickApp(int& argc, char** argv)
    : QApplication(argc, argv), m_arguments(argv, argv + argc) {
    setOrganizationName(QString::fromLatin1(kOrganisation));
    setApplicationName(QFileInfo(applicationFilePath()).fileName());
    setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));
    setWindowIcon(AppIcon());
}

int CTallowickApp::InitInstance() {
    const StartRequest request = ParseStartArguments(arguments(), m_arguments);
    if (request.exitStatus) {
        std::fputs(request.output.toLocal8Bit().constData(), stdout);
        std::fputs(request.error.toLocal8Bit().constData(), stderr);
        return *request.exitStatus;
    }
    CTallowickDlg dialog;
    // A top-level window of its own, not a modal dialog: desktops then list it in their task
    // bars and in Alt-Tab. Closing it, however it is closed, ends the program normally.
    dialog.setWindowFlags((dialog.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    // Once the window is up, so that a lookup shows its progress over it.
    QTimer::singleShot(0, &dialog,
                       [&dialog, &request] { UseStartFolders(dialog, request.folders); });
    loop.exec();
    return 0;
}
