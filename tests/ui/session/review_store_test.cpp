// SPDX-License-Identifier: MIT
// The review kept on disk: its records read back as written, what a kill leaves of the last
// record passed over, and a review's file offered only once no living window holds it.
#include "ui/session/review_file.h"
#include "ui/session/review_record.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>
#include <QTest>

using review_record::Review;

namespace {

/// A row of every kind of field, with names no text format would keep as they are.
ListRow AwkwardRow(const std::string& tag) {
    return MakeListRow({.romName = "Tab\there (" + tag + ").sms",
                        .closestMatch = "Line\nend\\back\r.png",
                        .newName = "Tab\there (" + tag + ").png",
                        .score = 1.2345678F,
                        .candidates = {{"Line\nend\\back\r.png", 1.2345678F},
                                       {std::string("Not UTF-8 \xff\xfe.png"), 0.1F}},
                        .matchedBy = tallowick::MatchKind::Fuzzy,
                        .system = "mastersystem",
                        .media = "screenshot"},
                       2);
}

Review Written() {
    Review review;
    review.folders = {"/art/snaps",
                      "/roms/b",
                      "/dest",
                      {"/roms/a", "/roms/b\tc"},
                      "retroarch",
                      {{"mastersystem", "screenshot", "/roms/a", "/art/sms/Named_Snaps"},
                       {"megadrive", "logo", "/roms/b\tc", std::string("/art/md\n\\\xff")}}};
    review.rows[0] = AwkwardRow("0");
    review.rows[1] = MakeListRow(tallowick::MakeResultRow("Plain.sms", "", 0.0F), -1);
    review.rows[7] = AwkwardRow("7");
    return review;
}

std::string TextOf(const Review& review) {
    std::string text = review_record::HeaderRecord() + review_record::FoldersRecord(review.folders);
    for (const auto& [id, row] : review.rows) {
        text += review_record::RowRecord(id, row);
    }
    return text;
}

/// The review with the decisions a user makes after it was written, and its text after them.
std::pair<Review, std::string> Decided(Review review, std::string text) {
    ListRow& chosen = review.rows[1];
    ChooseMatch(chosen, "Chosen\tby hand.png", 0.5F);
    SetText(chosen, kColumnNewName, "Typed.png");
    text += review_record::RowRecord(1, chosen);
    review.rows.erase(0);
    text += review_record::RemovalRecord(0);
    review.folders.dest = "/elsewhere";
    review.folders.pairs.pop_back(); // the pairs written last are the only ones
    text += review_record::FoldersRecord(review.folders);
    return {std::move(review), std::move(text)};
}

/// A record as an older build wrote it, byte for byte: its fields apart by tabs (none of them
/// needs escaping), then the check of them all.
std::string OlderRecord(const std::vector<std::string>& fields) {
    std::string body;
    for (const std::string& field : fields) {
        body += (body.empty() ? "" : "\t") + field;
    }
    std::uint32_t check = 2166136261U; // FNV-1a
    for (const char c : body) {
        check = (check ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", check);
    return body + "\t" + hex + "\n";
}

} // namespace

class ReviewStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Every byte of every field, scores to the bit, decisions, removals, folders and a
    // collection's pairs.
    void recordsReadBackAsWritten() {
        const Review written = Written();
        const auto [decided, text] = Decided(written, TextOf(written));
        std::optional<Review> read = review_record::ReadReview(text);
        QVERIFY(read);
        QCOMPARE(read->records, std::size_t{2 + 3 + 3 + 2}); // each folders record with its pairs
        read->records = decided.records;
        QVERIFY(*read == decided);
        QVERIFY(read->rows.at(1).matchOrigin == MatchOrigin::Chosen);
        QVERIFY(read->rows.at(1).newNameOrigin == NewNameOrigin::Edited);
    }

    // A row record of an older build may carry further texts after the system and media type:
    // they are passed over, and the candidates after them read as ever.
    void furtherTextsOfAnOlderRowAreSkipped() {
        const std::string text =
            review_record::HeaderRecord() +
            OlderRecord({"R", "4", "1", "0", "1", "Alpha.sms", "Alpha (USA).png", "Alpha.png",
                         "3fc00000" /* 1.5 */, "3", "", "", "2", "further", "texts",
                         "Alpha (USA).png", "3fc00000", "Alpha.jpg", "3fa00000" /* 1.25 */}) +
            OlderRecord(
                {"R", "5", "0", "0", "0", "Bravo.sms", "", "", "00000000", "0", "", "", "0"});

        const std::optional<Review> read = review_record::ReadReview(text);

        QVERIFY(read);
        QCOMPARE(read->rows.size(), std::size_t{2});
        ListRow alpha =
            MakeListRow({.romName = "Alpha.sms",
                         .closestMatch = "Alpha (USA).png",
                         .newName = "Alpha.png",
                         .score = 1.5F,
                         .candidates = {{"Alpha (USA).png", 1.5F}, {"Alpha.jpg", 1.25F}},
                         .matchedBy = tallowick::MatchKind::Fuzzy,
                         .system = {},
                         .media = {}},
                        1);
        alpha.matchOrigin = MatchOrigin::Chosen;
        QVERIFY(read->rows.at(4) == alpha);
        QVERIFY(read->rows.at(5) ==
                MakeListRow(tallowick::MakeResultRow("Bravo.sms", "", 0.0F), 0));
    }

    // A kill mid-write leaves the last record cut anywhere, or the disk may hold zeros where
    // it was to be: the review reads as it stood before it.
    void tornLastRecordIsPassedOver() {
        const Review written = Written();
        const std::string before = TextOf(written);
        ListRow changed = written.rows.at(7);
        ChooseMatch(changed, "", 0.0F);
        const std::string last = review_record::RowRecord(7, changed);
        std::optional<Review> whole = review_record::ReadReview(before);
        QVERIFY(whole);
        for (std::size_t cut = 0; cut < last.size(); ++cut) {
            const std::optional<Review> read =
                review_record::ReadReview(before + last.substr(0, cut));
            QVERIFY2(read && *read == *whole, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
        for (const std::string& damaged :
             {std::string(last.size(), '\0'), std::string(last).replace(20, 1, "X"),
              last.substr(0, last.size() - 3) + "\n"}) {
            const std::optional<Review> read = review_record::ReadReview(before + damaged);
            QVERIFY(read && *read == *whole);
        }
        const std::optional<Review> withLast = review_record::ReadReview(before + last);
        QVERIFY(withLast && withLast->rows.at(7) == changed);
    }

    void textThatIsNoReviewIsRefused() {
        QVERIFY(!review_record::ReadReview(""));
        QVERIFY(!review_record::ReadReview("romName\tclosestMatch\n"));
        const std::string header = review_record::HeaderRecord();
        QVERIFY(!review_record::ReadReview(header.substr(0, header.size() - 1)));
    }

    // A window's review is never offered while the window lives; once it is gone without
    // removing it (a kill), it is, and only to one window at a time.
    void reviewIsOfferedOnlyOnceItsWindowIsGone() {
        QTemporaryDir folder;
        const std::string reviews = folder.filePath(QStringLiteral("state/reviews")).toStdString();
        auto made = ReviewFile::Create(reviews);
        auto* owned = std::get_if<ReviewFile>(&made);
        QVERIFY(owned);
        QCOMPARE(owned->Append("records"), std::string());
        const std::string path = owned->Path();
        QVERIFY(ReviewFile::ClaimUnowned(reviews).empty());
        // Compacted: the new file takes the name, locked all along.
        QCOMPARE(owned->Replace("compacted"), std::string());
        QVERIFY(ReviewFile::ClaimUnowned(reviews).empty());
        QCOMPARE(owned->ReadAll().value_or(""), std::string("compacted"));

        made = std::string(); // the window ends without removing its review, as a kill does
        std::vector<ReviewFile> unowned = ReviewFile::ClaimUnowned(reviews);
        QCOMPARE(unowned.size(), std::size_t{1});
        QCOMPARE(unowned.front().Path(), path);
        QCOMPARE(unowned.front().ReadAll().value_or(""), std::string("compacted"));
        QVERIFY(ReviewFile::ClaimUnowned(reviews).empty()); // claimed by the first
        unowned.front().Remove();
        QVERIFY(!std::filesystem::exists(path));
        QVERIFY(ReviewFile::ClaimUnowned(reviews).empty());
    }

    // A review's file is made under a name no window offers, and takes a review's name only
    // once it is locked: a window that starts beside another never finds its new review
    // unowned. Seen as the folder sees it: no file comes into being under a review's name.
    void fileBeingMadeIsNeverOffered() {
        QTemporaryDir folder;
        const std::string reviews = folder.path().toStdString();
        // Being made by a window now, as far as another can tell.
        QVERIFY(std::ofstream(reviews + "/.making-review-abc123") << "records");
        QVERIFY(ReviewFile::ClaimUnowned(reviews).empty());
        QVERIFY(std::filesystem::exists(reviews + "/.making-review-abc123"));

        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, reviews.c_str(), IN_CREATE | IN_MOVED_TO) >= 0);
        auto made = ReviewFile::Create(reviews);
        const auto* owned = std::get_if<ReviewFile>(&made);
        QVERIFY(owned);
        std::vector<std::string> created;
        std::vector<std::string> movedTo;
        alignas(inotify_event) char events[4096];
        const ssize_t read = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < read;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            ((event->mask & IN_CREATE) != 0 ? created : movedTo).emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        close(watch);
        QCOMPARE(created.size(), std::size_t{1});
        QVERIFY2(created.front().starts_with(".making-"), created.front().c_str());
        QCOMPARE(movedTo,
                 std::vector<std::string>{std::filesystem::path(owned->Path()).filename()});
        QVERIFY(std::filesystem::path(owned->Path()).filename().string().starts_with("review-"));
    }

    // What a window killed between the making and the naming left is removed once nobody
    // holds it, some time after; what a living window holds stays.
    void fileLeftHalfMadeIsRemoved() {
        QTemporaryDir folder;
        const std::string reviews = folder.path().toStdString();
        const std::string left = reviews + "/.making-review-left00";
        const std::string held = reviews + "/.making-review-held00";
        for (const std::string& path : {left, held}) {
            QVERIFY(std::ofstream(path) << "records");
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::minutes(2));
        }
        const int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0 && flock(holder, LOCK_EX | LOCK_NB) == 0);

        QVERIFY(ReviewFile::ClaimUnowned(reviews).empty());

        QVERIFY(!std::filesystem::exists(left));
        QVERIFY(std::filesystem::exists(held));
        close(holder);
    }
};

QTEST_GUILESS_MAIN(ReviewStoreTest)
#include "review_store_test.moc"
