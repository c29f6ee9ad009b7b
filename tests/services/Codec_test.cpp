#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec.h"

using namespace codec;

namespace {

std::string bytesToHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (auto b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

std::vector<std::uint8_t> asBytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::string randomText(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s(n, ' ');
    for (auto& c : s) {
        c = static_cast<char>(byte(gen));
    }
    return s;
}

// OpenSSL's one-shot encoding broken the way the stored format breaks it: a line feed after every 72
// characters and after a last line that is not empty.
std::string referenceEncode(const std::string& in) {
    std::string flat((in.size() + 2) / 3 * 4 + 1, '\0');
    flat.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()),
                                                         reinterpret_cast<const unsigned char*>(in.data()),
                                                         static_cast<int>(in.size()))));
    std::string out;
    for (std::size_t at = 0; at < flat.size(); at += 72) {
        out += flat.substr(at, 72) + "\n";
    }
    return out;
}

// RC4 as written down, a byte at a time, for the word-at-a-time version to be held against.
struct ReferenceRc4 {
    std::array<std::uint8_t, 256> s{};
    std::uint8_t i = 0;
    std::uint8_t j = 0;

    explicit ReferenceRc4(std::string_view key) {
        for (int n = 0; n < 256; ++n) {
            s[n] = static_cast<std::uint8_t>(n);
        }
        std::uint8_t k = 0;
        for (int n = 0; n < 256; ++n) {
            k = static_cast<std::uint8_t>(k + s[n] + static_cast<std::uint8_t>(key[n % key.size()]));
            std::swap(s[n], s[k]);
        }
    }

    void apply(std::vector<std::uint8_t>& bytes) {
        for (auto& b : bytes) {
            i = static_cast<std::uint8_t>(i + 1);
            j = static_cast<std::uint8_t>(j + s[i]);
            std::swap(s[i], s[j]);
            b ^= s[static_cast<std::uint8_t>(s[i] + s[j])];
        }
    }
};

} // namespace

