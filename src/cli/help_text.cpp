// SPDX-License-Identifier: MIT
// The text of --help: what the program does, its options from the table, and what it says of
// names, the undo, signals and exit statuses; see cli_options.h.
#include "cli/cli_options.h"
#include "cli/help_words.h"
#include "cli/option_table.h"

#include <algorithm>
#include <string>

namespace tallowick::cli {

namespace {

// The lines of --help's list of options, from the table.
std::string OptionsHelp() {
    // The column where every option's help text starts. The names part is padded with spaces up to
    // it; for example, "  --dry-run" (11 characters, assuming no short name and no value name)
    // gets 10 spaces. A names part that is already this wide or wider is followed by two spaces
    // instead, so its first help line starts further right. Later lines of that option's help
    // still start at this column.
    constexpr std::size_t kHelpColumn = 21;
    std::string text;
    // Options come out in the table's order, so reordering the table reorders the --help list.
    for (const OptionSpec& option : OptionTable()) {
        // An option whose help is empty gets no line in --help.
        if (option.help.empty()) {
            continue;
        }
        // The two spaces indent the option list under the "Options:" heading of the help text.
        std::string names = "  ";
        // The short spelling, where there is one, comes first and is followed by ", " before the
        // long name.
        if (!option.shortName.empty()) {
            names += std::string(option.shortName) + ", ";
        }
        names += std::string(option.name);
        // The value's name follows after one space, as in "--copy DEST_DIR".
        if (!option.valueName.empty()) {
            names += ' ' + std::string(option.valueName);
        }
        // Pads to kHelpColumn, or grows by two spaces when the names part is already that long.
        // For example, a 19-character names part becomes max(21, 21) = 21 wide, which keeps at
        // least two spaces before the help. A 25-character one becomes 27 wide, so its help starts
        // at column 27 on the first line and at column 21 on the lines after it.
        names.resize(std::max(kHelpColumn, names.size() + 2), ' ');
        std::string_view help = option.help;
        text += names;
        // Each '\n'-separated piece of the help becomes one output line. The first piece goes
        // straight after the padded names, and every later piece is indented by kHelpColumn spaces
        // so it lines up under the first.
        for (bool first = true; !help.empty(); first = false) {
            // When no '\n' remains, find gives npos, and min turns that into the whole rest of the
            // help, so the last piece is taken as it stands.
            const std::size_t end = std::min(help.find('\n'), help.size());
            if (!first) {
                text += std::string(kHelpColumn, ' ');
            }
            // Every piece ends with '\n' whether or not the help did. Two '\n' in a row give an
            // indented empty line, so a help text can hold a blank line.
            text += std::string(help.substr(0, end)) + '\n';
            // The clamp matters for the last piece: there end equals size, and removing end + 1
            // characters would go past the view's end. A help text ending in '\n' is emptied here,
            // so it adds no trailing blank line.
            help.remove_prefix(std::min(end + 1, help.size()));
        }
    }
    return text;
}

} // namespace

// The sentence on gamelists names the layouts that keep one, from the table, so it is wrapped
// where the rest is laid out by hand.
std::string HelpText() {
    // The text is built from raw literals, OptionsHelp and one Wrapped paragraph, joined in order.
    // OptionsHelp ends in '\n', so the next literal's leading newline gives the blank line before
    // "Layouts". The literal before the Wrapped call ends with "counted in the" and a newline, so
    // the wrapped sentence starts a line of its own at column 0. Wrapped's closing '\n' puts "a
    // listing adds" on a fresh line. The sentence must therefore begin and end mid-sentence, with
    // a lowercase "summary;" and a trailing "Without --copy,".
    return std::string(R"(Usage: tallowick-cli [OPTIONS] SOURCE_DIR ROM_DIR
       tallowick-cli [--ignore-brackets | --match title] [--min-score S]
                     [--dry-run] [--skip-existing] SOURCE_DIR ROM_DIR
                     --copy DEST_DIR
       tallowick-cli --apply PLAN [--plan-format F] [--rom-dir DIR] [--dry-run]
                     [--skip-existing] SOURCE_DIR --copy DEST_DIR
       tallowick-cli --layout NAME [--system NAME] [--media NAME]
                     [--max-width N] SOURCE_DIR ROM_DIR [--copy DEST_DIR]
       tallowick-cli --collection [--layout NAME] [--coverage] [--missing FILE]
                     ROM_ROOT ART_ROOT... [--copy DEST_DIR]
       tallowick-cli --collection --write-pairing FILE ROM_ROOT ART_ROOT...
       tallowick-cli --collection --pairing FILE [--copy DEST_DIR]
       tallowick-cli --layouts
       tallowick-cli --undo [RUN]
       tallowick-cli --runs

Proposes new names for the files of SOURCE_DIR (screenshots, box art, videos)
after the files of ROM_DIR. For every file directly inside ROM_DIR it finds the
file of SOURCE_DIR whose name is most similar and proposes the ROM's base name
with that file's extension. Without --copy nothing is written; the proposals
are printed, one row per ROM file, in the order of ROM_DIR sorted by name.

With --copy, every matched file of SOURCE_DIR is copied into DEST_DIR under its
new name, in that order; files of SOURCE_DIR and ROM_DIR are only read. Each
copy replaces an existing file of that name whole, or leaves it as it was when
the copy fails; the file it replaces goes to the trash (see Undo below). A copy
cut short by a kill, SIGKILL included, leaves nothing behind: a hidden
.tallowick-*.tmp file it has for a moment, or a .trashinfo whose file is not in
the trash yet, is removed by a helper process; only a power cut may leave one.
A copy is refused when its target is one of the files of SOURCE_DIR or ROM_DIR
(so DEST_DIR may be either folder; a source that has its new name there already,
or a target that holds the copy's bytes already, is left as it is and counted
as already in place), when the new name is not a plain file name,
and a copy fails when its source changes while it is copied. Failed copies are
reported on stderr as they happen and the others go on, unless DEST_DIR takes
no more files (full, read-only, removed, or a file over the size limit), no
more files can be opened, or the run's journal cannot be written: then the copy
stops there. Two ROM files that give the same new name are reported too (the
later copy replaces the earlier). At the end a summary goes to stdout: copied,
replaced (existing), skipped, already in place, failed, not done (given up by a
second Ctrl-C), not tried. Progress (files, bytes, rate, time left) is shown on
stderr when it is a terminal and the copy takes more than 2 seconds; --progress
and --no-progress decide otherwise.

Columns: ROM Name, Closest Match, New Name, Score. The score is the similarity
of the two base names (0 to 2; 2 for an identical base name); a match needs at
least 1.25 (or --min-score). A ROM file without a match has empty Closest
Match, New Name and Score. Wrong matches mostly score low: below 1.5 to 1.7,
look at the match, or raise --min-score. With --match title a fifth column,
Match, says how the row matched: exact, title (the score then only says how
alike the whole names are) or fuzzy (look at these).

Options:
)") + OptionsHelp() +
           R"(
Layouts: --layout lays the copies out for a front end, each in the folders it
reads for the system and the media type, under the name it looks for, in a
format it shows; for example, with --layout retroarch a JPEG screenshot of
Rockman & Forte (Japan).sms becomes
DEST_DIR/Sega - Master System - Mark III/Named_Snaps/Rockman _ Forte (Japan).png
(--layouts shows every layout's). The system and the media type come from
--system and --media, else from the plan (--apply), else from the folders'
names (ROM_DIR "Master System", SOURCE_DIR "Named_Snaps"); when one is not
known, nothing is copied and the message says which option to set. A line
before the copies says what was chosen and why; a dry run prints each picture
to convert as "convert source → target". Every picture the front end gets is
read first, in a dry run too, as far as to know that it decodes: one that
would not (cut short, no picture, a bomb, a PNG named .jpg) fails its row with
why; one of another format named .png is converted. A source the layout has no
place for (a video among screenshots) is skipped, reported on stderr and
counted in the
)" +
           Wrapped("summary; " + GamelistLayoutsThat("also updates", "also update") +
                       " the system's gamelist.xml, DEST_DIR being the ROMs root that holds "
                       "it. With a layout, a front end's own files in ROM_DIR (gamelist.xml, "
                       "images/ ...) are no ROMs. The gamelist is edited in place: only the "
                       "elements the run sets change, a media element the user set is kept "
                       "and said (--replace-gamelist-media replaces it), a game whose name XML "
                       "cannot carry gets no entry, and one the front end saves meanwhile is "
                       "edited again, never written over; --undo takes the run's entries back "
                       "out of the gamelist as it is then, in any order. One that cannot be "
                       "read (not well-formed, over 64 MiB, 256 deep or 2,000,000 elements) is "
                       "left as it was; the exit status is then 1. Without --copy,",
                   0) +
           R"(a listing adds each row's Target, relative to DEST_DIR, after its New Name, and
the fields layout, system and media (in tsv after a header line), which --apply
reads back to lay the rows out again from their New Names.

Collections: --collection pairs each system's ROM folder (a subfolder of
ROM_ROOT named after the system) with each of its art folders below the
ART_ROOTs, a pair per system and media type, prints the pairing with every
folder that pairs with nothing and why, looks every pair up as a single job
would, and lists all rows, each with its Target, layout, system and media;
--copy copies them in one run, which one --undo takes back. For example:
  tallowick-cli --collection roms thumbnails downloaded_media --copy art
puts the copies in art/SYSTEM/TYPE/ (--layout lays them out for a front end).
--write-pairing and --pairing let a person correct the pairing first.

Options may come before, between or after the folders, and "--" ends them. A
long option may be shortened to any start that no other option shares
(--cand 3); given twice, an option counts as given last.

Names are shown at a terminal with control characters written as \xNN (and
\t \n \r \\), so that no file name can send the terminal escape sequences;
redirected to a file, tsv and csv keep every byte. Files that cannot be read
(a folder that may be listed but not searched) are reported on stderr.

Undo: every --copy and --apply run keeps a journal in
$XDG_STATE_HOME/tallowick/runs (else ~/.local/state/tallowick/runs), written
before any copy gets its name, so that it names every copy even after a crash.
A file that a copy replaces is never destroyed: it goes to the trash of its
file system ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash, on the home
folder's file system; else .Trash-UID at the top of the file system), where a
file manager can restore it too; where no trash can be made it stays in the
hidden folder DEST_DIR/.tallowick-replaced/RUN, and the summary says so.
--undo removes the copies a run made and puts the replaced files back; it can
be cut short and run again. The last 50 runs can be undone; older journals are
pruned.

Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) during --copy stops after the file in
hand and prints the summary so far; a second one gives up the files in hand at
once, counted as not done.

Exit status: 0 on success; 1 when the output cannot be written, some copies
failed (or, with --dry-run, would fail), some files of the folders could not
be read, an error stopped the run, or --undo left something as it was; 2 for a usage error or a folder that
cannot be read or written; 128 + the signal's number when --copy was stopped
by a signal (130 for Ctrl-C).
)";
}

} // namespace tallowick::cli
