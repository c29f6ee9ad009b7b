#include "ReplayWriter.h"

#include <bit>

namespace replay {

ReplayWriter::ReplayWriter(const ReplayHeader& header, Sink sink) : sink_(std::move(sink)) {
    emit(encodeHeader(header));
}

namespace {

// Room kept for the answers, the end and the settings after the last item a full file takes.
constexpr std::uint64_t kRecordsKept = 1u << 16;

} // namespace

void ReplayWriter::item(const Record& r) {
    if (full_)
        return;
    if (r.type == RecordType::Ticks && frames_ + r.count > kMaxFrames) {
        // What is written plays; the rest would be refused as damage.
        flush();
        full_ = true;
        return;
    }
    if (r.type == RecordType::Ticks)
        frames_ += r.count;
    if (latest_ && r.type == RecordType::Ticks && latest_->type == RecordType::Ticks &&
        std::bit_cast<std::uint32_t>(r.dt) == std::bit_cast<std::uint32_t>(latest_->dt) &&
        latest_->count + r.count <= kMaxFramesPerRecord) {
        latest_->count += r.count;
        return;
    }
    commit();
    if (records_ + kRecordsKept >= kMaxRecords) {
        flush();
        full_ = true;
        return;
    }
    latest_ = r;
    if (buffer_.size() >= kBlockBytes)
        flush();
}

void ReplayWriter::beforeLatest(const Record& r) {
    if (full_)
        return;
    // Of a run of equal frames only the last one was handled since the previous look.
    if (latest_ && latest_->type == RecordType::Ticks && latest_->count > 1) {
        put(Record::ticks(latest_->count - 1, latest_->dt));
        latest_->count = 1;
    }
    put(r);
}

void ReplayWriter::after(const Record& r) {
    if (full_)
        return;
    commit();
    put(r);
}

void ReplayWriter::put(const Record& r) {
    encoder_.encode(r, buffer_);
    ++records_;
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
        put(*latest_);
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
