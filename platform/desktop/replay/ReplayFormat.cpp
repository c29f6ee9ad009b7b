/*
 * Writes and reads the replay format: a magic string, a header block, then blocks of records, each
 * block framed by its length and a CRC-32. Encoder and decoder must see the records in the same
 * order, since a tick's frame time is stored as a difference from the one before. readReplay
 * checks the file once and marks the sound range; RecordCursor then walks that range and decodes
 * it again. bestScoreOf makes a lighter pass over a stream. Damage after the header cuts a replay
 * short but does not refuse it.
 */
#include "ReplayFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace replay {

namespace {

// Text in a record or the header: far above any settings document, far below what would hurt.
constexpr std::uint64_t kMaxText = 8u << 20;
// Twice kMaxText, so a record with the longest allowed text still fits in a block.
constexpr std::uint64_t kMaxBlock = 16u << 20;

// Gives small negative numbers short varints: 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 63
// yields all ones for a negative number and zero otherwise.
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// Undoes zigzag: 3 halves to 1, and its set low bit flips every bit, giving -2.
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

void putString(std::string& out, std::string_view s) {
    putVarint(out, s.size());
    out.append(s);
}

// The length is compared with what is left after pos, not added to pos, as a huge one would wrap
// the sum. On failure pos may already be past the length, so callers work on a position they can
// drop.
bool getString(std::string_view data, std::size_t& pos, std::string& s) {
    std::uint64_t n;
    if (!getVarint(data, pos, n) || n > kMaxText || n > data.size() - pos)
        return false;
    s.assign(data.substr(pos, n));
    pos += n;
    return true;
}

// Points are window points: the mouse gives whole ones, fingers anything.
void putCoordinate(std::string& out, float v) {
    // A whole number from 0 up to 1048575 is doubled, leaving the low bit 0: 300 is stored as 600,
    // in two bytes. Anything else, such as a fraction or a negative number, keeps its 32 float
    // bits above a low bit of 1.
    if (v >= 0 && v < float(1 << 20) && v == std::floor(v))
        putVarint(out, std::uint64_t(v) << 1);
    else
        putVarint(out, (std::uint64_t(std::bit_cast<std::uint32_t>(v)) << 1) | 1);
}

bool getCoordinate(std::string_view data, std::size_t& pos, float& v) {
    std::uint64_t raw;
    // 33 bits: the 32 of a float and the flag below them.
    if (!getVarint(data, pos, raw) || raw > 0x1FFFFFFFFull)
        return false;
    v = (raw & 1) ? std::bit_cast<float>(std::uint32_t(raw >> 1)) : float(raw >> 1);
    return true;
}

bool getInt(std::string_view data, std::size_t& pos, int& v) {
    std::uint64_t raw;
    if (!getVarint(data, pos, raw))
        return false;
    const std::int64_t s = unzigzag(raw);
    // Tested before narrowing, so a number that does not fit is refused and not wrapped.
    if (s < INT32_MIN || s > INT32_MAX)
        return false;
    v = int(s);
    return true;
}

bool getU32(std::string_view data, std::size_t& pos, std::uint32_t& v) {
    std::uint64_t raw;
    if (!getVarint(data, pos, raw) || raw > 0xFFFFFFFFull)
        return false;
    v = std::uint32_t(raw);
    return true;
}

void putInt(std::string& out, int v) {
    putVarint(out, zigzag(v));
}

// Reads the fields in the order encodeHeader writes them; the two must change together. On failure
// h may be partly filled, and the callers discard it.
bool decodeHeader(std::string_view p, ReplayHeader& h, std::string& why) {
    std::size_t pos = 0;
    std::uint64_t flag = 0, draws = 0, settings = 0, started = 0;
    if (!getU32(p, pos, h.formatVersion)) {
        why = "no format version";
        return false;
    }
    // Judged before the rest is read, because the version decides which fields follow.
    if (h.formatVersion < kOldestFormatVersion || h.formatVersion > kFormatVersion) {
        why = "format version " + std::to_string(h.formatVersion) + ", this build reads versions " +
              std::to_string(kOldestFormatVersion) + " to " + std::to_string(kFormatVersion);
        return false;
    }
    std::uint32_t seed = 0;
    h.rulesVersion = 0;
    // The chain runs left to right and stops at the first failure, so the order of its terms is
    // the file's layout. Files below version 2 carry no rules version and keep the 0 set above, a
    // value that newer files may not hold.
    const bool ok = getString(p, pos, h.build) &&
                    (h.formatVersion < 2 || (getU32(p, pos, h.rulesVersion) && h.rulesVersion > 0)) &&
                    getVarint(p, pos, flag) && flag <= 1 && getU32(p, pos, seed) &&
                    getU32(p, pos, h.randomSeed) && getVarint(p, pos, draws) && getInt(p, pos, h.widthPx) &&
                    getInt(p, pos, h.heightPx) && getInt(p, pos, h.logicalWidth) &&
                    getInt(p, pos, h.logicalHeight) && getString(p, pos, h.language) &&
                    getVarint(p, pos, settings) && settings <= 2 && getString(p, pos, h.settingsText);
    if (!ok) {
        why = "the header is cut short or damaged";
        return false;
    }
    // The seed's number is in the file even when the flag is 0; it is read to stay in step and
    // then dropped.
    if (flag)
        h.seed = seed;
    h.randomDraws = draws;
    h.settings = ReplayHeader::Settings(settings);
    std::uint64_t hasVolumes = 0;
    std::string volumes;
    // Ending exactly at the payload's end is required: left-over bytes mean the fields were not
    // what they seemed.
    if (!getVarint(p, pos, hasVolumes) || hasVolumes > 1 || (hasVolumes && !getString(p, pos, volumes)) ||
        !getVarint(p, pos, started) || pos != p.size()) {
        why = "the header is cut short or damaged";
        return false;
    }
    if (hasVolumes)
        h.volumes = volumes;
    h.startedAt = unzigzag(started);
    const auto sane = [](int v) { return v >= 1 && v <= 16384; };
    if (!sane(h.widthPx) || !sane(h.heightPx) || !sane(h.logicalWidth) || !sane(h.logicalHeight)) {
        why = "the header's window size is not one a window can have";
        return false;
    }
    return true;
}

} // namespace

