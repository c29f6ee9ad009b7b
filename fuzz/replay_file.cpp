// Any bytes as a replay file: the reader must never read outside them, crash or hang, and what it reads
// must be what the writer would write for it (the records it gives back encode and decode to themselves).
#include "FuzzSupport.h"
#include "ReplayFormat.h"
#include "ReplayWriter.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    replay::Refusal refusal;
    const auto file = replay::readReplay(fuzz::textOf(data, size), refusal);
    if (!file) {
        fuzz::require(!refusal.why.empty(), "a refusal without a reason");
        return 0;
    }
    fuzz::require(!file->damage || !file->damage->why.empty(), "damage without a reason");
    fuzz::require(!file->damage || file->damage->byteOffset <= size, "damage past the end of the input");
    std::string bytes;
    replay::ReplayWriter writer(file->header, [&](std::string_view b) {
        bytes.append(b);
        return true;
    });
    for (const replay::Record& r : file->records())
        writer.after(r);
    writer.flush();
    replay::Refusal again;
    const auto reread = replay::readReplay(bytes, again);
    fuzz::require(reread.has_value(), "a written replay refused");
    fuzz::require(reread->header == file->header, "the header did not survive writing");
    fuzz::require(reread->records() == file->records(), "the records did not survive writing");
    fuzz::require(!reread->damage, "a written replay read as damaged");
    return 0;
}
