// SPDX-License-Identifier: MIT
// A file's device and inode, by which a copy, a replaced file and an undo tell files apart.
// Below both the copies and the run's history, which record and compare them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace tallowick {

/// A file's device and inode numbers.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& id) const {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) *
                                              0x9E3779B97F4A7C15U ^
                                          static_cast<std::uint64_t>(id.device));
    }
};

} // namespace tallowick
