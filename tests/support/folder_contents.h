// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallowick::testing_support {

/// The whole content of the file at `path`, byte for byte.
inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The names directly inside `folder`, hidden ones included, sorted by bytes.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// Name → content of every entry directly inside `folder`; a symbolic link reads as "→ " and
/// where it points, a folder as "folder". For checking that a folder is as it was, byte for byte.
inline std::map<std::string, std::string> EntriesIn(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const std::string& name : NamesIn(folder)) {
        const std::filesystem::path path = folder + '/' + name;
        if (std::filesystem::is_symlink(path)) {
            entries[name] = "→ " + std::filesystem::read_symlink(path).string();
        } else if (std::filesystem::is_directory(path)) {
            entries[name] = "folder";
        } else {
            entries[name] = ReadFile(path.string());
        }
    }
    return entries;
}

} // namespace tallowick::testing_support
