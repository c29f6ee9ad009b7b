// The replay file: what a window session was given, frame by frame, so that it can be played again exactly.
//
//   file   = magic "SMREPLAY" | header block | record block...
//   block  = varint payload length | payload | CRC-32 of the payload (4 bytes, little endian)
//   header = varint format version | strings and numbers of ReplayHeader, in its order (version 1: no
//            rules version)
//   record = varint type | its fields (varints; dt as the zigzag difference of its float bits from the
//            previous one; points as 2v when whole and below 2^20, else 2 * float bits + 1)
//
// A block is written (one write(2)) at every settings flush, when the buffer passes 16 KiB and at the end,
// so a killed session leaves whole blocks up to its last move. The reader stops at the first damaged block
// and says where (frame, byte offset); everything before it plays. A block past the bounds below counts as
// damage too: the records are walked from the file's bytes as they play, never all held at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

inline constexpr std::string_view kMagic = "SMREPLAY";
// Version 2 names the rules version the session played under; version 1 files are still read (their
// rules version is unknown: only the build that made them plays them).
inline constexpr std::uint32_t kFormatVersion = 2;
inline constexpr std::uint32_t kOldestFormatVersion = 1;

// What one file may ask of a player: frames in one run (over 4 hours at 60 a second), frames in all (over a
// day and a half) and records in all. The recorder never writes more.
inline constexpr std::uint32_t kMaxFramesPerRecord = 1u << 20;
inline constexpr std::uint64_t kMaxFrames = 1ull << 23;
inline constexpr std::uint64_t kMaxRecords = 1ull << 24;

// What the session's start-up depended on.
struct ReplayHeader {
    std::uint32_t formatVersion = kFormatVersion;
    std::string build;                 // the build identity (BuildIdentity.h), for the viewer's eyes
    std::uint32_t rulesVersion = 0;    // rules::kRulesVersion of that build; 0 in a version 1 file
    std::optional<std::uint32_t> seed; // --seed, when the session had one
    std::uint32_t randomSeed = 0;      // the seed the game's random source stood on when recording began
    std::uint64_t randomDraws = 0;     // and its draws since that seeding
    int widthPx = 0, heightPx = 0;     // the window's size at start
    int logicalWidth = 0, logicalHeight = 0;
    std::string language; // what the host told the game
    enum class Settings : std::uint8_t { None, Text, Unreadable } settings = Settings::None;
    std::string settingsText;           // the deciphered document the game read (Text)
    std::optional<std::string> volumes; // desktop.txt, when there was one
    std::int64_t startedAt = 0;         // wall-clock seconds, for the player's eyes only
    bool operator==(const ReplayHeader&) const = default;
};

enum class RecordType : std::uint8_t {
    Ticks = 1,      // count frames of dt
    TouchBegan = 2, // id, point
    TouchMoved = 3,
    TouchEnded = 4,
    Key = 5,          // the engine's key code (back, menu)
    Background = 6,   // the window was minimised
    Foreground = 7,   // and came back
    DesktopKey = 8,   // an SDL key press the desktop's keyboard play takes: sym, modifiers, repeat
    DesktopText = 9,  // typed text
    PointerUsed = 10, // the mouse or a finger was used (keyboard marks step aside)
    Focus = 11,       // the window got (1) or lost (0) the keyboard focus
    Seed = 12,        // the game seeded its random source with this (from the time) during the next item
    Redeem = 13,      // the answer the redeem codes gave: none (0) or amount + 1
    Check = 14,       // a settings flush: what the game stood at
    End = 15,         // the session ended in order; text = its final state object
    Final = 16,       // text = the settings document it ended with
    StateRead = 17,   // a script read the state object, which takes the sounds and alerts it lists
};

// What a flush records: enough to notice a replay that went its own way, and the game's moves.
struct Check {
    enum class Kind : std::uint8_t { Other = 0, Slide = 1, Rotation = 2, Shuffle = 3, Bomb = 4, Two = 5 };
    Kind kind = Kind::Other;
    int cell = -1; // the touched cell of a slide or rotation; -1 otherwise
    int score = 0, stepLeft = 0, stepSpend = 0;
    std::uint32_t boardHash = 0; // cells, bubbles and counters; 0 without a board
    std::uint64_t draws = 0;     // the random source's draws
    bool operator==(const Check&) const = default;
};

