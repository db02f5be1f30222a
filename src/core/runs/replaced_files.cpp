// SPDX-License-Identifier: MIT
// Finding the trash of a file system, reserving names in it and writing .trashinfo files. Every
// folder of a keeping place is opened from the one above it, never through a link, and checked
// to be this user's before anything goes there.
#include "runs/replaced_files.h"

#include "files/folders.h"
#include "files/hidden_name_guard.h"
#include "rows/name_parts.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tallowick {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr std::string_view kHiddenFolder = ".tallowick-replaced";
constexpr int kNameAttempts = 1000;

// The device of `path`, or of its nearest folder that exists.
std::optional<dev_t> DeviceOfNearest(std::string path) {
    for (;;) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) {
            return info.st_dev;
        }
        if (errno != ENOENT || path == "/") {
            return std::nullopt;
        }
        path = ParentOf(path);
    }
}

std::string DataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return dataHome;
    }
    const char* home = std::getenv("HOME");
    return JoinPath(home != nullptr ? home : "/", ".local/share");
}

// The top folder of the file system that holds `path` (absolute, with no links).
std::string TopFolderOf(std::string path, dev_t device) {
    while (path != "/") {
        const std::string parent = ParentOf(path);
        struct stat info {};
        if (stat(parent.c_str(), &info) != 0 || info.st_dev != device) {
            break;
        }
        path = parent;
    }
    return path;
}

// The destination as the keeping places are found for it.
struct Destination {
    std::string folder; ///< absolute, without links
    dev_t device = 0;
    std::string top; ///< the top folder of its file system
};

// How a folder of a keeping place must be.
enum class Access {
    Own,     ///< a real folder of this user's
    Private, ///< and one nobody else may enter (mode 0700)
};

