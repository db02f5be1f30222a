// SPDX-License-Identifier: MIT
// A small file that another program also writes (a front end's gamelist), read with what it was
// then and replaced by new text only while it is still that file: never over a version saved in
// the meantime, in place or by a rename. Apart from the copies, which replace a file whatever
// it holds, because here the text depends on what was read.
#pragma once

#include "files/hidden_name_guard.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <variant>

namespace tallowick {

/// A file as it was read: its text and its state then (identity, size, times), or that there was
/// none.
struct FileAsRead {
    bool exists = false;
    struct stat state {};
    std::string text;
};

/// Reads `name` in `folder` without following a link, when it is a regular file of at most
/// `largest` bytes: the state it had before the text was read and still has after. Gives the file
/// (not there: exists false), or why it cannot be read ("is not a regular file", "is larger than
/// 64 MiB", "cannot be read: ..."); a file written while it was read is read again.
std::variant<FileAsRead, std::string> ReadFileAsIs(int folder, const std::string& name,
                                                   std::uint64_t largest);

/// The errno by which ReplaceIfUnchanged and RemoveIfUnchanged say the file is no longer the one
/// read: nothing was done, and it is to be read again.
inline constexpr int kFileChanged = ESTALE;

/// Whether `name` in `folder` is still the file `read` describes (the same file, size,
/// modification and change time), or, where there was none, there is still none.
bool IsUnchanged(int folder, const std::string& name, const FileAsRead& read);

/// What came of ReplaceIfUnchanged.
struct Replacement {
    int error = 0; ///< 0, kFileChanged, or the errno of the step that failed
    /// A version another program saved while the file was replaced, which could not be given
    /// its name back because the name was saved again or taken meanwhile: left under this
    /// hidden name in the folder, never removed, for the user to look at. Empty when none was.
    std::string setAside;
};

/// Gives `name` in `folder` the content `text` while it is the file `read` describes (the same
/// file, size, modification and change time), or where there was none, while there is none. The
/// text is written and synced unnamed (or under a hidden name that `guard` removes should the
/// process be killed), the file looked at once more, then exchanged with the new one in one step,
/// and what the exchange took out of the name looked at again: changed meanwhile, the two are
/// exchanged back. The name holds the old file or the whole new one at every moment; the old one
/// is removed, and nothing else is: a hidden name is removed only while it holds the old file or
/// the new one. Where names cannot be exchanged, the file is read once more just before the new
/// one is renamed over it. The new file has the old one's permission bits (rw-r--r-- for a new
/// one) and is owned by whoever runs this.
Replacement ReplaceIfUnchanged(int folder, const std::string& name, std::string_view text,
                               const FileAsRead& read, detail::HiddenNameGuard& guard);

/// Removes `name` in `folder` while it is the file `read` describes. Gives 0, kFileChanged, or
/// the errno of the removal.
int RemoveIfUnchanged(int folder, const std::string& name, const FileAsRead& read);

} // namespace tallowick
