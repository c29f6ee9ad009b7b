/*
 * Turns a recorded session into JSON lines on standard output. The whole recording is read into
 * memory, replay::readReplay parses it, and a RecordCursor then walks its records in order. With
 * endState the walk stops at the first End record and prints its text; otherwise Check records are
 * grouped into moves, while Seed and Ticks records supply the seed, frame numbers and seconds.
 * Anything that stops the work is reported on standard error with status 1, so standard output
 * carries JSON alone.
 */
#include "ReplayMoves.h"

#include "ReplayFormat.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// 256u << 20 is 268435456 bytes. The size is tested after each append, so the buffer may pass the
// limit by at most one 64 KiB read before the loop gives up.
constexpr std::size_t kMaxReplayBytes = 256u << 20;

// The switch has no default, which lets a compiler warn when a new kind lacks a name; such a value
// still prints as "other".
const char* kindName(replay::Check::Kind k) {
    switch (k) {
    case replay::Check::Kind::Slide:
        return "slide";
    case replay::Check::Kind::Rotation:
        return "rotation";
    case replay::Check::Kind::Shuffle:
        return "shuffle";
    case replay::Check::Kind::Bomb:
        return "bomb";
    case replay::Check::Kind::Two:
        return "two";
    case replay::Check::Kind::Other:
        break;
    }
    return "other";
}

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

int printReplayMoves(const std::string& path, bool endState) {
    // stdio rather than a file stream: the simulator builds for wasm32 too, whose libc++ has none.
    std::string bytes;
    // The deleter closes the stream on every return below; a unique_ptr does not call it for a
    // null pointer, so a failed open needs no case of its own.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    char buffer[1 << 16];
    // As much as the game's player reads, and no more.
    for (std::size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
        bytes.append(buffer, n);
        if (bytes.size() > kMaxReplayBytes) {
            std::fprintf(stderr, "slidemerge-sim: %s: larger than %zu bytes\n", path.c_str(),
                         kMaxReplayBytes);
            return 1;
        }
    }
    // fread returns 0 at the end of the file and on an error alike, so ferror has to tell a
    // complete read from a broken one.
    if (!in || std::ferror(in.get())) {
        std::fprintf(stderr, "slidemerge-sim: cannot read %s\n", path.c_str());
        return 1;
    }
    replay::Refusal refusal;
    const auto file = replay::readReplay(std::move(bytes), refusal);
    if (!file) {
        std::fprintf(stderr, "slidemerge-sim: %s: %s\n", path.c_str(), refusal.why.c_str());
        return 1;
    }
    if (endState) {
        replay::RecordCursor cursor(*file);
        for (replay::Record r; cursor.next(r);)
            if (r.type == replay::RecordType::End) {
                std::printf("%s\n", r.text.c_str());
                return 0;
            }
        std::fprintf(stderr, "slidemerge-sim: %s: the session did not end in order, no final state\n",
                     path.c_str());
        return 1;
    }
    // A move is the flush that found one more move made (or a tool used), and the flushes of the same turn
    // after it: its figures are those of the last of them.
    std::uint64_t frame = 0, moveFrame = 0;
    int moves = 0;
    replay::Check move;
    bool open = false;
    // Writes the open move and closes it. With no move open it does nothing, so it can be called
    // wherever a move might end. The number rises here, which makes moves the count of lines
    // printed.
    const auto print = [&] {
        if (!open)
            return;
        std::printf("{\"move\":%d,\"frame\":%llu,\"kind\":\"%s\",\"cell\":%d,\"score\":%d,\"stepLeft\":%d,"
                    "\"stepSpend\":%d}\n",
                    ++moves, static_cast<unsigned long long>(moveFrame), kindName(move.kind), move.cell,
                    move.score, move.stepLeft, move.stepSpend);
        open = false;
    };
    double seconds = 0;
    std::optional<std::uint32_t> firstSeed;
    replay::RecordCursor cursor(*file);
    for (replay::Record r; cursor.next(r);) {
        if (r.type == replay::RecordType::Seed && !firstSeed)
            firstSeed = r.mod;
        // One Ticks record stands for r.count frames of r.dt each: a dt of 0.02 with a count of 50
        // adds 50 frames and one second.
        if (r.type == replay::RecordType::Ticks) {
            frame += r.count;
            seconds += double(r.dt) * r.count;
        }
        if (r.type != replay::RecordType::Check)
            continue;
        const replay::Check& c = r.check;
        // A named kind starts a new move, so the one before it is printed first. Cell, kind,
        // stepSpend and frame stay as this first check gave them.
        if (c.kind != replay::Check::Kind::Other) {
            print();
            move = c;
            open = true;
            moveFrame = frame;
        } else if (open && c.stepSpend == move.stepSpend) {
            // The same stepSpend means the same turn is still settling. A slide checked at score
            // 100 and followed by Other checks at 140 and 180 prints once, with 180.
            move.score = c.score;
            move.stepLeft = c.stepLeft;
        } else {
            // An Other check with a different stepSpend does not belong to the open move and ends
            // it. Later Other checks are then passed over until a named kind opens the next move.
            print();
        }
    }
    // No later check closes the session's last move, so it is printed here, before the summary
    // reads the count.
    print();
    // The seed the session's games were dealt from: --seed, else the first the game took from the clock,
    // else the one its random source stood on when recording began.
    const std::uint32_t seed =
        file->header.seed ? *file->header.seed : firstSeed.value_or(file->header.randomSeed);
    std::printf("{\"summary\":true,\"build\":%s,\"seed\":%u,\"moves\":%d,\"frames\":%llu,\"seconds\":%.1f,"
                "\"bestScore\":%d,\"ended\":%s%s}\n",
                jsonText(file->header.build).c_str(), seed, moves,
                static_cast<unsigned long long>(file->frames), seconds, file->bestScore(),
                file->ended() ? "true" : "false",
                file->damage ? (",\"damage\":" + jsonText(file->damage->why + " at byte " +
                                                          std::to_string(file->damage->byteOffset)))
                                   .c_str()
                             : "");
    return 0;
}