struct Record {
    RecordType type = RecordType::Ticks;
    std::uint32_t count = 1; // Ticks
    float dt = 0;            // Ticks
    int id = 0;              // touches; Key code; DesktopKey sym; Focus; Redeem
    float x = 0, y = 0;      // touches
    std::uint32_t mod = 0;   // DesktopKey modifiers; Seed value
    bool repeat = false;     // DesktopKey
    std::string text;        // DesktopText, End, Final
    Check check;             // Check
    bool operator==(const Record&) const = default;

    static Record ticks(std::uint32_t n, float dt);
    static Record touch(RecordType phase, int id, float x, float y);
    static Record plain(RecordType type, int id = 0);
    static Record seed(std::uint32_t s);
    static Record withText(RecordType type, std::string text);
    static Record makeCheck(const Check& c);
    // Items are what the session was given; the rest answer or check the item before them.
    bool isItem() const;
};

// Bytes to records, keeping the differences the format codes against.
class RecordEncoder {
public:
    void encode(const Record& r, std::string& out);

private:
    std::uint32_t dtBits_ = 0;
};

class RecordDecoder {
public:
    // One record from data[pos..end); false (pos unchanged) when the bytes are not one.
    bool decode(std::string_view data, std::size_t& pos, Record& r, std::string& why);

private:
    std::uint32_t dtBits_ = 0;
};

std::uint32_t crc32(std::string_view data);
void putVarint(std::string& out, std::uint64_t v);
bool getVarint(std::string_view data, std::size_t& pos, std::uint64_t& v);
// A block around the payload.
std::string block(std::string_view payload);
std::string encodeHeader(const ReplayHeader& h);

// Where reading stopped before the end of the file.
struct Damage {
    std::uint64_t frame = 0;      // frames read before it
    std::uint64_t byteOffset = 0; // of the block that could not be read
    std::string why;
};

struct ReplayFile {
    ReplayHeader header;
    std::string bytes;            // the whole file: its records are decoded as they are walked
    std::size_t recordsBegin = 0; // the blocks read whole lie in [recordsBegin, recordsEnd)
    std::size_t recordsEnd = 0;
    std::optional<Damage> damage;  // set when the file does not end cleanly after its last block
    std::uint64_t frames = 0;      // frames in the records read
    std::uint64_t recordCount = 0; // records read
    bool endedInOrder = false;     // the last record read is the session's Final
    int best = 0;                  // the highest score any flush recorded
    bool ended() const { return endedInOrder; }
    // The session's best game, 0 without a flush.
    int bestScore() const { return best; }
    // Every record read, in order (tests and small tools; a player walks them with a RecordCursor).
    std::vector<Record> records() const;
};

// Walks the records of a file that was read, in order; a copy walks on from where it stands on its own.
class RecordCursor {
public:
    explicit RecordCursor(const ReplayFile& file);
    // The next record; false after the last one read.
    bool next(Record& r);
    bool peek(Record& r) const {
        RecordCursor ahead = *this;
        return ahead.next(r);
    }
    bool atEnd() const;
    std::size_t offset() const { return pos_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;       // in the block being walked
    std::size_t blockEnd_ = 0;  // its payload's end
    std::size_t nextBlock_ = 0; // where the next block starts
    std::size_t end_ = 0;
    RecordDecoder decoder_;
};

// The header cannot be read (not a replay, another format, damaged): nothing to play.
struct Refusal {
    std::string why;
};

// Reads a whole file's bytes (kept in the result); never throws, never reads outside them.
std::optional<ReplayFile> readReplay(std::string&& bytes, Refusal& refusal);
std::optional<ReplayFile> readReplay(std::string_view bytes, Refusal& refusal);

// The best score a replay's flushes recorded, read a block at a time (never the whole file at once) through
// read, which fills up to n bytes and says how many it gave (0 at the end); nullopt when it is no replay.
// Its blocks up to any damage count.
using ReadBytes = std::function<std::size_t(char* into, std::size_t n)>;
std::optional<int> bestScoreOf(const ReadBytes& read);

} // namespace replay
