/*
 * Makes the text that names this build: the version name, a plus sign and the linker's build id in
 * hex. The id is read from the notes of the running program in memory, so no file is opened.
 */
#include "BuildIdentity.h"

#include <elf.h>
#include <link.h>

#include <cstring>

#ifndef SLIDEMERGE_VERSION_NAME
#error "SLIDEMERGE_VERSION_NAME must come from the build"
#endif

namespace replay {

namespace {

// The main program's NT_GNU_BUILD_ID note, read from its loaded program headers.
int findBuildId(dl_phdr_info* info, size_t, void* data) {
    // Called by dl_iterate_phdr for a loaded object, with data pointing to the string to fill. A
    // non-zero return ends the walk.
    auto& out = *static_cast<std::string*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE)
            continue;
        // Program headers hold addresses relative to the load base, so the base is added.
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            // Copied out, so the note's alignment in memory does not matter.
            std::memcpy(&note, p, sizeof note);
            const char* name = p + sizeof note;
            // Name and descriptor are each padded to four bytes: a length of 5 takes up 8, a
            // length of 4 stays 4. The name's length of 4 includes its closing zero.
            const char* desc = name + ((note.n_namesz + 3) & ~3u);
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
                desc + note.n_descsz <= end) {
                static constexpr char kHex[] = "0123456789abcdef";
                for (unsigned k = 0; k < note.n_descsz; ++k) {
                    const auto b = static_cast<unsigned char>(desc[k]);
                    // High half first: the byte 0xAB becomes "ab".
                    out.push_back(kHex[b >> 4]);
                    out.push_back(kHex[b & 15]);
                }
                return 1;
            }
            p = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return 1; // the first object is the main program: stop there
}

} // namespace

std::string buildIdentity() {
    // Worked out on the first call and kept, as the id cannot change while the program runs.
    static const std::string identity = [] {
        std::string id;
        dl_iterate_phdr(findBuildId, &id);
        return std::string(SLIDEMERGE_VERSION_NAME) + "+" + (id.empty() ? "unknown" : id);
    }();
    return identity;
}

} // namespace replay
