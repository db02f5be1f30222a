// SPDX-License-Identifier: MIT
// The application and its run of the main window; see tallowick_app.h.
#include "ui/app/tallowick_app.h"

#include "ui/app/start_folders.h"
#include "ui/window/app_icon.h"
#include "ui/window/tallowick_dlg.h"

#include <cstdio>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// What the running application, whichever it is, calls itself.
void NameApplication() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(CTallowickApp::kOrganisation));
    QCoreApplication::setApplicationName(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));
}

void Print(const StartRequest& request) {
    std::fputs(request.output.toLocal8Bit().constData(), stdout);
    std::fputs(request.error.toLocal8Bit().constData(), stderr);
}

// Whether a window could be shown at all: a display to reach, or a platform asked for. Without
// one, the application would end in an abort before it read the command line.
bool MayShowAWindow(const QStringList& arguments) {
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
           arguments.contains(QStringLiteral("-platform")) ||
           arguments.contains(QStringLiteral("--platform"));
}

} // namespace

CTallowickApp::CTallowickApp(int& argc, char** argv)
    : QApplication(argc, argv), m_arguments(argv, argv + argc) {
    NameApplication();
    setWindowIcon(AppIcon());
}

std::optional<int> CTallowickApp::AnswerWithoutWindow(int& argc, char** argv) {
    const QCoreApplication application(argc, argv);
    NameApplication();
    const StartRequest request = ParseStartArguments(QCoreApplication::arguments(),
                                                     std::vector<std::string>(argv, argv + argc));
    // Only an exit at once with success is --help or --version. Anything else, a command line
    // it cannot use included, is for the application to read where it can show a window: it
    // knows the options of Qt's own (-style among them) that this one does not.
    if (!request.exitStatus ||
        (*request.exitStatus != 0 && MayShowAWindow(QCoreApplication::arguments()))) {
        return std::nullopt;
    }
    Print(request);
    return request.exitStatus;
}

int CTallowickApp::InitInstance() {
    const StartRequest request = ParseStartArguments(arguments(), m_arguments);
    if (request.exitStatus) {
        Print(request);
        return *request.exitStatus;
    }
    CTallowickDlg dialog;
    // A top-level window of its own, not a modal dialog: desktops then list it in their task
    // bars and in Alt-Tab. Closing it, however it is closed, ends the program normally.
    dialog.setWindowFlags((dialog.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    // Once the window is up, so that a lookup shows its progress over it. A review brought
    // back after a crash is the job the user goes on with, in place of the folders given.
    QTimer::singleShot(0, &dialog, [&dialog, &request] {
        if (!dialog.OfferUnownedReview()) {
            UseStartFolders(dialog, request.folders);
        }
    });
    loop.exec();
    return 0;
}
