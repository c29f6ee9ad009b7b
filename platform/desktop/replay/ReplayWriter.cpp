/*
 * Holds the latest item open outside the buffer, so that equal frames can still join it and a
 * seeding can still precede it, then sends the buffer on in blocks.
 */
#include "ReplayWriter.h"

#include <bit>

namespace replay {

ReplayWriter::ReplayWriter(const ReplayHeader& header, Sink sink) : sink_(std::move(sink)) {
    emit(encodeHeader(header));
}

void ReplayWriter::item(const Record& r) {
    // The bits are compared, not the values, so 0.0 and -0.0 stay apart and a replay gets the
    // exact time steps.
    if (latest_ && r.type == RecordType::Ticks && latest_->type == RecordType::Ticks &&
        std::bit_cast<std::uint32_t>(r.dt) == std::bit_cast<std::uint32_t>(latest_->dt)) {
        latest_->count += r.count;
        return;
    }
    commit();
    latest_ = r;
    if (buffer_.size() >= kBlockBytes)
        flush();
}

void ReplayWriter::beforeLatest(const Record& r) {
    // Of a run of equal frames only the last one was handled since the previous look.
    if (latest_ && latest_->type == RecordType::Ticks && latest_->count > 1) {
        // A run of five frames is written as four, then the seeding, then the last one.
        encoder_.encode(Record::ticks(latest_->count - 1, latest_->dt), buffer_);
        latest_->count = 1;
    }
    encoder_.encode(r, buffer_);
}

void ReplayWriter::after(const Record& r) {
    commit();
    encoder_.encode(r, buffer_);
}

void ReplayWriter::flush() {
    commit();
    if (buffer_.empty())
        return;
    emit(block(buffer_));
    buffer_.clear();
}

void ReplayWriter::commit() {
    if (latest_) {
        encoder_.encode(*latest_, buffer_);
        latest_.reset();
    }
}

void ReplayWriter::emit(std::string_view bytes) {
    // After one failure later bytes are dropped, so the file has no gap.
    if (failed_)
        return;
    if (!sink_(bytes)) {
        failed_ = true;
        return;
    }
    written_ += bytes.size();
}

} // namespace replay
