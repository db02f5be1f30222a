// SPDX-License-Identifier: MIT
#pragma once

#include "copy/copy_run.h"
#include "copy/copy_test_hooks.h"
#include "copy_folders.h"
#include "runs/undo_test_hooks.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tallowick::testing_support {

// A source folder, a destination and a home of their own: the trash and the journals of a
// test are in the test's temporary folder, on the destination's file system.
class JournaledCopyTest : public CopyFolders {
protected:
    void SetUp() override {
        CopyFolders::SetUp();
        m_root.AddFolder("home");
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "home/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (m_root / "home/state").c_str(), 1);
    }
    void TearDown() override {
        detail::TestHooks() = {};
        detail::UndoHooks() = {};
    }

    std::string Trash(std::string_view part) const {
        return m_root / ("home/data/Trash/" + std::string(part));
    }

    // Copies the rows into the destination as one journaled run; gives the journal's path.
    std::string Run(const std::vector<CopyRow>& rows, CopySummary* summary = nullptr,
                    std::string dest = {}) {
        const CopyRunResult run = RunCopy({.rows = rows,
                                           .sourceFolder = m_root / "src",
                                           .destFolder = dest.empty() ? Dest() : dest,
                                           .romFolders = {},
                                           .options = {}});
        if (run.journalProblem) {
            ADD_FAILURE() << *run.journalProblem;
            return {};
        }
        if (summary != nullptr) {
            *summary = run.summary;
        }
        return run.journal ? run.journal->Path() : std::string();
    }
};

// Sources "new-N.png" for targets "game-N.png" of which the first `existing` are there
// already, each with content of its own.
class NumberedRows {
public:
    NumberedRows(const TempDir& root, std::size_t count, std::size_t existing) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            m_sources.push_back("new-" + n + ".png");
            m_targets.push_back("game-" + n + ".png");
            root.AddFile("src/" + m_sources.back(), "new content " + n);
            if (i < existing) {
                root.AddFile("dest/" + m_targets.back(), "old content " + n);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            m_rows.push_back({m_sources[i], m_targets[i]});
        }
    }
    const std::vector<CopyRow>& Rows() const { return m_rows; }

private:
    std::vector<std::string> m_sources;
    std::vector<std::string> m_targets;
    std::vector<CopyRow> m_rows;
};

} // namespace tallowick::testing_support
