// SPDX-License-Identifier: MIT
// The journal reader over arbitrary bytes, alone and after a header that reads, so that most
// inputs reach the records: any text must be read without a crash, and nothing it gives may lead
// an undo out of the destination (a copy's or a folder's path) or out of a folder (a kept file's
// name). Records written with the input's names (separated by NUL bytes) must read back byte for
// byte where the name is a path below the destination, and be named as damaged where not.
#include "files/folders_below.h"
#include "fuzz_check.h"
#include "rows/name_parts.h"
#include "rows/plain_name.h"
#include "runs/journal_lines.h"

#include <string>
#include <vector>

using tallowick::fuzz::AsText;
using tallowick::fuzz::Require;

namespace {

using tallowick::CopyRecord;
using tallowick::RunJournalContents;
using tallowick::TargetReplaced;

const std::string kHeader = "{\"dest\":\"/d\",\"dest_device\":1,\"dest_inode\":2,\"roms\":[],"
                            "\"run\":\"20240101-000000-000001\",\"source\":\"/s\",\"time\":1}\n";

bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

bool IsBelow(std::string_view path) {
    return tallowick::IsPathBelow(path) && !HoldsNul(path);
}

bool IsAbsoluteFile(std::string_view path) {
    return path.starts_with('/') && !HoldsNul(path) &&
           !tallowick::PlainFileNameError(tallowick::FileNameOf(path));
}

void CheckAccepted(const RunJournalContents& run) {
    Require(!tallowick::PlainFileNameError(run.header.id), "the run's id is a plain file name");
    Require(run.header.destFolder.starts_with('/') && !HoldsNul(run.header.destFolder),
            "the destination is an absolute path");
    for (const CopyRecord& record : run.copies) {
        Require(IsBelow(record.target), "every copy's path is below the destination");
        Require(record.line >= 2, "every record has the line it was read from");
        if (record.replaced == TargetReplaced::OldFile) {
            Require(IsAbsoluteFile(record.keptAt), "every kept file is an absolute file path");
            Require(record.keptInfo.empty() ||
                        (record.keptInfo.starts_with('/') && !HoldsNul(record.keptInfo)),
                    "every .trashinfo is an absolute path");
        }
    }
    for (const std::string& folder : run.madeFolders) {
        Require(IsBelow(folder), "every folder made is below the destination");
    }
    for (const tallowick::NamedCopy& restored : run.restored) {
        Require(IsBelow(restored.target), "every file put back is below the destination");
    }
    for (const tallowick::DamagedLine& damaged : run.damaged) {
        Require(damaged.line >= 2 && !damaged.why.empty(), "every damaged line is named, and why");
    }
}

std::vector<std::string> NamesOf(std::string_view text) {
    std::vector<std::string> names;
    for (;;) {
        const std::size_t nul = text.find('\0');
        names.emplace_back(text.substr(0, nul));
        if (nul == std::string_view::npos) {
            return names;
        }
        text.remove_prefix(nul + 1);
    }
}

void CheckRoundTrip(const std::vector<std::string>& names) {
    std::vector<CopyRecord> records;
    for (const std::string& name : names) {
        CopyRecord record;
        record.target = name;
        record.source = name;
        record.replaced = TargetReplaced::OldFile;
        record.keptAt = "/trash/files/kept";
        records.push_back(record);
    }
    const auto run = tallowick::ParseRunJournal(kHeader + tallowick::JournalRecordLines(records));
    Require(run.has_value(), "a journal the program wrote has a header");
    std::size_t read = 0;
    for (const std::string& name : names) {
        if (tallowick::IsPathBelow(name)) {
            Require(read < run->copies.size() && run->copies[read].target == name &&
                        run->copies[read].source == name,
                    "a record written reads back with the names written");
            ++read;
        }
    }
    Require(read == run->copies.size(), "no record is read back that was not written");
    Require(run->damaged.size() == names.size() - read,
            "every record whose copy is not below the destination is named as damaged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    if (const auto run = tallowick::ParseRunJournal(text)) {
        CheckAccepted(*run);
    }
    const auto afterHeader = tallowick::ParseRunJournal(kHeader + std::string(text));
    Require(afterHeader.has_value(), "a journal with a header that reads has a header");
    CheckAccepted(*afterHeader);
    CheckRoundTrip(NamesOf(text));
    return 0;
}
