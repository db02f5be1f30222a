// SPDX-License-Identifier: MIT
// Folder paths as the journals and the keeping place of replaced files need them: the folder
// above a path, and making a folder with the ones above it. One place for both, which the
// run's history and the trash share.
#pragma once

#include <string>

namespace tallowick {

/// The folder that holds `path`: "/" for a path in the root folder or without a '/'.
std::string ParentOf(const std::string& path);

/// Makes `path` and the folders above it that are missing, each only for this user. True when
/// `path` is a folder at the end; else errno says why not.
bool MakeFolders(const std::string& path);

} // namespace tallowick
