// The replay file: what the writer writes the reader gives back, equal frames merge, and a damaged or
// truncated file reads up to its damage and says where.
#include "ReplayFormat.h"
#include "ReplayWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace replay {
namespace {

// Holds values that a careless encoding would lose: a seed above the largest signed 32-bit number,
// a negative time, and text with a zero byte inside.
ReplayHeader header() {
    ReplayHeader h;
    h.build = "1.0.0+abc";
    h.rulesVersion = 3;
    h.seed = 4000000000u;
    h.randomSeed = 0x1234ABCD;
    h.randomDraws = 37;
    h.widthPx = 640;
    h.heightPx = 960;
    h.logicalWidth = 640;
    h.logicalHeight = 960;
    h.language = "zh-cn";
    h.settings = ReplayHeader::Settings::Text;
    // The length has to be given, or the string would end at its first zero byte, after 73
    // characters. 76 takes that byte, the x after it and the literal's own closing zero.
    h.settingsText =
        std::string("<?xml version=\"1.0\"?>\n<userDefaultRoot><gold>200</gold></userDefaultRoot>\0x", 76);
    h.volumes = "music 70\neffects 40\n";
    h.startedAt = -5;
    return h;
}

struct Written {
    std::string bytes;
    std::vector<std::size_t> blockEnds; // where each write ended
};

// Writes the records, flushing after those marked; the sink keeps the bytes.
Written write(const ReplayHeader& h, const std::vector<std::pair<Record, bool>>& items) {
    // The sink writes into w through a reference and runs for the header too, so blockEnds[0] is
    // the header's end and each later entry ends one block.
    Written w;
    ReplayWriter writer(h, [&](std::string_view b) {
        w.bytes.append(b);
        w.blockEnds.push_back(w.bytes.size());
        return true;
    });
    for (const auto& [r, flush] : items) {
        if (r.isItem())
            writer.item(r);
        else
            writer.after(r);
        if (flush)
            writer.flush();
    }
    // A flush with nothing waiting writes no block, so this one adds nothing when the last item
    // was already flushed; the test of damage counts on that.
    writer.flush();
    return w;
}

// A refused file is reported as a failure and an empty ReplayFile comes back, so the caller's
// checks still run instead of reading an empty optional.
ReplayFile read(const std::string& bytes) {
    Refusal refusal;
    auto file = readReplay(bytes, refusal);
    EXPECT_TRUE(file) << refusal.why;
    return file ? *file : ReplayFile{};
}

// Apart from the score, several fields sit at awkward places for an encoding: a negative count,
// all 32 bits set, and 2 to the power 40, which needs more than 32 bits.
Check check(int score) {
    Check c;
    c.kind = Check::Kind::Rotation;
    c.cell = 35;
    c.score = score;
    c.stepLeft = -3;
    c.stepSpend = 151;
    c.boardHash = 0xFFFFFFFFu;
    c.draws = 1ull << 40;
    return c;
}

// Every kind of record, with the values at the edges of their encodings.
std::vector<Record> everyRecord() {
    Record key = Record::plain(RecordType::DesktopKey, 0x4000004F);
    key.mod = 0x8003;
    key.repeat = true;
    // The two Ticks that stand next to each other have different time steps, 0.25 and 0, so they
    // are not merged and the list comes back record for record.
    return {
        Record::ticks(1, 1.0f / 60),
        Record::touch(RecordType::TouchBegan, 0, 320, 480),
        Record::touch(RecordType::TouchMoved, 0, 320.5f, -1),
        Record::touch(RecordType::TouchMoved, 999999, float(1 << 20), 1e-30f),
        Record::touch(RecordType::TouchEnded, 7, 0, 1136),
        Record::ticks(1, 0.25f),
        Record::ticks(1, 0),
        Record::plain(RecordType::Key, 1),
        Record::plain(RecordType::Background),
        Record::plain(RecordType::Foreground),
        key,
        Record::withText(RecordType::DesktopText, "AB-12"),
        Record::plain(RecordType::PointerUsed),
        Record::plain(RecordType::Focus, 0),
        Record::seed(0xFFFFFFFFu),
        Record::plain(RecordType::Redeem, 1000001),
        Record::makeCheck(check(-7)),
        Record::ticks(1, 0.0166667f),
        Record::withText(RecordType::End, "{\"screen\":\"title\"}"),
        Record::withText(RecordType::Final, std::string("<doc>\0</doc>", 12)),
    };
}

TEST(ReplayFormat, GivesBackEveryRecordAndTheHeader) {
    std::vector<std::pair<Record, bool>> items;
    for (const Record& r : everyRecord())
        items.push_back({r, r.type == RecordType::Check});
    const Written w = write(header(), items);
    const ReplayFile f = read(w.bytes);
    EXPECT_EQ(f.header, header());
    EXPECT_EQ(f.records(), everyRecord());
    EXPECT_FALSE(f.damage);
    EXPECT_TRUE(f.ended());
    EXPECT_EQ(f.frames, 4u);
    // The one Check has score -7; the best score does not go below 0.
    EXPECT_EQ(f.bestScore(), 0);
}

TEST(ReplayFormat, MergesEqualFramesWithNothingBetween) {
    // b is the next float above a, so only exactly equal time steps may merge.
    const float a = 1.0f / 60, b = std::nextafter(a, 1.0f);
    const std::vector<std::pair<Record, bool>> items = {{Record::ticks(1, a), false},
                                                        {Record::ticks(1, a), false},
                                                        {Record::ticks(1, b), false},
                                                        {Record::ticks(1, b), false},
                                                        {Record::makeCheck(check(5)), false},
                                                        {Record::ticks(1, b), false},
                                                        {Record::plain(RecordType::PointerUsed), false},
                                                        {Record::ticks(1, b), false},
                                                        {Record::ticks(1, b), true},
                                                        {Record::ticks(1, b), false}};
    const ReplayFile f = read(write(header(), items).bytes);
    // A run ends at a different time step, at a Check, at another record and at a flush, which is
    // why the last b stays apart from the 2 before it. 2 + 2 + 1 + 2 + 1 frames make 8.
    const std::vector<Record> expected = {Record::ticks(2, a),
                                          Record::ticks(2, b),
                                          Record::makeCheck(check(5)),
                                          Record::ticks(1, b),
                                          Record::plain(RecordType::PointerUsed),
                                          Record::ticks(2, b),
                                          Record::ticks(1, b)};
    EXPECT_EQ(f.records(), expected);
    EXPECT_EQ(f.frames, 8u);
    EXPECT_EQ(f.bestScore(), 5);
}

TEST(ReplayFormat, ASeedingGoesBeforeTheFrameItHappenedIn) {
    std::string bytes;
    ReplayWriter writer(header(), [&](std::string_view b) {
        bytes.append(b);
        return true;
    });
    // The three equal frames merge, so the seed has to split the newest one off again: 2 frames,
    // the seed, 1 frame. Once the Key is written that is the latest item, and the second seed goes
    // before it.
    for (int i = 0; i < 3; ++i)
        writer.item(Record::ticks(1, 0.02f));
    writer.beforeLatest(Record::seed(99));
    writer.item(Record::plain(RecordType::Key, 0));
    writer.beforeLatest(Record::seed(100));
    writer.flush();
    const std::vector<Record> expected = {Record::ticks(2, 0.02f), Record::seed(99), Record::ticks(1, 0.02f),
                                          Record::seed(100), Record::plain(RecordType::Key, 0)};
    EXPECT_EQ(read(bytes).records(), expected);
}

TEST(ReplayFormat, ATenMinuteSessionOfFramesIsSmall) {
    // 36,000 frames of a window's jittering time steps, a touch drag every two seconds.
    std::vector<std::pair<Record, bool>> items;
    // 7919 % 200 is 119, so neighbouring frames always differ in their time step and none merge:
    // this is the costly case. The largest product, 35999 * 7919, is about 285 million and fits an
    // int.
    for (int i = 0; i < 36000; ++i) {
        items.push_back({Record::ticks(1, 1.0f / 60 + float((i * 7919) % 200) * 1e-6f), false});
        if (i % 120 == 0)
            for (int k = 0; k < 12; ++k)
                items.push_back({Record::touch(RecordType::TouchMoved, 0, 300.0f + k, 500.0f - k), false});
    }
    const Written w = write(header(), items);
    // 36,000 frames and 300 drags of 12 moves make 39,600 records, so the bound of 307,200 bytes
    // leaves under 8 bytes for each.
    EXPECT_LT(w.bytes.size(), 300u * 1024);
    EXPECT_EQ(read(w.bytes).frames, 36000u);
}

// Where reading must stop for each kind of damage, and what is left to play.
TEST(ReplayFormat, StopsAtDamageAndSaysWhere) {
    std::vector<std::pair<Record, bool>> items = {
        {Record::ticks(1, 0.016f), false}, {Record::makeCheck(check(1)), true},  // block 1: 1 frame
        {Record::ticks(3, 0.017f), false}, {Record::makeCheck(check(2)), true},  // block 2: 3 frames
        {Record::ticks(1, 0.018f), false}, {Record::makeCheck(check(3)), true}}; // block 3: 1 frame
    const Written w = write(header(), items);
    ASSERT_EQ(w.blockEnds.size(), 4u); // the header and three blocks
    // Where the blocks start, and the file's end.
    const std::size_t s1 = w.blockEnds[0], s2 = w.blockEnds[1], s3 = w.blockEnds[2], end = w.blockEnds[3];
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t records;
        std::uint64_t frames;
        std::optional<std::uint64_t> damageAt;
    };
    std::string flipped2 = w.bytes;
    // Changes a byte inside the second block: the whole block is dropped and the damage is placed
    // at its start, s2, not at the changed byte.
    flipped2[s2 + 3] ^= 0x10;
    std::string flippedCrc = w.bytes;
    flippedCrc[end - 1] ^= 0x01;
    // The five bytes are a length of 4,294,967,295 in groups of seven bits, lowest first.
    const std::string hugeLength = w.bytes.substr(0, s3) + std::string("\xFF\xFF\xFF\xFF\x0F", 5);
    // block() adds a right checksum, so only the unknown record type can stop the reader.
    const std::string garbage = w.bytes.substr(0, s1) + block(std::string("\x7F\x01", 2));
    // Each block holds two records, which gives 6, 4 and 2; a cut exactly between blocks is no
    // damage, since a session that was killed ends like that. The lone byte 0x85 has its top bit
    // set, which promises another byte of the length.
    const std::vector<Case> cases = {
        {"whole", w.bytes, 6, 5, std::nullopt},
        {"cut at a block's end (a killed session)", w.bytes.substr(0, s3), 4, 4, std::nullopt},
        {"cut inside the last block", w.bytes.substr(0, end - 2), 4, 4, s3},
        {"cut inside a length", w.bytes.substr(0, s1) + "\x85", 0, 0, s1},
        {"a bit flipped in the second block", flipped2, 2, 1, s2},
        {"a bit flipped in the last block's checksum", flippedCrc, 4, 4, s3},
        {"a block length past any written", hugeLength, 4, 4, s3},
        {"an unknown record under a good checksum", garbage, 0, 0, s1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplayFile f = read(c.bytes);
        EXPECT_EQ(f.records().size(), c.records);
        EXPECT_EQ(f.frames, c.frames);
        ASSERT_EQ(f.damage.has_value(), c.damageAt.has_value());
        if (c.damageAt) {
            EXPECT_EQ(f.damage->byteOffset, *c.damageAt);
            EXPECT_EQ(f.damage->frame, c.frames);
            EXPECT_FALSE(f.damage->why.empty());
        }
    }
}

TEST(ReplayFormat, EveryTruncationReadsAPrefixOrRefuses) {
    std::vector<std::pair<Record, bool>> items;
    // A flush after each record gives every one its own block, so the cuts fall in and between
    // blocks of every kind.
    for (const Record& r : everyRecord())
        items.push_back({r, true});
    const Written w = write(header(), items);
    const ReplayFile whole = read(w.bytes);
    for (std::size_t n = 0; n < w.bytes.size(); ++n) {
        Refusal refusal;
        const auto f = readReplay(std::string_view(w.bytes).substr(0, n), refusal);
        if (n < w.blockEnds[0]) {
            EXPECT_FALSE(f) << n;
            EXPECT_FALSE(refusal.why.empty());
            continue;
        }
        ASSERT_TRUE(f) << n;
        const std::vector<Record> part = f->records(), all = whole.records();
        // std::equal runs over the length of part, so part must not be the longer one.
        ASSERT_LE(part.size(), all.size());
        EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin())) << n;
        const bool atBlockEnd = std::find(w.blockEnds.begin(), w.blockEnds.end(), n) != w.blockEnds.end();
        EXPECT_EQ(f->damage.has_value(), !atBlockEnd) << n;
    }
}

