// Text between the game (standard UTF-8) and the VM's string functions (modified UTF-8: characters
// outside the BMP as two three-byte surrogates, NUL as 0xC0 0x80). NewStringUTF reads modified UTF-8
// only; ART's CheckJNI aborts on a four-byte sequence.
#pragma once

#include <string>
#include <string_view>

namespace jnitext {

// Bytes that are not UTF-8 (stray continuations, overlongs, surrogates, past U+10FFFF, cut-off
// sequences) become U+FFFD each, so the VM always gets a valid string.
std::string toModifiedUtf8(std::string_view utf8);

// The reverse, for what GetStringUTFChars gives: surrogate pairs joined, 0xC0 0x80 as NUL. A lone
// surrogate becomes U+FFFD.
std::string fromModifiedUtf8(std::string_view modified);

} // namespace jnitext
