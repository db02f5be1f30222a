// SPDX-License-Identifier: MIT
// The process around RunCli: what only a real process has (its terminals, its environment, the
// allocator's settings, an exit that leaves the lookup's memory to the system), kept out of
// what the tests call.
#include "cli/cli_app.h"

#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

// The columns of the terminal on standard output, else those COLUMNS says, else 0.
std::size_t TerminalWidth() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    const char* columns = std::getenv("COLUMNS");
    return columns != nullptr ? std::strtoul(columns, nullptr, 10) : 0;
}

// NO_COLOR set to anything but the empty string, or a terminal that says it has no colour.
bool EnvironmentAsksForNoColour() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* terminal = std::getenv("TERM");
    return (noColour != nullptr && *noColour != '\0') ||
           (terminal != nullptr && std::string_view(terminal) == "dumb");
}

// Memory the program frees is kept for its next allocations rather than handed back to the
// system: the large arrays of the listings, the index and the rows come and go in turn, and every
// page asked of the system anew costs a fault. The program ends soon after, and so does what it
// keeps.
void KeepFreedMemory() {
    constexpr int kLargest = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargest);
    mallopt(M_TRIM_THRESHOLD, 4 * kLargest);
}

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool outIsTerminal = isatty(STDOUT_FILENO) == 1;
    const tallowick::cli::Terminals terminals{.out = outIsTerminal,
                                              .err = isatty(STDERR_FILENO) == 1,
                                              .width = outIsTerminal ? TerminalWidth() : 0,
                                              .noColour = EnvironmentAsksForNoColour()};
    tallowick::cli::RunLeftovers leftovers;
    const int status =
        tallowick::cli::RunCli(arguments, std::cout, std::cerr, terminals, &leftovers);
    // Ends the process without destroying what this frame holds (std::exit flushes the
    // streams): the system takes the lookup's memory back whole, where destroying it would
    // free every name of both folders one by one.
    std::exit(status);
}
