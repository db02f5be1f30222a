// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace tallowick::testing_support {

/// A small tmpfs mounted on a new folder for as long as the object lives. Mounting needs root
/// and mount rights; tests skip where IsMounted() is false.
class Tmpfs {
public:
    Tmpfs(const std::string& folder, const char* size) : m_folder(folder) {
        std::filesystem::create_directory(folder);
        const std::string options = std::string("size=") + size;
        m_mounted = mount("tallowick-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.c_str()) == 0;
    }
    ~Tmpfs() {
        if (m_mounted) {
            umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool IsMounted() const { return m_mounted; }

    /// Makes the file system read-only; true when it worked.
    bool MakeReadOnly() const {
        return mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

} // namespace tallowick::testing_support