TEST(Base64, MatchesOpenSslWithTheLineRuleForEveryShortLength) {
    // Every length through 200 crosses each tail (0, 1, 2 bytes over a group) at and around the line
    // ends (54 bytes a line); bytes cover the whole range, NUL included.
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t n = 0; n <= 200; ++n) {
        SCOPED_TRACE(n);
        std::string plain(n, '\0');
        for (auto& c : plain) {
            c = static_cast<char>(byte(gen));
        }
        const std::string encoded = base64_encode(std::string_view(plain));
        ASSERT_EQ(encoded, referenceEncode(plain));
        const auto decoded = base64_decode(encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, Rfc4648VectorsEncodeAndDecode) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg==\n"},
        {"fo", "Zm8=\n"},
        {"foo", "Zm9v\n"},
        {"foob", "Zm9vYg==\n"},
        {"fooba", "Zm9vYmE=\n"},
        {"foobar", "Zm9vYmFy\n"},
        {"abc", "YWJj\n"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(base64_encode(std::string_view(plain)), encoded);
        const auto decoded = base64_decode(encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, BreaksLinesEvery72Characters) {
    // 54 bytes are exactly one line; 57 spill four characters onto a second line.
    const std::string one = base64_encode(std::string(54, '\xff'));
    EXPECT_EQ(one, std::string(72, '/') + "\n");
    const std::string two = base64_encode(std::string(57, '\xff'));
    EXPECT_EQ(two, std::string(72, '/') + "\n////\n");
    const std::string padded = base64_encode(std::string(55, '\xff'));
    EXPECT_EQ(padded, std::string(72, '/') + "\n/w==\n");

    const std::string big = base64_encode(randomText(10000, 3));
    std::size_t start = 0;
    while (start < big.size()) {
        const auto end = big.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "every line ends in a line feed";
        if (end + 1 < big.size()) {
            EXPECT_EQ(end - start, 72u);
        } else {
            EXPECT_LE(end - start, 72u);
        }
        start = end + 1;
    }
}

TEST(Base64, DecodeSkipsBlanksAndFailsOnIncompleteGroups) {
    const auto spaced = base64_decode(" Zm9v\r\nYm\tFy \n");
    ASSERT_TRUE(spaced.has_value());
    EXPECT_EQ(std::string(spaced->begin(), spaced->end()), "foobar");

    EXPECT_FALSE(base64_decode("Zm9vY").has_value());
    EXPECT_FALSE(base64_decode("Zm9vYg=").has_value());

    const auto empty = base64_decode("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // Only the last group's padding shortens the output; an inner '=' decodes as zero bits.
    const auto inner = base64_decode("Zg==Zm9v");
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->size(), 6u);
    EXPECT_EQ((*inner)[0], 'f');
    EXPECT_EQ((*inner)[3], 'f');
}

TEST(Base64, LongTextsDecodeWhateverTheirLinesHold) {
    // Lines of the stored format decode a line at a time; a line holding anything else must still decode
    // as the single characters say, from its first character on.
    const std::string plain = randomText(54 * 5 + 20, 21);
    const std::string encoded = base64_encode(std::string_view(plain));
    std::string crlf;
    for (char c : encoded) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::string unbroken = encoded;
    std::erase(unbroken, '\n');
    const std::pair<const char*, std::string> cases[] = {
        {"as written", encoded},
        {"a blank inside the second line", encoded.substr(0, 73 + 30) + " " + encoded.substr(73 + 30)},
        {"a carriage return at a line end", encoded.substr(0, 72) + "\r" + encoded.substr(72)},
        {"every line ends in CR LF", crlf},
        {"no line feeds at all", unbroken},
        {"a line feed missing after the first line", encoded.substr(0, 72) + encoded.substr(73)},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const auto decoded = base64_decode(text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // An inner '=' in a full line decodes as zero bits there, in the same place as on a short line.
    std::string padded = encoded;
    padded[73 + 4] = '=';
    const auto zeroed = base64_decode(padded);
    ASSERT_TRUE(zeroed.has_value());
    ASSERT_EQ(zeroed->size(), plain.size());
    EXPECT_EQ((*zeroed)[54 + 3] & 0xfc, 0);
    EXPECT_EQ(std::string(zeroed->begin(), zeroed->begin() + 54), plain.substr(0, 54));
}

TEST(Rc4, KnownVectors) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
    };
    for (const auto& v : vectors) {
        rc4_key state;
        prepare_key(asBytes(v.key), state);
        auto buffer = asBytes(v.plain);
        rc4(buffer, state);
        EXPECT_EQ(bytesToHex(buffer), v.cipher) << v.key;
    }
}

TEST(Rc4, LongBuffersMatchTheKeystreamInPieces) {
    // One call over 100 KB must produce the keystream that consecutive small calls produce.
    const std::string key = "5d41402abc4b2a76b9719d911017c592device";
    std::vector<std::uint8_t> whole(100 * 1024, 0);
    std::vector<std::uint8_t> pieces = whole;
    rc4_key a;
    prepare_key(asBytes(key), a);
    rc4(whole, a);
    rc4_key b;
    prepare_key(asBytes(key), b);
    for (std::size_t at = 0; at < pieces.size(); at += 1000) {
        rc4(std::span(pieces).subspan(at, std::min<std::size_t>(1000, pieces.size() - at)), b);
    }
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

TEST(Rc4, MatchesTheReferenceForAnyLengthAndAnySplitIntoCalls) {
    // Lengths around the unrolled block; calls of 1..19 bytes start the keystream at every phase of it,
    // and 32 KB runs over each cell many times, through the steps whose swap writes the next cell.
    const std::string keys[] = {"Key", "5d41402abc4b2a76b9719d911017c592device", randomText(256, 5)};
    for (const std::string& key : keys) {
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 4095u, 32771u}) {
            SCOPED_TRACE(testing::Message() << "key of " << key.size() << ", " << n << " bytes");
            std::vector<std::uint8_t> expected = asBytes(randomText(n, static_cast<unsigned>(n) + 1));
            std::vector<std::uint8_t> whole = expected;
            std::vector<std::uint8_t> pieces = expected;
            ReferenceRc4 reference(key);
            reference.apply(expected);

            rc4_key a;
            prepare_key(asBytes(key), a);
            rc4(whole, a);
            EXPECT_EQ(whole, expected);

            rc4_key b;
            prepare_key(asBytes(key), b);
            for (std::size_t at = 0, piece = 1; at < n; at += piece, piece = piece % 19 + 1) {
                rc4(std::span(pieces).subspan(at, std::min(piece, n - at)), b);
            }
            EXPECT_EQ(pieces, expected);
            for (const rc4_key& k : {a, b}) {
                EXPECT_EQ(k.x, reference.i);
                EXPECT_EQ(k.y, reference.j);
                EXPECT_TRUE(std::equal(k.state.begin(), k.state.end(), reference.s.begin()));
            }
        }
    }
}

TEST(Rc4, OnlyTheFirst256KeyBytesCountAndAnEmptyKeyIsSafe) {
    std::string longKey = randomText(256, 9);
    rc4_key a;
    prepare_key(asBytes(longKey), a);
    rc4_key b;
    prepare_key(asBytes(longKey + "ignored tail"), b);
    EXPECT_EQ(a.state, b.state);

    rc4_key empty;
    prepare_key({}, empty);
    rc4_key zero;
    const std::uint8_t nul = 0;
    prepare_key(std::span(&nul, 1), zero);
    EXPECT_EQ(empty.state, zero.state);
}

TEST(Rc4Base64, RoundTripsAnyLength) {
    const std::string password = "5d41402abc4b2a76b9719d911017c592abc";
    for (std::size_t n : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 57u, 4096u, 32767u, 32768u, 65537u, 102400u}) {
        SCOPED_TRACE(n);
        const std::string plain = randomText(n, static_cast<unsigned>(n));
        const std::string cipher = rc4_base64_encrypt(password, plain);
        EXPECT_EQ(rc4_base64_decrypt(password, cipher), plain);
    }
}

