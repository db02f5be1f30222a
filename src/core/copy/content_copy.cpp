// SPDX-License-Identifier: MIT
// The content copy; see content_copy.h. The one instance of the test hooks (copy_test_hooks.h) is
// defined here too.
#include "copy/content_copy.h"

#include "copy/copy_test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace tallowick {

namespace detail {

CopyTestHooks& TestHooks() {
    static CopyTestHooks hooks;
    return hooks;
}

int Reported(std::string_view step, std::string_view name, int error) {
    if (const auto hook = TestHooks().onStep) {
        hook(step, name, error);
    }
    return error;
}

} // namespace detail

namespace {

// Small enough that an abandoned copy stops within a fraction of a second.
constexpr off_t kKernelChunk = off_t{16} << 20;
// Smaller files are copied whole: asking for their holes costs more than it could save.
constexpr off_t kSmallFile = off_t{1} << 20;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// What the caller follows of a copy as it goes: whether to give it up, and what was written.
struct CopyWatch {
    const std::atomic<bool>* abandon = nullptr;
    const WrittenStretch& written;

    bool Abandoned() const { return abandon != nullptr && abandon->load(); }
    void Wrote(off_t offset, off_t length) const {
        if (written) {
            written(offset, length);
        }
    }
};

constexpr ContentCopyResult kCopied{};
constexpr ContentCopyResult kCancelled{ECANCELED, false};

ContentCopyResult ReadFailed(int error) {
    return {error, true};
}

ContentCopyResult WriteFailed(int error) {
    return {error, false};
}

void StretchCopied(int source) {
    if (const auto hook = detail::TestHooks().afterStretch) {
        hook(source);
    }
}

// Errors by which copy_file_range says it cannot copy between these two files at all, as
// opposed to a copy that went wrong (a full disk, an I/O error).
bool KernelCopyUnsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == ENOTSUP || error == EBADF || error == EPERM;
}

// Writes all `size` bytes of `data` at `offset` of the target.
int WriteAll(int target, const char* data, std::size_t size, off_t offset) {
    for (std::size_t written = 0; written < size;) {
        const ssize_t put =
            pwrite(target, data + written, size - written, offset + static_cast<off_t>(written));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (put == 0) {
            return EIO; // no progress and no error: retrying would never end
        }
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

// Copies bytes [offset, end) to the same offsets of the target with pread and pwrite; with
// `toEnd`, goes on past `end` until the source ends.
ContentCopyResult CopyRangeByReadWrite(int source, int target, off_t offset, off_t end, bool toEnd,
                                       const CopyWatch& watch) {
    // Most copies reach here with nothing left, after the kernel copied it all: the buffer is
    // only taken when there is something to read, and never cleared (a megabyte per copy).
    std::unique_ptr<char[]> buffer;
    while (toEnd || offset < end) {
        if (!buffer) {
            buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
        }
        if (watch.Abandoned()) {
            return kCancelled;
        }
        const auto wanted =
            toEnd ? kBufferSize
                  : static_cast<std::size_t>(std::min<off_t>(end - offset, kBufferSize));
        const ssize_t got = pread(source, buffer.get(), wanted, offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ReadFailed(errno);
        }
        if (got == 0) {
            return toEnd ? kCopied : ReadFailed(ENODATA);
        }
        if (const int error =
                WriteAll(target, buffer.get(), static_cast<std::size_t>(got), offset)) {
            return WriteFailed(error);
        }
        watch.Wrote(offset, got);
        offset += got;
    }
    return kCopied;
}

// Copies bytes [offset, end) with copy_file_range. Clears `kernelCopyWorks` and hands the rest
// of the range to reads and writes when the kernel cannot copy between these files. A kernel copy
// that fails does not say whether it was reading or writing: the reads and writes of the rest
// of the range tell.
ContentCopyResult CopyRange(int source, int target, off_t offset, off_t end, bool& kernelCopyWorks,
                            const CopyWatch& watch) {
    while (kernelCopyWorks && offset < end) {
        if (watch.Abandoned()) {
            return kCancelled;
        }
        off_t in = offset;
        off_t out = offset;
        const auto wanted = static_cast<std::size_t>(std::min(end - offset, kKernelChunk));
        const ssize_t copied = copy_file_range(source, &in, target, &out, wanted, 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && !KernelCopyUnsupported(errno)) {
            break;
        }
        // Some file systems give 0 for files whose size they do not know up front; reads and
        // writes tell a truly shorter source from those.
        if (copied <= 0) {
            kernelCopyWorks = false;
            break;
        }
        watch.Wrote(offset, copied);
        offset += copied;
    }
    return CopyRangeByReadWrite(source, target, offset, end, false, watch);
}

// Copies the data of a sparse or dense source of `size` bytes, stretch by stretch of data.
ContentCopyResult CopyDataStretches(int source, int target, off_t size, bool& kernelCopyWorks,
                                    const CopyWatch& watch) {
    off_t position = 0;
    while (position < size) {
        off_t dataStart = lseek(source, position, SEEK_DATA);
        if (dataStart < 0) {
            // ENXIO: no data from here to the end, either a trailing hole or a source that got
            // shorter; the caller tells the two apart by the source's size afterwards.
            if (errno == ENXIO) {
                break;
            }
            dataStart = position; // no hole information: copy all of it
        }
        if (dataStart >= size) {
            break;
        }
        off_t dataEnd = lseek(source, dataStart, SEEK_HOLE);
        if (dataEnd < 0 || dataEnd > size) {
            dataEnd = size;
        }
        if (const ContentCopyResult result =
                CopyRange(source, target, dataStart, dataEnd, kernelCopyWorks, watch);
            result.error != 0) {
            return result;
        }
        StretchCopied(source);
        position = dataEnd;
    }
    // A trailing hole has no data to copy; the size makes it part of the file.
    if (position < size && ftruncate(target, size) != 0) {
        return WriteFailed(errno);
    }
    return kCopied;
}

// Errors by which FICLONE says the two files cannot share blocks at all.
bool ReflinkUnsupported(int error) {
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL ||
           error == ENOSYS || error == EBADF || error == EPERM;
}

} // namespace

ContentCopyResult CopyFileContent(int source, int target, off_t size, ContentCopyWays& ways,
                                  const std::atomic<bool>* abandon, const WrittenStretch& written) {
    const CopyWatch watch{abandon, written};
    if (size == 0) {
        const ContentCopyResult result = CopyRangeByReadWrite(source, target, 0, 0, true, watch);
        StretchCopied(source);
        return result;
    }
    if (ways.reflink) {
        if (ioctl(target, FICLONE, source) == 0) {
            StretchCopied(source);
            return kCopied;
        }
        ways.reflink = !ReflinkUnsupported(errno);
    }
    if (size < kSmallFile) {
        const ContentCopyResult result = CopyRange(source, target, 0, size, ways.kernelCopy, watch);
        StretchCopied(source);
        return result;
    }
    return CopyDataStretches(source, target, size, ways.kernelCopy, watch);
}

int WriteContentOf(int target, std::span<const std::uint8_t> content,
                   const std::atomic<bool>* abandon) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (std::size_t offset = 0; offset < content.size(); offset += kPiece) {
        if (abandon != nullptr && abandon->load()) {
            return ECANCELED;
        }
        const std::size_t size = std::min(kPiece, content.size() - offset);
        if (const int error =
                WriteAll(target, reinterpret_cast<const char*>(content.data()) + offset, size,
                         static_cast<off_t>(offset))) {
            return error;
        }
    }
    return 0;
}

