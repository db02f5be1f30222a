// SPDX-License-Identifier: MIT
// Finding the trash of a file system, reserving names in it and writing .trashinfo files.
#include "runs/replaced_files.h"

#include "files/folders.h"
#include "files/hidden_name_guard.h"
#include "rows/name_parts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <variant>

namespace tallowick {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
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

// A trash folder (files/ and info/ made where missing) that is this user's own and no link.
std::optional<KeepingPlace> UsableTrash(const std::string& trash, std::string topFolder) {
    if (!MakeFolders(trash)) {
        return std::nullopt;
    }
    struct stat info {};
    if (lstat(trash.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return std::nullopt;
    }
    KeepingPlace place{
        {}, JoinPath(trash, "files"), JoinPath(trash, "info"), std::move(topFolder), {}};
    for (const std::string& folder : {place.filesFolder, place.infoFolder}) {
        if ((mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) ||
            access(folder.c_str(), W_OK | X_OK) != 0) {
            return std::nullopt;
        }
    }
    return place;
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

std::optional<KeepingPlace> TopFolderTrash(const std::string& top) {
    const std::string uid = std::to_string(getuid());
    const std::string shared = JoinPath(top, ".Trash");
    struct stat info {};
    if (lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        if (auto place = UsableTrash(JoinPath(shared, uid), top)) {
            return place;
        }
    }
    return UsableTrash(JoinPath(top, ".Trash-" + uid), top);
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

void StopWatchingInfo(detail::HiddenNameGuard& guard, KeepingSlot& slot) {
    if (slot.infoTicket) {
        guard.Forget(*std::exchange(slot.infoTicket, std::nullopt));
    }
}

} // namespace

std::variant<KeepingPlace, std::string> FindKeepingPlace(const std::string& destFolder,
                                                         std::string_view runId) {
    char resolved[PATH_MAX];
    if (realpath(destFolder.c_str(), resolved) == nullptr) {
        return std::generic_category().message(errno);
    }
    struct stat destInfo {};
    if (stat(resolved, &destInfo) != 0) {
        return std::generic_category().message(errno);
    }
    const std::string dataHome = DataHome();
    if (DeviceOfNearest(dataHome) == destInfo.st_dev) {
        if (auto place = UsableTrash(JoinPath(dataHome, "Trash"), {})) {
            place->destFolder = resolved;
            return std::move(*place);
        }
    }
    const std::string top = TopFolderOf(resolved, destInfo.st_dev);
    if (auto place = TopFolderTrash(top)) {
        place->destFolder = resolved;
        return std::move(*place);
    }
    KeepingPlace hidden;
    hidden.destFolder = resolved;
    hidden.filesFolder = JoinPath(JoinPath(resolved, ".tallowick-replaced"), runId);
    hidden.whyNotTrash = "no trash folder can be made on the destination's file system (" + top +
                         " takes no .Trash-" + std::to_string(getuid()) + ")";
    if (!MakeFolders(hidden.filesFolder)) {
        return "cannot make the folder " + hidden.filesFolder + ": " +
               std::generic_category().message(errno);
    }
    return hidden;
}

ReplacedFiles::ReplacedFiles(KeepingPlace place) : m_place(std::move(place)) {
    m_files = FileDescriptor(open(m_place.filesFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_files.IsOpen()) {
        m_error = errno;
        return;
    }
    if (m_place.IsTrash()) {
        m_info =
            FileDescriptor(open(m_place.infoFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_info.IsOpen()) {
            m_error = errno;
            m_files.Close();
            return;
        }
    }
    m_guard = std::make_shared<detail::HiddenNameGuard>(m_files.Get(),
                                                        m_info.IsOpen() ? m_info.Get() : -1);
}

ReplacedFiles::~ReplacedFiles() = default;

std::variant<KeepingSlot, int> ReplacedFiles::Reserve(const std::string& originalPath) {
    if (m_error != 0) {
        return m_error;
    }
    const std::string_view original = FileNameOf(originalPath);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = Candidate(original, attempt);
        const std::string infoName = name + std::string(kInfoSuffix);
        if (m_taken.contains(name) || Exists(m_files.Get(), name) ||
            (m_place.IsTrash() && Exists(m_info.Get(), infoName))) {
            continue;
        }
        KeepingSlot slot{name, JoinPath(m_place.filesFolder, name), originalPath, {}, {}};
        if (m_place.IsTrash()) {
            slot.infoPath = JoinPath(m_place.infoFolder, infoName);
        }
        m_taken.insert(std::move(name));
        return slot;
    }
    return EEXIST;
}

int ReplacedFiles::WriteInfo(KeepingSlot& slot, time_t deletionTime) const {
    if (slot.infoPath.empty()) {
        return 0;
    }
    std::string_view path = slot.originalPath;
    if (!m_place.topFolder.empty() && path.starts_with(m_place.topFolder)) {
        path.remove_prefix(m_place.topFolder.size());
        while (path.starts_with('/')) {
            path.remove_prefix(1);
        }
    }
    const std::string info = TrashInfoText(TrashInfoPath(path), deletionTime);
    // Made exclusively: a name that another program took meanwhile is never written over.
    auto created = m_guard->CreateInfo(FileNameOf(slot.infoPath));
    if (const int* error = std::get_if<int>(&created)) {
        return *error;
    }
    auto& [file, ticket] = std::get<detail::HiddenNameGuard::Created>(created);
    slot.infoTicket = ticket;
    if (write(file.Get(), info.data(), info.size()) != static_cast<ssize_t>(info.size())) {
        const int error = errno != 0 ? errno : EIO;
        RemoveInfo(slot);
        return error;
    }
    return 0;
}

void ReplacedFiles::KeepInfo(KeepingSlot& slot) const {
    StopWatchingInfo(*m_guard, slot);
}

void ReplacedFiles::RemoveInfo(KeepingSlot& slot) const {
    if (!slot.infoPath.empty()) {
        unlinkat(m_info.Get(), std::string(FileNameOf(slot.infoPath)).c_str(), 0);
    }
    StopWatchingInfo(*m_guard, slot);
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