TEST(Rc4Base64, KeepsTheStoredFormat) {
    // A fixed text under a fixed password: the host keeps exactly these bytes from earlier builds.
    const std::string cipher = rc4_base64_encrypt("Key", "Plaintext");
    EXPECT_EQ(cipher,
              base64_encode(std::vector<std::uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    EXPECT_EQ(cipher, "u/MW6NlArwrT\n");
}

TEST(Rc4Base64, FailuresAndNulBytes) {
    EXPECT_EQ(rc4_base64_decrypt("pw", "Zm9vY"), "");
    EXPECT_EQ(rc4_base64_decrypt("pw", ""), "");
    // The text ends at its first NUL on the way in and on the way out.
    EXPECT_EQ(rc4_base64_decrypt("pw", rc4_base64_encrypt("pw", std::string("ab\0cd", 5))), "ab");
    rc4_key state;
    prepare_key(asBytes("pw"), state);
    std::vector<std::uint8_t> bytes = asBytes(std::string("xy\0z", 4));
    rc4(bytes, state);
    EXPECT_EQ(rc4_base64_decrypt("pw", base64_encode(bytes)), "xy");
    // A wrong password gives other bytes, not an error.
    EXPECT_NE(rc4_base64_decrypt("other", rc4_base64_encrypt("pw", "<userDefaultRoot/>")),
              "<userDefaultRoot/>");
}

TEST(Base64, DecodeReadsNothingPastItsText) {
    // Each text is a view into a longer buffer whose next bytes are alphabet characters: a read past the
    // view's end would take them as a fifth character (and under ASan the copy on the heap would fault).
    const std::string plain = randomText(54 * 3, 5);
    const std::string threeLines = base64_encode(std::string_view(plain));
    const std::pair<const char*, std::string> cases[] = {
        {"one whole line and its line feed", std::string(72, 'A') + "\n"},
        {"three whole lines as the encoder writes them", threeLines},
        {"a whole line, then a short one", std::string(72, 'A') + "\nAAAA\n"},
        {"a whole line without its line feed", std::string(72, 'A')},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const std::string buffer = text + "Zm9v";
        const auto fromView = base64_decode(std::string_view(buffer).substr(0, text.size()));
        const auto exact = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), exact.get());
        const auto fromHeap = base64_decode(std::string_view(exact.get(), text.size()));
        ASSERT_TRUE(fromView.has_value());
        ASSERT_TRUE(fromHeap.has_value());
        EXPECT_EQ(*fromView, *fromHeap);
        EXPECT_EQ(fromView->size(), text.size() / 73 * 54 + (text.size() % 73) / 4 * 3);
    }
    EXPECT_EQ(*base64_decode(std::string_view(threeLines)),
              std::vector<std::uint8_t>(plain.begin(), plain.end()));
}