namespace {

// Reads `length` bytes of `file` from `offset` into `into`; false at an error or an early end.
bool ReadWhole(int file, off_t offset, std::span<std::uint8_t> into) {
    for (std::size_t done = 0; done < into.size();) {
        const ssize_t got =
            pread(file, into.data() + done, into.size() - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

constexpr std::size_t kComparedAtOnce = std::size_t{1} << 16;

// Compares `file` with what `expected` gives of each stretch, stretch after stretch.
template <typename Expected> bool Matches(int file, off_t size, Expected expected) {
    std::vector<std::uint8_t> read(kComparedAtOnce);
    for (off_t offset = 0; offset < size;) {
        const std::size_t length =
            static_cast<std::size_t>(std::min<off_t>(size - offset, kComparedAtOnce));
        const std::span<std::uint8_t> stretch(read.data(), length);
        const std::optional<std::span<const std::uint8_t>> wanted = expected(offset, length);
        if (!ReadWhole(file, offset, stretch) || !wanted ||
            !std::equal(stretch.begin(), stretch.end(), wanted->begin(), wanted->end())) {
            return false;
        }
        offset += static_cast<off_t>(length);
    }
    return true;
}

} // namespace

bool SameContent(int file, int other, off_t size) {
    std::vector<std::uint8_t> buffer(kComparedAtOnce);
    return Matches(
        file, size,
        [&](off_t offset, std::size_t length) -> std::optional<std::span<const std::uint8_t>> {
            const std::span<std::uint8_t> stretch(buffer.data(), length);
            return ReadWhole(other, offset, stretch) ? std::optional(stretch) : std::nullopt;
        });
}

bool HoldsContent(int file, off_t size, std::span<const std::uint8_t> content) {
    return static_cast<std::uint64_t>(size) == content.size() &&
           Matches(file, size, [&](off_t offset, std::size_t length) {
               return std::optional(content.subspan(static_cast<std::size_t>(offset), length));
           });
}

} // namespace tallowick
