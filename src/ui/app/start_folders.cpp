// SPDX-License-Identifier: MIT
// The desktop program's command line read, and its folders used; see start_folders.h.
#include "ui/app/start_folders.h"

#include "listing/file_listing.h"
#include "ui/base/byte_names.h"
#include "ui/window/tallowick_dlg.h"

#include <filesystem>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

namespace {

// The arguments that are not options, byte for byte; after "--" every argument is one.
std::vector<std::string> PositionalArguments(const std::vector<std::string>& raw) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    // Starts at 1, since `raw` begins with the program's name. Traced: {"tallowick", "-x", "a",
    // "--", "-b"} gives {"a", "-b"}.
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const std::string& argument = raw[i];
        // Only the first "--" ends the options. A second one finds optionsEnded already set, falls
        // to the next branch and is kept as a folder.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || argument.empty() || argument[0] != '-') {
            positional.push_back(argument);
        }
    }
    return positional;
}

// An empty argument stands for a folder not given, so that later ones keep their places.
std::string AbsoluteFolder(const std::string& folder) {
    if (folder.empty()) {
        return folder;
    }
    // std::filesystem::absolute joins a relative path to the current directory and keeps a
    // trailing separator: "roms/" from /w gives "/w/roms/", which the next call trims to the form
    // StartFolders holds.
    std::string path = std::filesystem::absolute(std::filesystem::path(folder)).string();
    tallowick::StripTrailingSeparator(path);
    return path;
}

} // namespace

StartRequest ParseStartArguments(const QStringList& arguments,
                                 const std::vector<std::string>& raw) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "StartFolders", "Copies the files of SOURCE_DIR under the names of the most similar "
                        "files of ROM_DIR into DEST_DIR,\nafter a review in its window. The "
                        "folders given are picked at start, as the Browse buttons pick them."));
    // The third argument is the syntax shown in the usage line. Joined with spaces, the three read
    // "[SOURCE_DIR [ROM_DIR [DEST_DIR]]]", so each folder is optional only after the one before
    // it.
    parser.addPositionalArgument(
        QStringLiteral("SOURCE_DIR"),
        QCoreApplication::translate("StartFolders", "the folder of files to rename"),
        QStringLiteral("[SOURCE_DIR"));
    parser.addPositionalArgument(
        QStringLiteral("ROM_DIR"),
        QCoreApplication::translate("StartFolders",
                                    "the folder of files to get file names from (its lookup "
                                    "runs at start)"),
        QStringLiteral("[ROM_DIR"));
    parser.addPositionalArgument(
        QStringLiteral("DEST_DIR"),
        QCoreApplication::translate("StartFolders", "the destination folder for renamed files"),
        QStringLiteral("[DEST_DIR]]]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    StartRequest request;
    // parse, unlike process, returns on an unknown option instead of ending the process, so the
    // caller decides whether to print the error and exit with 2.
    if (!parser.parse(arguments)) {
        request.exitStatus = 2;
        request.error =
            QStringLiteral("%1: %2\n").arg(QCoreApplication::applicationName(), parser.errorText());
        return request;
    }
    // Help is checked first, so a command line with both --help and --version prints only the
    // help.
    if (parser.isSet(help)) {
        request.exitStatus = 0;
        request.output = parser.helpText();
        return request;
    }
    if (parser.isSet(version)) {
        request.exitStatus = 0;
        request.output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                       QCoreApplication::applicationVersion());
        return request;
    }
    // The folders come from `raw`, not from the parser's positional arguments, so that names that
    // are not valid text reach the core byte for byte.
    const std::vector<std::string> folders = PositionalArguments(raw);
    if (folders.size() > 3) {
        request.exitStatus = 2;
        request.error = QStringLiteral("%1: %2\n")
                            .arg(QCoreApplication::applicationName(),
                                 QCoreApplication::translate(
                                     "StartFolders",
                                     "at most three folders: SOURCE_DIR, ROM_DIR and DEST_DIR"));
        return request;
    }
    // Position i fills field i. With fewer than three folders the later fields stay empty, which
    // UseStartFolders reads as not given.
    std::string* const given[] = {&request.folders.source, &request.folders.rom,
                                  &request.folders.dest};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        *given[i] = AbsoluteFolder(folders[i]);
    }
    return request;
}

void UseStartFolders(CTallowickDlg& dialog, const StartFolders& folders) {
    const std::pair<const std::string&, void (CTallowickDlg::*)(const std::string&)> uses[] = {
        {folders.source, &CTallowickDlg::UseSourceFolder},
        {folders.rom, &CTallowickDlg::UseRomFolder},
        {folders.dest, &CTallowickDlg::UseDestFolder}};
    for (const auto& [folder, use] : uses) {
        if (folder.empty()) {
            continue;
        }
        // The error_code overload reports a path it cannot check, such as a missing one, as not a
        // directory instead of throwing, so it gets the same warning.
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            QMessageBox::warning(
                &dialog, QCoreApplication::applicationName(),
                QCoreApplication::translate("CTallowickApp",
                                            "\"%1\" is not a folder. Pick one with its Browse "
                                            "button.")
                    .arg(ShownPath(folder)));
            continue;
        }
        (dialog.*use)(folder);
    }
}
