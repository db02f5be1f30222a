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

/// Gives `name` in `folder` the content `text` while it is the file `read` describes (the same
/// file, size, modification and change time), or where there was none, while there is none. The
/// text is written and synced unnamed (or under a hidden name that `guard` removes should the
/// process be killed), then exchanged with the file there in one step, which is then looked at:
/// changed meanwhile, the two are exchanged back. The name holds the old file or the whole new
/// one at every moment; the old one is removed. The new file has the old one's permission bits
/// (rw-r--r-- for a new one). Gives 0, kFileChanged, or the errno of the step that failed.
int ReplaceIfUnchanged(int folder, const std::string& name, std::string_view text,
                       const FileAsRead& read, detail::HiddenNameGuard& guard);

/// Removes `name` in `folder` while it is the file `read` describes. Gives 0, kFileChanged, or
/// the errno of the removal.
int RemoveIfUnchanged(int folder, const std::string& name, const FileAsRead& read);

} // namespace tallowick