// Opens the folder `name` in the open folder `parent` without following a link, made where
// missing when `make` is set (for this user only); gives it where it is a folder as `access`
// asks, on `device`, and this user may write into it.
FileDescriptor OpenFolderIn(int parent, const std::string& name, bool make, Access access,
                            dev_t device) {
    if (parent < 0) {
        return {};
    }
    if (make && mkdirat(parent, name.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return {};
    }
    FileDescriptor folder(
        openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.IsOpen() || fstat(folder.Get(), &info) != 0) {
        return {};
    }
    if (info.st_uid != getuid() || info.st_dev != device || (info.st_mode & S_IRWXU) != S_IRWXU ||
        (access == Access::Private && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)) {
        errno = EPERM;
        return {};
    }
    return folder;
}

// The trash `name` in the open folder `parent` (at `parentPath`), with its files and info
// folders, each as `access` asks.
std::optional<KeepingPlace> TrashIn(int parent, const std::string& parentPath,
                                    const std::string& name, const Destination& dest, bool make,
                                    Access access, std::string topFolder) {
    const FileDescriptor trash = OpenFolderIn(parent, name, make, access, dest.device);
    KeepingPlace place;
    place.files = OpenFolderIn(trash.Get(), "files", make, access, dest.device);
    place.info = OpenFolderIn(trash.Get(), "info", make, access, dest.device);
    if (!place.files.IsOpen() || !place.info.IsOpen()) {
        return std::nullopt;
    }
    const std::string trashPath = JoinPath(parentPath, name);
    place.destFolder = dest.folder;
    place.filesFolder = JoinPath(trashPath, "files");
    place.infoFolder = JoinPath(trashPath, "info");
    place.topFolder = std::move(topFolder);
    return place;
}

// $XDG_DATA_HOME/Trash, where it is on the destination's file system. The folders above it may
// be links (a home folder may be); the trash and its folders may not.
std::optional<KeepingPlace> HomeTrash(const Destination& dest, bool make) {
    const std::string dataHome = DataHome();
    if (DeviceOfNearest(dataHome) != dest.device || (make && !MakeFolders(dataHome))) {
        return std::nullopt;
    }
    const FileDescriptor parent(open(dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return TrashIn(parent.Get(), dataHome, "Trash", dest, make, Access::Own, {});
}

FileDescriptor OpenTop(const Destination& dest) {
    return FileDescriptor(open(dest.top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// $topdir/.Trash/$uid, where $topdir/.Trash is a real folder with the sticky bit.
std::optional<KeepingPlace> SharedTopTrash(const Destination& dest, bool make) {
    const FileDescriptor top = OpenTop(dest);
    const FileDescriptor shared(
        top.IsOpen() ? openat(top.Get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                     : -1);
    struct stat info {};
    if (!shared.IsOpen() || fstat(shared.Get(), &info) != 0 || (info.st_mode & S_ISVTX) == 0 ||
        info.st_dev != dest.device) {
        return std::nullopt;
    }
    return TrashIn(shared.Get(), JoinPath(dest.top, ".Trash"), std::to_string(getuid()), dest, make,
                   Access::Private, dest.top);
}

// $topdir/.Trash-$uid.
std::optional<KeepingPlace> PrivateTopTrash(const Destination& dest, bool make) {
    const FileDescriptor top = OpenTop(dest);
    return TrashIn(top.Get(), dest.top, ".Trash-" + std::to_string(getuid()), dest, make,
                   Access::Private, dest.top);
}

// The trashes in the order they are chosen.
constexpr std::array kTrashes = {HomeTrash, SharedTopTrash, PrivateTopTrash};

// `destFolder`/.tallowick-replaced/`runId`.
std::variant<KeepingPlace, int> HiddenFolder(const Destination& dest, std::string_view runId,
                                             bool make) {
    const FileDescriptor folder(open(dest.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string id(runId);
    const FileDescriptor hidden =
        OpenFolderIn(folder.Get(), std::string(kHiddenFolder), make, Access::Own, dest.device);
    KeepingPlace place;
    place.files = OpenFolderIn(hidden.Get(), id, make, Access::Own, dest.device);
    if (!place.files.IsOpen()) {
        return errno;
    }
    place.destFolder = dest.folder;
    place.filesFolder = JoinPath(JoinPath(dest.folder, kHiddenFolder), id);
    place.whyNotTrash = "no trash folder can be used on the destination's file system (" +
                        dest.top + " takes no .Trash-" + std::to_string(getuid()) + ")";
    return place;
}

std::variant<Destination, std::string> DestinationOf(const std::string& destFolder) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (realpath(destFolder.c_str(), resolved) == nullptr || stat(resolved, &info) != 0) {
        return std::generic_category().message(errno);
    }
    return Destination{resolved, info.st_dev, TopFolderOf(resolved, info.st_dev)};
}

bool Exists(int folder, const std::string& name) {
    struct stat info {};
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool IsUnreserved(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
           byte == '~' || byte == '/';
}

// The name for the n-th try: the name itself, then with ".2", ".3"... before its extension;
// short enough that its .trashinfo's name fits.
std::string Candidate(std::string_view name, int attempt) {
    const std::string suffix = attempt == 0 ? std::string() : "." + std::to_string(attempt + 1);
    const std::size_t room = NAME_MAX - kInfoSuffix.size() - suffix.size();
    std::string_view extension = ExtensionOf(name);
    std::string_view base = name.substr(0, name.size() - extension.size());
    if (extension.size() > room / 2) {
        extension = {};
        base = name;
    }
    base = base.substr(0, room - extension.size());
    return std::string(base) + suffix + std::string(extension);
}

} // namespace

std::variant<KeepingPlace, std::string> FindKeepingPlace(const std::string& destFolder,
                                                         std::string_view runId) {
    auto found = DestinationOf(destFolder);
    if (auto* problem = std::get_if<std::string>(&found)) {
        return std::move(*problem);
    }
    const Destination& dest = std::get<Destination>(found);
    for (const auto trash : kTrashes) {
        if (auto place = trash(dest, true)) {
            return std::move(*place);
        }
    }
    auto hidden = HiddenFolder(dest, runId, true);
    if (const int* error = std::get_if<int>(&hidden)) {
        return "cannot make the folder " + JoinPath(JoinPath(dest.folder, kHiddenFolder), runId) +
               ": " + std::generic_category().message(*error);
    }
    return std::get<KeepingPlace>(std::move(hidden));
}

std::vector<KeepingPlace> KeepingPlacesOf(const std::string& destFolder, std::string_view runId) {
    std::vector<KeepingPlace> places;
    const auto found = DestinationOf(destFolder);
    if (const auto* dest = std::get_if<Destination>(&found)) {
        for (const auto trash : kTrashes) {
            if (auto place = trash(*dest, false)) {
                places.push_back(std::move(*place));
            }
        }
        if (auto hidden = HiddenFolder(*dest, runId, false);
            std::holds_alternative<KeepingPlace>(hidden)) {
            places.push_back(std::get<KeepingPlace>(std::move(hidden)));
        }
    }
    return places;
}

ReplacedFiles::ReplacedFiles(KeepingPlace place) : m_place(std::move(place)) {
    if (!m_place.files.IsOpen() || (m_place.IsTrash() && !m_place.info.IsOpen())) {
        m_error = EBADF;
        return;
    }
    m_guard = std::make_shared<detail::HiddenNameGuard>(
        m_place.files.Get(), m_place.IsTrash() ? m_place.info.Get() : -1);
}

ReplacedFiles::~ReplacedFiles() = default;

std::variant<KeepingSlot, int> ReplacedFiles::Reserve(const std::string& originalPath,
                                                      time_t deletionTime) {
    if (m_error != 0) {
        return m_error;
    }
    const std::string_view original = FileNameOf(originalPath);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = Candidate(original, attempt);
        if (m_taken.contains(name) || Exists(m_place.files.Get(), name)) {
            continue;
        }
        KeepingSlot slot{name, JoinPath(m_place.filesFolder, name), originalPath, {}, {}, {}};
        if (m_place.IsTrash()) {
            slot.infoPath = JoinPath(m_place.infoFolder, name + std::string(kInfoSuffix));
            if (const int error = MakeInfo(slot, deletionTime); error == EEXIST) {
                continue;
            } else if (error != 0) {
                return error;
            }
        }
        m_taken.insert(std::move(name));
        return slot;
    }
    return EEXIST;
}

int ReplacedFiles::MakeInfo(KeepingSlot& slot, time_t deletionTime) const {
    std::string_view path = slot.originalPath;
    if (!m_place.topFolder.empty() && path.starts_with(m_place.topFolder)) {
        path.remove_prefix(m_place.topFolder.size());
        while (path.starts_with('/')) {
            path.remove_prefix(1);
        }
    }
    // Watched from its first moment: a kill before its file comes leaves none behind.
    auto created = m_guard->CreateInfo(FileNameOf(slot.infoPath),
                                       TrashInfoText(TrashInfoPath(path), deletionTime));
    if (const int* error = std::get_if<int>(&created)) {
        return *error;
    }
    const auto& made = std::get<detail::HiddenNameGuard::Created>(created);
    slot.info = made.identity;
    slot.infoWatch = made.ticket;
    return 0;
}

void ReplacedFiles::Release(const KeepingSlot& slot) const {
    if (slot.infoPath.empty()) {
        return;
    }
    // Only the .trashinfo this run made: one put there since under that name stays.
    const std::string infoName(FileNameOf(slot.infoPath));
    struct stat info {};
    if (fstatat(m_place.info.Get(), infoName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        FileIdentity{info.st_dev, info.st_ino} == slot.info) {
        unlinkat(m_place.info.Get(), infoName.c_str(), 0);
    }
    Kept(slot);
}

void ReplacedFiles::Kept(const KeepingSlot& slot) const {
    if (slot.infoWatch) {
        m_guard->Forget(*slot.infoWatch);
    }
}

std::string TrashInfoPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char character : path) {
        const auto byte = static_cast<unsigned char>(character);
        if (IsUnreserved(byte)) {
            encoded += character;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4U];
            encoded += kHex[byte & 0xFU];
        }
    }
    return encoded;
}

std::string TrashInfoText(std::string_view path, time_t deletionTime) {
    struct tm local {};
    localtime_r(&deletionTime, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + std::string(path) + "\nDeletionDate=" + date + "\n";
}

} // namespace tallowick
