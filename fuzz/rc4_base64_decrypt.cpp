// rc4_base64_decrypt on an arbitrary password and text: the first byte gives the password's length,
// the password follows, the rest is the stored text. Deciphering never fails loudly, yields a text
// without NUL bytes, and whatever it yields enciphers and deciphers back to itself.
#include "Codec.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t passwordLength = std::min<std::size_t>(data[0] % 64, size - 1);
    const std::string_view all = fuzz::textOf(data + 1, size - 1);
    // The game's password is never empty; keep the fuzzer on the inputs that matter.
    const std::string password =
        "5d41402abc4b2a76b9719d911017c592" + std::string(all.substr(0, passwordLength));
    const std::string_view text = all.substr(passwordLength);

    const std::string plain = codec::rc4_base64_decrypt(password, text);
    fuzz::require(plain.find('\0') == std::string::npos, "deciphered text ends at its first NUL");

    const std::string stored = codec::rc4_base64_encrypt(password, plain);
    fuzz::require(codec::rc4_base64_decrypt(password, stored) == plain, "enciphered text deciphers back");

    // The other direction: the fuzz text as a plain text (what the store enciphers on a flush).
    const std::string_view asPlain = text.substr(0, text.find('\0'));
    if (asPlain.size() <= 32767) {
        const std::string cipher = codec::rc4_base64_encrypt(password, asPlain);
        fuzz::require(codec::rc4_base64_decrypt(password, cipher) == asPlain,
                      "plain text survives a round trip");
    }
    return 0;
}
