#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// RC4 and Base64, the stored form of the settings text. The host keeps text written in this exact format,
// so the output must stay byte-for-byte what earlier builds wrote (72-character lines, a line feed after the
// last non-empty line).
namespace codec {

// The permutation, one value 0..255 per word (swapping words is faster than swapping bytes), and the two
// stream indices.
struct rc4_key {
    std::array<std::uint32_t, 256> state{};
    std::uint8_t x = 0;
    std::uint8_t y = 0;
};

// Base64 text of the bytes, with a line feed every 72 characters and after the last non-empty line.
std::string base64_encode(std::span<const std::uint8_t> source);
std::string base64_encode(std::string_view source);

// Decoded bytes; bytes outside the alphabet (line feeds, blanks) are skipped. Empty when the count of
// Base64 characters is not a multiple of 4.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// Standard RC4 key schedule; only the first 256 key bytes take part. An empty key schedules like one zero
// byte (the game never passes one, but it must not divide by zero).
void prepare_key(std::span<const std::uint8_t> key, rc4_key& state);

// XORs the buffer in place with the keystream; the same call enciphers and deciphers. Any length.
void rc4(std::span<std::uint8_t> buffer, rc4_key& state);

// Both treat password and text as NUL-terminated strings: bytes from the first NUL on are ignored.
std::string rc4_base64_encrypt(std::string_view password, std::string_view text);
// Empty text when the Base64 does not decode; a deciphered NUL ends the text.
std::string rc4_base64_decrypt(std::string_view password, std::string_view text);

} // namespace codec
