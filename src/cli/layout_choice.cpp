// SPDX-License-Identifier: MIT
// The layout chosen from the options, a plan and the folders' names, and how the command line
// tells it; see layout_choice.h.
#include "cli/layout_choice.h"

#include "cli/help_words.h"
#include "layouts/systems.h"
#include "layouts/told_job.h"
#include "output/text_encoders.h"
#include "rows/name_parts.h"

#include <vector>

namespace tallowick::cli {

namespace {

// The folder's own name, however many '/' end its path.
std::string_view FolderNameOf(std::string_view path) {
    // Stripping the trailing slashes makes the last part the folder's own name, so "roms/Master
    // System//" becomes "roms/Master System". The size check keeps a path of only "/" from being
    // emptied.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return FileNameOf(path);
}

std::string FromFolder(const FolderClue& clue) {
    const std::string name = "'" + TerminalText(clue.name) + "'";
    switch (clue.folder) {
    case JobFolder::Rom:
        return "from the ROM folder " + name;
    case JobFolder::Source:
        return "from the source folder " + name;
    case JobFolder::SourceParent:
        return "from the folder " + name + " around the source folder";
    }
    // Reached only with a JobFolder value outside the three cases above.
    return {};
}

// Why the choice cannot be used: what it lacks, which folders' names did not tell it, and
// which options set it.
std::string MissingMessage(const LayoutChoice& choice, std::string_view romFolder,
                           std::string_view sourceFolder) {
    const std::vector<std::string_view> missing = MissingForLayout(choice);
    std::string what;
    std::string options;
    // Joins what the layout lacks with " and ", matching the " are" / " is" chosen below.
    for (std::size_t i = 0; i < missing.size(); ++i) {
        what += (i == 0 ? "" : " and ") + std::string(missing[i]);
    }
    // The options named are exactly the parts still unset: --system, --media, or both joined by "
    // and ".
    if (choice.system == nullptr) {
        options = "--system";
    }
    if (!choice.media) {
        options += options.empty() ? "--media" : " and --media";
    }
    const auto quoted = [](std::string_view path) {
        return "'" + MessageText(FolderNameOf(path)) + "'";
    };
    // Without a ROM folder, only the source folder's name is quoted, and "name" is singular.
    const std::string folders = romFolder.empty() ? "the folder name " + quoted(sourceFolder)
                                                  : "the folder names " + quoted(romFolder) +
                                                        " and " + quoted(sourceFolder);
    return "cannot lay out the copies for " + std::string(LayoutName(choice.layout)) + ": " + what +
           (missing.size() > 1 ? " are" : " is") + " not known from " + folders + "; set " +
           options + " (see --layouts)";
}

} // namespace

bool AsksForLayout(const CliOptions& options) {
    // A maximum width counts on its own, so scaling pictures takes the layout path even when the
    // layout is plain.
    return options.layout.value_or(Layout::Plain) != Layout::Plain || options.maxWidth > 0;
}

std::variant<ChosenLayout, std::string> ChooseLayout(const CliOptions& options,
                                                     std::string_view romFolder,
                                                     std::string_view sourceFolder,
                                                     const std::optional<PlanLayout>& plan) {
    ChosenLayout chosen;
    LayoutChoice& choice = chosen.choice;
    choice.maxWidth = options.maxWidth;
    // --layout wins over the plan; with neither, the layout is plain.
    choice.layout = options.layout.value_or(plan ? plan->layout : Layout::Plain);
    // A plain layout leaves the system and media unset and ignores the folders. Only maxWidth
    // carries over. --system or --media given with it is refused, because they would have nowhere
    // to apply.
    if (choice.layout == Layout::Plain) {
        if (options.system != nullptr || options.media) {
            return std::string("--system and --media say where a layout puts the copies, and the "
                               "plan names none: choose one with --layout (see --layouts)");
        }
        return chosen;
    }
    // The folders' names are read even when options or the plan set both parts; their result is
    // used only as the last fallback below.
    const ToldJob told = TellJob(BuiltInSystems(), romFolder, sourceFolder);
    // Each part is taken from --system/--media, else from the plan, else from the folders' names,
    // and the source is recorded in words for ToldLine.
    if (options.system != nullptr) {
        choice.system = options.system;
        chosen.systemFrom = "set by --system";
    } else if (plan && plan->system != nullptr) {
        choice.system = plan->system;
        chosen.systemFrom = "from the plan";
    } else if (told.system != nullptr) {
        choice.system = told.system;
        // Relies on TellJob giving a clue whenever it gives a system; the same holds for the media
        // type below.
        chosen.systemFrom = FromFolder(*told.systemClue);
    }
    if (options.media) {
        choice.media = options.media;
        chosen.mediaFrom = "set by --media";
    } else if (plan && plan->media) {
        choice.media = plan->media;
        chosen.mediaFrom = "from the plan";
    } else if (told.media) {
        choice.media = told.media;
        chosen.mediaFrom = FromFolder(*told.mediaClue);
    }
    // If a part the layout needs is still unknown, the caller gets the message instead of the
    // choice.
    if (!MissingForLayout(choice).empty()) {
        return MissingMessage(choice, romFolder, sourceFolder);
    }
    return chosen;
}

std::string ToldLine(const ChosenLayout& chosen) {
    const LayoutChoice& choice = chosen.choice;
    std::string line = "layout " + std::string(LayoutName(choice.layout));
    // A plain layout has neither part, so its line is just "layout plain", plus the width if one
    // was set.
    if (choice.system != nullptr && choice.media) {
        line += ": system " + choice.system->id + " (" + chosen.systemFrom + "), media " +
                std::string(MediaTypeName(*choice.media)) + " (" + chosen.mediaFrom + ")";
    }
    if (choice.maxWidth > 0) {
        // A maxWidth of 640, for example, adds ", pictures at most 640 pixels wide".
        line += ", pictures at most " + std::to_string(choice.maxWidth) + " pixels wide";
    }
    return line;
}

std::string LayoutsText() {
    std::string text = "Layouts (--layout NAME), and where each puts a screenshot of a Master "
                       "System game:\n";
    for (const Layout layout : AllLayouts()) {
        text += "  " + std::string(LayoutName(layout)) + '\n';
        // Each description is wrapped at indent 6, under its layout's name, which is indented by
        // 2.
        text += Wrapped(LayoutDescription(layout), 6);
    }
    std::string media;
    for (const MediaType type : AllMediaTypes()) {
        // The names are joined by single spaces, the separator Wrapped splits on.
        media += (media.empty() ? "" : " ") + std::string(MediaTypeName(type));
    }
    text += "\nMedia types (--media NAME):\n" + Wrapped(media, 2);
    std::string systems;
    for (const System& system : BuiltInSystems().Systems()) {
        systems += (systems.empty() ? "" : " ") + system.id;
    }
    // The heading is wrapped from column 0, and the space-separated system ids below it at indent
    // 2.
    text += '\n' +
            Wrapped("Systems (--system NAME, or any other name the table gives them, such as "
                    "\"Sega - Master System - Mark III\" or SMS):",
                    0) +
            Wrapped(systems, 2);
    return text;
}

} // namespace tallowick::cli
