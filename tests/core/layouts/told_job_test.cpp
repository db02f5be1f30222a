// SPDX-License-Identifier: MIT
// A job's system and media type told from the names collections and art packs give folders.
#include "layouts/systems.h"
#include "layouts/told_job.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

// One job: the ROM folder and the source folder as typed, with the system id and media type they
// should tell.
struct JobCase {
    const char* rom;
    const char* source;
    const char* system; ///< id; empty when none is told
    std::optional<MediaType> media;
};

TEST(TellJob, TellsTheSystemAndTheMediaTypeFromTheFoldersNames) {
    // A trailing '/' is ignored. The system may come from the ROM folder's name, from a system
    // folder in the art pack's path, or from the source's own name under a media folder;
    // "/pictures" tells neither.
    const JobCase cases[] = {
        {"/roms/mastersystem", "/packs/Sega - Master System - Mark III/Named_Snaps/",
         "mastersystem", MediaType::Screenshot},
        {"/games/Master System/", "/art/snaps", "mastersystem", MediaType::Screenshot},
        // The ROM folder tells nothing: the art pack's system folder does.
        {"/roms", "/thumbnails/Sega - Mega Drive - Genesis/Named_Boxarts", "megadrive",
         MediaType::BoxFront},
        {"/roms", "/downloaded_media/snes/screenshots", "snes", MediaType::Screenshot},
        // "<media>/<system>": the source folder's own name tells the system.
        {"/roms", "/art/box2dfront/Genesis", "megadrive", MediaType::BoxFront},
        {"/roms/SMS", "/mess/wheel", "mastersystem", MediaType::Logo},
        {"/roms", "/pictures", "", std::nullopt},
    };
    const SystemTable& systems = BuiltInSystems();
    for (const JobCase& c : cases) {
        const ToldJob told = TellJob(systems, c.rom, c.source);
        EXPECT_EQ(told.system != nullptr ? told.system->id : "", c.system)
            << c.rom << " " << c.source;
        EXPECT_EQ(told.media, c.media) << c.rom << " " << c.source;
        // A clue is recorded exactly when something was told, so these checks hold for the
        // "/pictures" case as well.
        EXPECT_EQ(told.systemClue.has_value(), told.system != nullptr);
        EXPECT_EQ(told.mediaClue.has_value(), told.media.has_value());
    }
}

TEST(TellJob, SaysWhichFolderToldWhat) {
    const SystemTable& systems = BuiltInSystems();
    // The ROM folder gives the system and the source's own name gives the media type. Each clue
    // records which folder it came from and the name as it was read.
    const ToldJob fromRoms = TellJob(systems, "/games/Master System/", "/art/Named_Snaps");
    ASSERT_TRUE(fromRoms.systemClue && fromRoms.mediaClue);
    EXPECT_EQ(fromRoms.systemClue->folder, JobFolder::Rom);
    EXPECT_EQ(fromRoms.systemClue->name, "Master System");
    EXPECT_EQ(fromRoms.mediaClue->folder, JobFolder::Source);
    EXPECT_EQ(fromRoms.mediaClue->name, "Named_Snaps");

    // Once the trailing '/' is dropped, the source's last name "SMS" tells the system and its
    // parent "Named_Snaps" tells the media type.
    const ToldJob fromPack = TellJob(systems, "/roms", "/art/Named_Snaps/SMS/");
    ASSERT_TRUE(fromPack.systemClue && fromPack.mediaClue);
    EXPECT_EQ(fromPack.systemClue->folder, JobFolder::Source);
    EXPECT_EQ(fromPack.systemClue->name, "SMS");
    EXPECT_EQ(fromPack.mediaClue->folder, JobFolder::SourceParent);
    EXPECT_EQ(fromPack.mediaClue->name, "Named_Snaps");
}

} // namespace
} // namespace tallowick
