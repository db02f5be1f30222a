// SPDX-License-Identifier: MIT
// The desktop program's own command line: up to three folders, picked at start as the Browse
// buttons pick them, and --help and --version. Kept apart from the application so that a command
// line can be read and tested without starting one.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CTallowickDlg;

#include <QStringList>

/// The folders given on the desktop program's command line, tallowick [SOURCE_DIR [ROM_DIR
/// [DEST_DIR]]], each an absolute path of bytes without a trailing separator; empty when not
/// given.
struct StartFolders {
    std::string source;
    std::string rom;
    std::string dest;
};

/// What the command line asks for: the window with these folders, or an exit at once with
/// `exitStatus` after `output` (for standard output) or `error` (for standard error).
struct StartRequest {
    StartFolders folders;
    std::optional<int> exitStatus;
    QString output;
    QString error;
};

/// Reads the command line: `arguments` as Qt decoded them (for the options and --help), `raw`
/// as the bytes the program was given (for the folders, whose names need not be text), both
/// without Qt's own options and starting with the program's name.
StartRequest ParseStartArguments(const QStringList& arguments, const std::vector<std::string>& raw);

/// Each folder given, as its Browse button would use it (the ROM folder's lookup runs); one
/// that is no folder is said and left out, and the others are still used.
void UseStartFolders(CTallowickDlg& dialog, const StartFolders& folders);
