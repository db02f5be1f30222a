// SPDX-License-Identifier: MIT
// See folders.h.
#include "files/folders.h"

#include <cerrno>
#include <sys/stat.h>

namespace tallowick {

std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool MakeFolders(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (path == "/" || !MakeFolders(ParentOf(path))) {
        return false;
    }
    return mkdir(path.c_str(), S_IRWXU) == 0 || errno == EEXIST;
}

} // namespace tallowick
