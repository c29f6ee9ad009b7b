// base64_decode on arbitrary text: never reads outside its input, fails exactly when the count of
// Base64 characters is not a multiple of 4, and what it decodes survives an encode/decode round trip.
#include <algorithm>
#include <cstring>

#include "Codec.h"
#include "FuzzSupport.h"

namespace {

bool isBase64Char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    const std::size_t count = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return isBase64Char(static_cast<unsigned char>(c)); }));

    const auto decoded = codec::base64_decode(text);
    fuzz::require(decoded.has_value() == (count % 4 == 0), "decode fails exactly on a partial group");
    if (!decoded) {
        return 0;
    }
    fuzz::require(decoded->size() <= count / 4 * 3, "no more than three bytes per group");
    fuzz::require(decoded->size() + 2 >= count / 4 * 3, "at most two padding bytes dropped");

    const std::string encoded = codec::base64_encode(std::span<const std::uint8_t>(*decoded));
    for (std::size_t start = 0; start < encoded.size(); start += 73) {
        const std::size_t end = encoded.find('\n', start);
        fuzz::require(end != std::string::npos && end - start <= 72, "lines of at most 72 characters");
    }
    const auto again = codec::base64_decode(encoded);
    fuzz::require(again.has_value() && *again == *decoded, "encode then decode gives the bytes back");
    return 0;
}
