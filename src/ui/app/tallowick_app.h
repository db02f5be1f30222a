// SPDX-License-Identifier: MIT
// The application object: what the program is called and where its settings go, and the one
// run of the main window. main.cpp only makes one and runs it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QApplication>

/// The desktop program: names itself after its executable under the organisation that holds
/// its settings, and runs the main dialog as its only window.
class CTallowickApp : public QApplication {
public:
    static constexpr const char* kOrganisation = "Local AppWizard-Generated Applications";

    CTallowickApp(int& argc, char** argv);

    /// Answers --help and --version without a display, before the application (which needs
    /// one) is made: gives the exit status when the command line asks for either, having
    /// printed the answer, else nothing.
    static std::optional<int> AnswerWithoutWindow(int& argc, char** argv);

    /// Runs the main dialog until the user closes it, with the folders the command line gives
    /// picked at start; gives the process's exit status: 0, or 2 for a command line it cannot
    /// use. --help and --version print and end at once.
    int InitInstance();

private:
    /// The arguments as given, bytes, without those Qt took for itself.
    std::vector<std::string> m_arguments;
};
