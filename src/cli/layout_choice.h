// SPDX-License-Identifier: MIT
// The layout a job's copies are laid out by, as the command line chooses it: from the options,
// else from a plan, else from the folders' names; what it says of where each part came from;
// and the text of --layouts. Shared by a lookup, its listing and --apply.
#pragma once

#include "cli/cli_options.h"
#include "layouts/laid_out_rows.h"
#include "plan/plan_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tallowick::cli {

/// A job's layout, and where its system and media type came from, for a person to read.
struct ChosenLayout {
    LayoutChoice choice;
    std::string systemFrom; ///< "set by --system", "from the ROM folder 'Master System'", ...
    std::string mediaFrom;  ///< the same for the media type
};

/// Whether the options ask for anything but the plain copies: a layout other than plain, or
/// pictures scaled down.
bool AsksForLayout(const CliOptions& options);

/// The layout of a job whose folders are `romFolder` (empty where it is not known) and
/// `sourceFolder`: each part as the options set it, else as `plan` says (--apply), else (the
/// system and the media type) as the folders' names tell it. Or why it cannot be used: what
/// the layout needs and is not known, and which option sets it.
std::variant<ChosenLayout, std::string> ChooseLayout(const CliOptions& options,
                                                     std::string_view romFolder,
                                                     std::string_view sourceFolder,
                                                     const std::optional<PlanLayout>& plan = {});

/// The line that tells a person the layout, the system and the media type, and where each was
/// told from: "layout retroarch: system mastersystem (from the ROM folder 'Master System'),
/// media screenshot (from the source folder 'Named_Snaps')".
std::string ToldLine(const ChosenLayout& chosen);

/// The text of --layouts: every layout with where it puts a copy, the media types and the
/// systems by their short names.
std::string LayoutsText();

} // namespace tallowick::cli