// The first format named no rules version; its files are still read, with none (0).
TEST(ReplayFormat, ReadsBothFormatsHeaders) {
    for (const std::uint32_t version : {kOldestFormatVersion, kFormatVersion}) {
        SCOPED_TRACE(version);
        ReplayHeader h = header();
        h.formatVersion = version;
        // A rules version is stored from the second format on; for the first the reader gives 0,
        // and the expected header must say the same.
        h.rulesVersion = version >= 2 ? 3 : 0;
        Refusal refusal;
        const auto f = readReplay(encodeHeader(h), refusal);
        ASSERT_TRUE(f) << refusal.why;
        EXPECT_EQ(f->header, h);
    }
    // A second-format header without a rules version is damaged, not a file of the first format.
    ReplayHeader h = header();
    h.rulesVersion = 0;
    Refusal refusal;
    EXPECT_FALSE(readReplay(encodeHeader(h), refusal));
}

TEST(ReplayFormat, RefusesWhatIsNoReplayOfThisFormat) {
    std::string payload;
    // The payload is nothing but a version one past the current, in a block with a right checksum,
    // so the checksum cannot be the reason for the refusal.
    putVarint(payload, kFormatVersion + 1);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"another file", "<?xml version=\"1.0\"?>"},
        {"only the magic", std::string(kMagic)},
        {"a later format", std::string(kMagic) + block(payload)},
        {"a header cut short", encodeHeader(header()).substr(0, 20)},
        {"a header with a flipped bit",
         [] {
             std::string h = encodeHeader(header());
             h[12] ^= 4;
             return h;
         }()},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Refusal refusal;
        EXPECT_FALSE(readReplay(bytes, refusal));
        EXPECT_FALSE(refusal.why.empty());
    }
}

