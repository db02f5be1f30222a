// SPDX-License-Identifier: MIT
#pragma once

#include "copy/file_descriptor.h"
#include "copy/hidden_name_guard.h"

#include <memory>
#include <optional>
#include <string>

namespace tallowick::detail {

/// A copy's file in the destination folder until it is whole and on disk. Where the file
/// system allows, it has no name until then (O_TMPFILE), so that a copy cut short, even by
/// SIGKILL or a power cut, leaves nothing behind; elsewhere it has a hidden name, removed again
/// unless the file is given the target's name. Every hidden name it takes, also the one it has
/// for the moment of replacing a target, is watched by `guard`, which removes it should the
/// process be killed meanwhile.
class PendingFile {
public:
    PendingFile(int folder, std::shared_ptr<HiddenNameGuard> guard);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    int OpenError() const { return m_error; }
    int Fd() const { return m_file.Get(); }

    /// Gives the whole file, which must be on disk, the name `target`; with `noReplace` an
    /// existing target is kept and this fails with EEXIST. `targetSeen` tells whether the
    /// target was there when the copy was checked (a new one is linked in directly). Gives 0
    /// or the errno of the failed step.
    int Publish(const std::string& target, bool noReplace, bool targetSeen);

private:
    int LinkAs(const std::string& name) const;
    /// Links the file under a fresh hidden name, watched; gives 0 or the errno.
    int LinkAsHidden(std::string& name, std::optional<HiddenNameGuard::Ticket>& ticket);
    int PublishUnnamed(const std::string& target, bool noReplace, bool targetSeen);
    int PublishNamed(const std::string& target, bool noReplace);
    std::optional<HiddenNameGuard::Ticket> Watch(const std::string& name) const;
    void Forget(std::optional<HiddenNameGuard::Ticket>& ticket) const;

    int m_folder; ///< the destination folder; not owned
    std::shared_ptr<HiddenNameGuard> m_guard;
    std::string m_name; ///< the hidden name inside m_folder; empty for an unnamed file
    std::optional<HiddenNameGuard::Ticket> m_nameTicket; ///< m_name's, while it is watched
    FileDescriptor m_file;                               ///< open for writing
    int m_error = 0; ///< errno of the failed creation, 0 once created
};

} // namespace tallowick::detail
