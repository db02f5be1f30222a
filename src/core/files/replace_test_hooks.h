// SPDX-License-Identifier: MIT
// Seams in the checked replace that tests use to save a file as another program would, at a
// known step of its replacement, without timing races. In a header of its own, which no public
// header of the replace includes.
#pragma once

#include <string_view>

namespace tallowick::detail {

/// Outside tests they keep their defaults.
struct ReplaceTestHooks {
    /// Called with the name once the new text is written and synced, just before the file is
    /// looked at for the last time and the two are exchanged.
    void (*beforeExchange)(std::string_view name) = nullptr;
    /// Called with the name just after the exchange, before what it took out is looked at.
    void (*afterExchange)(std::string_view name) = nullptr;
};

/// The hooks of this process.
ReplaceTestHooks& ReplaceHooks();

} // namespace tallowick::detail
