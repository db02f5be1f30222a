// SPDX-License-Identifier: MIT
// Reading the whole text of a file or a stream that may be anything: what is no regular file is
// refused at once, what is too large before it is read, a stream without end once it has gone
// past its bounds. Each read that could wait forever runs in a child process with a time bound.
#include "files/file_descriptor.h"
#include "files/file_text.h"
#include "temp_dir.h"
#include "time_bound.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowick {
namespace {

using testing_support::TempDir;
using testing_support::WithinSeconds;

// What a read gave, as one line: the text (its size when it is long), or why it was not read.
std::string Outcome(const std::variant<std::string, UnreadText>& read) {
    if (const auto* text = std::get_if<std::string>(&read)) {
        return text->size() > 64 ? std::to_string(text->size()) + " bytes" : "text: " + *text;
    }
    return UnreadTextReason(std::get<UnreadText>(read), "a plan");
}

struct FileCase {
    const char* label;
    void (*make)(const TempDir& root, const std::string& path);
    const char* outcome;
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.label;
}

class ReadRegularFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(ReadRegularFileTest, ReadsOnlyARegularFileOfBoundedSize) {
    const TempDir root;
    const std::string path = root / "plan.tsv";
    GetParam().make(root, path);

    const auto outcome =
        WithinSeconds(5, [&] { return Outcome(ReadRegularFile(path, kMebibyte)); });

    ASSERT_TRUE(outcome) << "the read did not end";
    EXPECT_EQ(*outcome, GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadRegularFileTest,
    testing::Values(
        FileCase{"regular_file",
                 [](const TempDir& root, const std::string&) { root.AddFile("plan.tsv", "a\tb"); },
                 "text: a\tb"},
        FileCase{"link_to_a_regular_file",
                 [](const TempDir& root, const std::string&) {
                     root.AddFile("real.tsv", "linked");
                     root.AddLink("plan.tsv", "real.tsv");
                 },
                 "text: linked"},
        // Sparse: its size is looked at, not its content.
        FileCase{"as_large_as_allowed",
                 [](const TempDir& root, const std::string& path) {
                     root.AddFile("plan.tsv");
                     ASSERT_EQ(truncate(path.c_str(), kMebibyte), 0);
                 },
                 "1048576 bytes"},
        FileCase{"larger_than_allowed",
                 [](const TempDir& root, const std::string& path) {
                     root.AddFile("plan.tsv");
                     ASSERT_EQ(truncate(path.c_str(), 2 * kMebibyte + 1), 0);
                 },
                 "is larger than 1 MiB (3 MiB); it cannot be a plan"},
        // Nobody writes to it: an open that waits for a writer would wait forever.
        FileCase{"named_pipe",
                 [](const TempDir&, const std::string& path) {
                     ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                 },
                 "is not a regular file"},
        FileCase{
            "link_to_a_device_without_end",
            [](const TempDir& root, const std::string&) { root.AddLink("plan.tsv", "/dev/zero"); },
            "is not a regular file"},
        FileCase{"folder",
                 [](const TempDir& root, const std::string&) { root.AddFolder("plan.tsv"); },
                 "is not a regular file"},
        FileCase{"socket",
                 [](const TempDir&, const std::string& path) {
                     const FileDescriptor socketFd(socket(AF_UNIX, SOCK_STREAM, 0));
                     sockaddr_un address{};
                     address.sun_family = AF_UNIX;
                     path.copy(address.sun_path, sizeof address.sun_path - 1);
                     ASSERT_EQ(bind(socketFd.Get(), reinterpret_cast<sockaddr*>(&address),
                                    sizeof address),
                               0);
                 },
                 "is not a regular file"},
        FileCase{"missing", [](const TempDir&, const std::string&) {},
                 "cannot be read: No such file or directory"}),
    [](const auto& param) { return std::string(param.param.label); });

// Reads, with small bounds, a pipe that `text` is written into, or the device without end.
std::optional<std::string> ReadStreamOf(std::optional<std::string> text) {
    return WithinSeconds(5, [&] {
        FileDescriptor input(open("/dev/zero", O_RDONLY | O_CLOEXEC));
        if (text) {
            int ends[2];
            if (pipe(ends) != 0) {
                return std::string("no pipe");
            }
            input = FileDescriptor(ends[0]);
            // The rest, once the reader has given up, goes nowhere.
            signal(SIGPIPE, SIG_IGN);
            // From a thread of its own: the pipe takes only a little at a time.
            std::thread([&, fd = ends[1]] {
                for (std::string_view rest = *text; !rest.empty();) {
                    const ssize_t written = write(fd, rest.data(), rest.size());
                    if (written <= 0) {
                        break;
                    }
                    rest.remove_prefix(static_cast<std::size_t>(written));
                }
                close(fd);
            }).detach();
        }
        return Outcome(ReadStream(input.Get(), 3 * kMebibyte, kMebibyte));
    });
}

TEST(ReadStreamTest, ReadsAStreamWithinItsBounds) {
    const std::string line(kMebibyte, 'x');

    const auto outcome = ReadStreamOf("a\tb\tc\n" + line + "\n" + line);

    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::to_string(2 * kMebibyte + 7) + " bytes");
}

TEST(ReadStreamTest, RefusesAStreamAsSoonAsItGoesPastItsBounds) {
    const std::string line(kMebibyte - 1, 'x');

    const TempDir root;
    const std::string file = root.AddFile("large.tsv");
    ASSERT_EQ(truncate(file.c_str(), 3 * kMebibyte + 1), 0);
    const FileDescriptor largeFile(open(file.c_str(), O_RDONLY | O_CLOEXEC));

    const auto tooLongLine = ReadStreamOf("short\n" + line + "xy\n");
    const auto tooMuch = ReadStreamOf(line + '\n' + line + '\n' + line + '\n' + line + '\n');
    const auto withoutEnd = ReadStreamOf(std::nullopt);

    ASSERT_TRUE(tooLongLine && tooMuch && withoutEnd) << "a read did not end";
    EXPECT_EQ(*tooLongLine, "has a line longer than 1 MiB (line 2); it cannot be a plan");
    EXPECT_EQ(*tooMuch, "is larger than 3 MiB; it cannot be a plan");
    EXPECT_EQ(*withoutEnd, "has a line longer than 1 MiB (line 1); it cannot be a plan");
    // Sparse, and without a line end: refused by its size, unread.
    EXPECT_EQ(Outcome(ReadStream(largeFile.Get(), 3 * kMebibyte, kMebibyte)),
              "is larger than 3 MiB (4 MiB); it cannot be a plan");
}

} // namespace
} // namespace tallowick