// This and the factories below set only the fields their record type uses; the others keep their
// defaults.
Record Record::ticks(std::uint32_t n, float dt) {
    Record r;
    r.type = RecordType::Ticks;
    r.count = n;
    r.dt = dt;
    return r;
}

Record Record::touch(RecordType phase, int id, float x, float y) {
    Record r;
    r.type = phase;
    r.id = id;
    r.x = x;
    r.y = y;
    return r;
}

Record Record::plain(RecordType type, int id) {
    Record r;
    r.type = type;
    r.id = id;
    return r;
}

// The seed travels in mod, the field that DesktopKey records use as well.
Record Record::seed(std::uint32_t s) {
    Record r;
    r.type = RecordType::Seed;
    r.mod = s;
    return r;
}

Record Record::withText(RecordType type, std::string text) {
    Record r;
    r.type = type;
    r.text = std::move(text);
    return r;
}

Record Record::makeCheck(const Check& c) {
    Record r;
    r.type = RecordType::Check;
    r.check = c;
    return r;
}

// Lists the exceptions, so a new record type counts as an item unless it is added here.
bool Record::isItem() const {
    return type != RecordType::Seed && type != RecordType::Redeem && type != RecordType::Check &&
           type != RecordType::Final;
}

// The common reflected CRC-32, as in zip and PNG: the text 123456789 gives 0xCBF43926. The table
// is built at the first call and kept.
std::uint32_t crc32(std::string_view data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Seven bits a byte, lowest first, with the top bit set on every byte but the last: 300 becomes AC
// 02. A 64-bit value takes at most ten bytes.
void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// pos moves with every byte taken, even when the read then fails.
bool getVarint(std::string_view data, std::size_t& pos, std::uint64_t& v) {
    v = 0;
    for (int shift = 0, i = 0; i < 10; ++i, shift += 7) {
        if (pos >= data.size())
            return false;
        const auto byte = static_cast<unsigned char>(data[pos++]);
        // Nine bytes carry 63 bits, so the tenth may add just one. A larger byte, or one asking
        // for an eleventh, would not fit in 64 bits.
        if (i == 9 && byte > 1)
            return false;
        v |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Length, payload, then the payload's CRC, lowest byte first. The CRC does not cover the length,
// and an empty payload makes a block of five bytes.
std::string block(std::string_view payload) {
    std::string out;
    putVarint(out, payload.size());
    out.append(payload);
    const std::uint32_t c = crc32(payload);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(c >> (8 * i)));
    return out;
}

// Must match decodeHeader field for field. An unset seed is still written, as 0, while unset
// volumes leave only their flag.
std::string encodeHeader(const ReplayHeader& h) {
    std::string p;
    putVarint(p, h.formatVersion);
    putString(p, h.build);
    if (h.formatVersion >= 2)
        putVarint(p, h.rulesVersion);
    putVarint(p, h.seed ? 1 : 0);
    putVarint(p, h.seed.value_or(0));
    putVarint(p, h.randomSeed);
    putVarint(p, h.randomDraws);
    putInt(p, h.widthPx);
    putInt(p, h.heightPx);
    putInt(p, h.logicalWidth);
    putInt(p, h.logicalHeight);
    putString(p, h.language);
    putVarint(p, static_cast<std::uint8_t>(h.settings));
    putString(p, h.settingsText);
    putVarint(p, h.volumes ? 1 : 0);
    if (h.volumes)
        putString(p, *h.volumes);
    putVarint(p, zigzag(h.startedAt));
    return std::string(kMagic) + block(p);
}

void RecordEncoder::encode(const Record& r, std::string& out) {
    putVarint(out, static_cast<std::uint8_t>(r.type));
    switch (r.type) {
    case RecordType::Ticks: {
        // The difference is taken between the bit patterns, not the values, so the frame time
        // comes back exactly. A steady rate costs one zero byte. The subtraction is done in 64
        // bits because the result may be negative or need 33 bits.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(r.dt);
        putVarint(out, r.count);
        putVarint(out, zigzag(std::int64_t(bits) - std::int64_t(dtBits_)));
        dtBits_ = bits;
        break;
    }
    case RecordType::TouchBegan:
    case RecordType::TouchMoved:
    case RecordType::TouchEnded:
        putInt(out, r.id);
        putCoordinate(out, r.x);
        putCoordinate(out, r.y);
        break;
    case RecordType::Key:
    case RecordType::Focus:
    case RecordType::Redeem:
        putInt(out, r.id);
        break;
    case RecordType::DesktopKey:
        putInt(out, r.id);
        // The low bit is the repeat flag: mod 2 on a repeated key gives 5.
        putVarint(out, (std::uint64_t(r.mod) << 1) | (r.repeat ? 1 : 0));
        break;
    case RecordType::Seed:
        putVarint(out, r.mod);
        break;
    case RecordType::DesktopText:
    case RecordType::End:
    case RecordType::Final:
        putString(out, r.text);
        break;
    case RecordType::Check:
        putVarint(out, static_cast<std::uint8_t>(r.check.kind));
        putInt(out, r.check.cell);
        putInt(out, r.check.score);
        putInt(out, r.check.stepLeft);
        putInt(out, r.check.stepSpend);
        putVarint(out, r.check.boardHash);
        putVarint(out, r.check.draws);
        break;
    // These have no fields: the type is the whole record.
    case RecordType::Background:
    case RecordType::Foreground:
    case RecordType::PointerUsed:
    case RecordType::StateRead:
        break;
    }
}

// Reads at its own position and moves pos only on success, so after a failure pos is still at the
// record's start. r is reset first, so no field of an earlier record shows through.
bool RecordDecoder::decode(std::string_view data, std::size_t& pos, Record& r, std::string& why) {
    std::size_t p = pos;
    std::uint64_t type;
    r = Record();
    // StateRead has to stay the highest type: one numbered above it would be refused here.
    if (!getVarint(data, p, type) || type < 1 || type > static_cast<std::uint8_t>(RecordType::StateRead)) {
        why = "unknown record type";
        return false;
    }
    r.type = RecordType(type);
    bool ok = true;
    switch (r.type) {
    case RecordType::Ticks: {
        std::uint64_t delta;
        ok = getU32(data, p, r.count) && r.count >= 1 && getVarint(data, p, delta);
        if (ok) {
            const std::int64_t bits = std::int64_t(dtBits_) + unzigzag(delta);
            ok = bits >= 0 && bits <= 0xFFFFFFFFll;
            if (ok) {
                r.dt = std::bit_cast<float>(std::uint32_t(bits));
                // Only a finite time from 0 to 1 second is accepted, and dtBits_ changes only
                // then, so a refused tick leaves the base for the next difference as it was.
                ok = std::isfinite(r.dt) && r.dt >= 0 && r.dt <= 1;
                if (ok)
                    dtBits_ = std::uint32_t(bits);
            }
        }
        break;
    }
    case RecordType::TouchBegan:
    case RecordType::TouchMoved:
    case RecordType::TouchEnded:
        // The float form can hold any bit pattern, NaN and infinity included, so those are refused
        // here.
        ok = getInt(data, p, r.id) && getCoordinate(data, p, r.x) && getCoordinate(data, p, r.y) &&
             std::isfinite(r.x) && std::isfinite(r.y);
        break;
    case RecordType::Key:
    case RecordType::Focus:
    case RecordType::Redeem:
        ok = getInt(data, p, r.id);
        break;
    case RecordType::DesktopKey: {
        std::uint64_t m;
        ok = getInt(data, p, r.id) && getVarint(data, p, m) && m <= 0x1FFFFFFFFull;
        if (ok) {
            r.mod = std::uint32_t(m >> 1);
            r.repeat = (m & 1) != 0;
        }
        break;
    }
    case RecordType::Seed:
        ok = getU32(data, p, r.mod);
        break;
    case RecordType::DesktopText:
    case RecordType::End:
    case RecordType::Final:
        ok = getString(data, p, r.text);
        break;
    case RecordType::Check: {
        std::uint64_t kind, draws;
        // The bound has to cover the highest Check::Kind: a kind numbered above 5 would be refused
        // as damage.
        ok = getVarint(data, p, kind) && kind <= 5 && getInt(data, p, r.check.cell) &&
             getInt(data, p, r.check.score) && getInt(data, p, r.check.stepLeft) &&
             getInt(data, p, r.check.stepSpend) && getU32(data, p, r.check.boardHash) &&
             getVarint(data, p, draws);
        if (ok) {
            r.check.kind = Check::Kind(kind);
            r.check.draws = draws;
        }
        break;
    }
    case RecordType::Background:
    case RecordType::Foreground:
    case RecordType::PointerUsed:
    case RecordType::StateRead:
        break;
    }
    if (!ok) {
        why = "a damaged record";
        return false;
    }
    pos = p;
    return true;
}

std::vector<Record> ReplayFile::records() const {
    std::vector<Record> all;
    RecordCursor cursor(*this);
    Record r;
    // r may be moved from each time, because decode resets it before filling it.
    while (cursor.next(r))
        all.push_back(std::move(r));
    return all;
}

RecordCursor::RecordCursor(const ReplayFile& file)
    : bytes_(file.bytes), nextBlock_(file.recordsBegin), end_(file.recordsEnd) {}

bool RecordCursor::next(Record& r) {
    // Only blocks the reader took whole are walked: their lengths and records are known to be sound.
    while (pos_ == blockEnd_) {
        // Reached again for a block with an empty payload, which leaves pos_ equal to blockEnd_;
        // the loop then goes on to the block after it.
        if (nextBlock_ >= end_)
            return false;
        std::size_t p = nextBlock_;
        std::uint64_t n = 0;
        if (!getVarint(bytes_, p, n) || n + 4 > end_ - p)
            return false;
        pos_ = p;
        blockEnd_ = p + n;
        // Steps over the four CRC bytes, which readReplay has compared already.
        nextBlock_ = blockEnd_ + 4;
    }
    std::string why;
    // The view stops at the block's end, so a record cannot run on into the CRC or the next block.
    // One decoder serves all blocks, since the frame time differences carry on across their
    // borders.
    if (!decoder_.decode(bytes_.substr(0, blockEnd_), pos_, r, why)) {
        // With all positions at the end, every later call returns false as well.
        pos_ = blockEnd_ = nextBlock_ = end_;
        return false;
    }
    return true;
}

bool RecordCursor::atEnd() const {
    Record r;
    return !peek(r);
}

namespace {

// One block at pos: its payload, or why not.
bool readBlock(std::string_view bytes, std::size_t& pos, std::string_view& payload, std::string& why) {
    std::size_t p = pos;
    std::uint64_t n;
    if (!getVarint(bytes, p, n)) {
        why = "the file ends inside a block's length";
        return false;
    }
    // Checked before n + 4 is formed below, as a length close to the 64-bit limit would wrap round
    // to a small number.
    if (n > kMaxBlock) {
        why = "a block length past any the recorder writes";
        return false;
    }
    if (n + 4 > bytes.size() - p) {
        why = "the file ends inside a block (truncated)";
        return false;
    }
    payload = bytes.substr(p, n);
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= std::uint32_t(static_cast<unsigned char>(bytes[p + n + i])) << (8 * i);
    if (stored != crc32(payload)) {
        why = "a block whose checksum does not match (damaged)";
        return false;
    }
    // Moves past the CRC only now, so a block that failed leaves pos at its start.
    pos = p + n + 4;
    return true;
}

} // namespace

// Copies the bytes, because the ReplayFile keeps them; the overload below takes over a string
// without a copy.
std::optional<ReplayFile> readReplay(std::string_view bytes, Refusal& refusal) {
    return readReplay(std::string(bytes), refusal);
}

// Gives nullopt, with the reason in refusal, only when the magic or the header fails. Later
// trouble is noted in damage, and the blocks before it stay usable.
std::optional<ReplayFile> readReplay(std::string&& owned, Refusal& refusal) {
    ReplayFile file;
    file.bytes = std::move(owned);
    // Taken after the move, so it looks into the string that file owns; file.bytes must not change
    // while the loop runs.
    const std::string_view bytes = file.bytes;
    if (bytes.substr(0, kMagic.size()) != kMagic) {
        refusal.why = "not a replay file (no SMREPLAY at its start)";
        return std::nullopt;
    }
    std::size_t pos = kMagic.size();
    std::string_view payload;
    std::string why;
    if (!readBlock(bytes, pos, payload, why)) {
        refusal.why = "the header: " + why;
        return std::nullopt;
    }
    if (!decodeHeader(payload, file.header, why)) {
        refusal.why = why;
        return std::nullopt;
    }
    // The range starts empty and recordsEnd grows with each accepted block, so a file with a
    // header alone is a replay without records.
    file.recordsBegin = file.recordsEnd = pos;
    // Each block is decoded once here to be judged, and again as it plays: nothing of it is kept.
    RecordDecoder decoder;
    while (pos < bytes.size()) {
        // Kept for the damage report, since readBlock moves pos past a block whose frame is whole
        // even if its records turn out bad.
        const std::size_t start = pos;
        if (!readBlock(bytes, pos, payload, why)) {
            file.damage = Damage{file.frames, start, why};
            break;
        }
        // A block's records go in whole or not at all: a bad one means the block cannot be trusted.
        RecordDecoder blockDecoder = decoder;
        // Counts for this block alone: they join the file's totals below, once the whole block has
        // passed.
        std::uint64_t frames = 0, records = 0;
        int best = file.best;
        RecordType last = RecordType::Ticks;
        std::size_t p = 0;
        Record r;
        bool bad = false;
        while (p < payload.size()) {
            if (!blockDecoder.decode(payload, p, r, why)) {
                bad = true;
                break;
            }
            if (r.type == RecordType::Ticks && r.count > kMaxFramesPerRecord) {
                why = "a run of " + std::to_string(r.count) + " frames, more than the " +
                      std::to_string(kMaxFramesPerRecord) + " one record may hold";
                bad = true;
                break;
            }
            if (r.type == RecordType::Ticks)
                frames += r.count;
            if (r.type == RecordType::Check)
                best = std::max(best, r.check.score);
            last = r.type;
            ++records;
        }
        // The limits hold for the whole file: the block that would pass one is dropped, and those
        // before it stay.
        if (!bad && file.frames + frames > kMaxFrames) {
            why = "more than the " + std::to_string(kMaxFrames) + " frames a file may hold";
            bad = true;
        }
        if (!bad && file.recordCount + records > kMaxRecords) {
            why = "more than the " + std::to_string(kMaxRecords) + " records a file may hold";
            bad = true;
        }
        if (bad) {
            file.damage = Damage{file.frames, start, why};
            break;
        }
        // The working copy becomes the running decoder, because the next block's first frame time
        // is a difference from this block's last one.
        decoder = blockDecoder;
        file.frames += frames;
        file.recordCount += records;
        file.best = best;
        file.recordsEnd = pos;
        // Only a Final that is the last record of its block ends the session. An empty block
        // leaves the flag as it was.
        if (records > 0)
            file.endedInOrder = last == RecordType::Final;
        if (file.endedInOrder) {
            // The session itself is kept in full; the extra bytes are only reported.
            if (pos != bytes.size())
                file.damage = Damage{file.frames, pos, "bytes after the session's end"};
            break;
        }
    }
    return file;
}

// Gives nullopt when the magic or the header fails. After that it returns the best score of the
// blocks read so far, also when the stream ends early or a block is damaged, and 0 when no check
// was found.
std::optional<int> bestScoreOf(const ReadBytes& read) {
    // A block at a time: a file of any size costs one block's bytes.
    const auto readAll = [&read](char* into, std::size_t n) {
        // read may hand over fewer bytes than asked, so it is called until all n are in; 0 counts
        // as the end.
        for (std::size_t got = 0; got < n;) {
            const std::size_t more = read(into + got, n - got);
            if (more == 0)
                return false;
            got += more;
        }
        return true;
    };
    const auto readVarint = [&](std::uint64_t& v) {
        // The length's own size is not known ahead, so bytes are taken one at a time up to the one
        // without the top bit, ten at most. getVarint then applies its usual checks.
        std::string bytes;
        for (int i = 0; i < 10; ++i) {
            char c = 0;
            if (!readAll(&c, 1))
                return false;
            bytes.push_back(c);
            if (!(static_cast<unsigned char>(c) & 0x80))
                break;
        }
        std::size_t p = 0;
        return getVarint(bytes, p, v);
    };
    std::string payload;
    const auto readBlockOf = [&]() {
        std::uint64_t n = 0;
        if (!readVarint(n) || n > kMaxBlock)
            return false;
        // The CRC is read along with the payload and cut off again before the sum is taken.
        payload.resize(n + 4);
        if (!readAll(payload.data(), n + 4))
            return false;
        std::uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= std::uint32_t(static_cast<unsigned char>(payload[n + i])) << (8 * i);
        payload.resize(n);
        return stored == crc32(payload);
    };
    std::string magic(kMagic.size(), '\0');
    if (!readAll(magic.data(), magic.size()) || magic != kMagic || !readBlockOf())
        return std::nullopt;
    ReplayHeader header;
    std::string why;
    if (!decodeHeader(payload, header, why))
        return std::nullopt;
    int best = 0;
    RecordDecoder decoder;
    // The end of the stream and a damaged block look the same here: either one ends the loop.
    while (readBlockOf()) {
        // As in readReplay, a block counts whole or not at all: a score found before a bad record
        // in the same block is not used.
        RecordDecoder blockDecoder = decoder;
        int blockBest = best;
        std::size_t p = 0;
        Record r;
        bool bad = false;
        while (p < payload.size() && !bad) {
            bad = !blockDecoder.decode(payload, p, r, why);
            if (!bad && r.type == RecordType::Check)
                blockBest = std::max(blockBest, r.check.score);
        }
        if (bad)
            break;
        decoder = blockDecoder;
        best = blockBest;
    }
    return best;
}

} // namespace replay