TEST(ReplayFormat, TheWriterKeepsWithinWhatAReaderTakes) {
    // Runs of equal frames merge up to the bound of one record; a session past the frames a file may hold
    // stops being written, and what was written reads whole, undamaged.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> runs; // item(ticks(n)) calls, all of one time step
        std::vector<std::uint32_t> read; // the Ticks counts read back
        bool full;
    };
    const std::uint32_t most = kMaxFramesPerRecord;
    // most - 1 and 1 make exactly the bound and merge. most - 1 and 2 would be one over: the new
    // run then starts its own record as a whole and does not fill up the first. Nine full runs are
    // more than a file may hold, and kMaxFrames / most of them are kept.
    const Case cases[] = {
        {"a run just under the bound", {most - 1, 1}, {most}, false},
        {"a run over it splits", {most - 1, 2}, {most - 1, 2}, false},
        {"frames past the file's bound", std::vector<std::uint32_t>(9, most),
         std::vector<std::uint32_t>(std::size_t(kMaxFrames / most), most), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        ReplayWriter writer(header(), [&](std::string_view b) {
            bytes.append(b);
            return true;
        });
        for (const std::uint32_t n : c.runs)
            writer.item(Record::ticks(n, 1 / 60.0f));
        writer.flush();
        EXPECT_EQ(writer.full(), c.full);
        const ReplayFile f = read(bytes);
        // The message is evaluated only when the check fails, and then damage has a value.
        EXPECT_FALSE(f.damage) << f.damage->why;
        std::vector<std::uint32_t> counts;
        for (const Record& r : f.records())
            if (r.type == RecordType::Ticks)
                counts.push_back(r.count);
        EXPECT_EQ(counts, c.read);
    }
}

} // namespace
} // namespace replay
