// SPDX-License-Identifier: MIT
// A copy's file in the destination folder until it has its name, and the ways it is given one
// (linked in, renamed, or exchanged with the file it replaces). Apart from the copier, as this is
// where the differences between file systems are met.
#pragma once

#include "files/file_descriptor.h"
#include "files/hidden_name_guard.h"
#include "runs/replaced_files.h"

#include <memory>
#include <optional>
#include <string>

namespace tallowick::detail {

/// A copy's file in the destination folder until it is whole and on disk. Where the file
/// system allows, it has no name until then (O_TMPFILE), so that a copy cut short, even by
/// SIGKILL or a power cut, leaves nothing behind; elsewhere it has a hidden name, removed again
/// unless the file is given the target's name. Every hidden name it takes, also the one it has
/// for the moment of replacing a target, is watched by `guard` from its first moment (the
/// guard makes a file that is made under a hidden name), which removes it should the process be
/// killed meanwhile; so is the .trashinfo of the file it replaces, until that file is in the
/// trash.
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

    /// From now on the file that the copy replaces goes to `slot` of `keeper`; the slot's
    /// .trashinfo, made when the slot was reserved, is removed again unless the file goes there.
    void KeepReplacedIn(ReplacedFiles& keeper, KeepingSlot slot);
    const std::optional<KeepingSlot>& Slot() const { return m_slot; }

    /// Gives the whole file, which must be on disk, the name `target` in place of the file
    /// there, which goes to the slot: the copy takes the slot's name and then exchanges names
    /// with the target, so that the target always holds one of the two whole files. Where the
    /// file system cannot exchange names, the old file is linked into the slot first (moved
    /// where it has no links). Gives 0 or the errno of the failed step.
    int PublishKeeping(const std::string& target);

private:
    int LinkAs(const std::string& name) const;
    /// Links the file under a fresh hidden name, watched; gives 0 or the errno.
    int LinkAsHidden(std::string& name, std::optional<HiddenNameGuard::Ticket>& ticket);
    int PublishUnnamed(const std::string& target, bool noReplace, bool targetSeen);
    int PublishNamed(const std::string& target, bool noReplace);
    int ExchangeThroughSlot(const std::string& target);
    /// Puts the file that `target` names into the slot; `moved` tells whether the target name
    /// is gone (the file system has no hard links). Gives 0 or the errno.
    int KeepOldFile(const std::string& target, bool& moved) const;
    /// The old file is in the slot: it and its .trashinfo stay there.
    void KeptInSlot();
    std::optional<HiddenNameGuard::Ticket> Watch(const std::string& name) const;
    void Forget(std::optional<HiddenNameGuard::Ticket>& ticket) const;

    int m_folder; ///< the destination folder; not owned
    std::shared_ptr<HiddenNameGuard> m_guard;
    std::string m_name; ///< the hidden name inside m_folder; empty for an unnamed file
    std::optional<HiddenNameGuard::Ticket> m_nameTicket; ///< m_name's, while it is watched
    FileDescriptor m_file;                               ///< open for writing
    int m_error = 0;                   ///< errno of the failed creation, 0 once created
    ReplacedFiles* m_keeper = nullptr; ///< where the replaced file goes; not owned
    std::optional<KeepingSlot> m_slot; ///< reserved for it until the copy is named
};

} // namespace tallowick::detail
