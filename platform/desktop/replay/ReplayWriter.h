// Writes a replay incrementally: records are encoded into a buffer and handed to the sink as whole blocks.
#pragma once

#include "ReplayFormat.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace replay {

class ReplayWriter {
public:
    // The sink gets the file's bytes in order (the header first); false stops the writing for good.
    using Sink = std::function<bool(std::string_view bytes)>;
    static constexpr std::size_t kBlockBytes = 16 * 1024;

    ReplayWriter(const ReplayHeader& header, Sink sink);

    // Something the session was given. The latest one stays open, so that a seeding found after it can
    // still go in front of it and equal frames merge into one run.
    void item(const Record& r);
    // A seeding that happened while the latest item was handled: it goes before that item.
    void beforeLatest(const Record& r);
    // An answer or a check of the latest item: after it.
    void after(const Record& r);
    // Everything so far to the sink as one block.
    void flush();
    bool failed() const { return failed_; }
    // The file holds as much as a player reads (ReplayFormat.h): nothing more is written.
    bool full() const { return full_; }
    // The open item, if any.
    const Record* latest() const { return latest_ ? &*latest_ : nullptr; }
    std::size_t bytesWritten() const { return written_; }

private:
    void commit();
    void put(const Record& r);
    void emit(std::string_view bytes);

    Sink sink_;
    RecordEncoder encoder_;
    std::string buffer_;
    std::optional<Record> latest_;
    std::size_t written_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t records_ = 0;
    bool failed_ = false;
    bool full_ = false;
};

} // namespace replay
