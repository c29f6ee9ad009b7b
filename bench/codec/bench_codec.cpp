// The settings codec against OpenSSL's RC4 and its one-shot Base64 calls on 32 KB (the largest text one
// RC4 call of the store may take). Goal: each at most OpenSSL's time. Each benchmark runs several times in
// random order with the others, so both sides of a ratio see the same load on a shared machine.
#define OPENSSL_SUPPRESS_DEPRECATED // the low-level RC4 calls are the fair comparison
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Codec.h"
#include "RatioReporter.h"

namespace {

constexpr std::size_t kSize = 32 * 1024;
const std::string kKey = "5d41402abc4b2a76b9719d911017c592f0e1d2c3b4a5968778695a4b3c2d1e0f";

// Settings-like text: printable, not one repeated byte.
const std::string& plainText() {
    static const std::string text = [] {
        std::mt19937 rng(7);
        std::string t;
        while (t.size() < kSize) {
            t += "<key" + std::to_string(rng() % 1000) + ">" + std::to_string(rng()) + "</key>";
        }
        t.resize(kSize);
        return t;
    }();
    return text;
}

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// OpenSSL's one-shot Base64 calls, the fastest it has. They write no line feeds, so the reference
// encodes and decodes one unbroken text; ours does the same work plus the line feeds of the format.
std::string opensslEncode(const std::string& in) {
    std::string out((in.size() + 2) / 3 * 4 + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::vector<std::uint8_t> opensslDecode(const std::string& in) {
    std::vector<std::uint8_t> out(in.size() / 4 * 3 + 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    if (n < 0) {
        return {};
    }
    // The one-shot call counts the padding as zero bytes.
    if (in.size() >= 2 && in[in.size() - 1] == '=') {
        n -= in[in.size() - 2] == '=' ? 2 : 1;
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
}

void opensslRc4(std::vector<std::uint8_t>& buffer) {
    RC4_KEY key;
    RC4_set_key(&key, static_cast<int>(kKey.size()), reinterpret_cast<const unsigned char*>(kKey.data()));
    RC4(&key, buffer.size(), buffer.data(), buffer.data());
}

void codecRc4(std::vector<std::uint8_t>& buffer) {
    codec::rc4_key key;
    codec::prepare_key(bytes(kKey), key);
    codec::rc4(buffer, key);
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

// Both RC4 sides encipher this one buffer in place, with the same key.
std::vector<std::uint8_t>& rc4Buffer() {
    static std::vector<std::uint8_t> buffer(plainText().begin(), plainText().end());
    return buffer;
}

void BM_Rc4_codec(benchmark::State& state) {
    std::vector<std::uint8_t>& buffer = rc4Buffer();
    for (auto _ : state) {
        codecRc4(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    setBytes(state);
}
BENCHMARK(BM_Rc4_codec)->Name("rc4_32KB/codec");

void BM_Rc4_openssl(benchmark::State& state) {
    std::vector<std::uint8_t>& buffer = rc4Buffer();
    for (auto _ : state) {
        opensslRc4(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    setBytes(state);
}
BENCHMARK(BM_Rc4_openssl)->Name("rc4_32KB/openssl");

void BM_Encode_codec(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec::base64_encode(bytes(plainText())));
    }
    setBytes(state);
}
BENCHMARK(BM_Encode_codec)->Name("base64_encode_32KB/codec");

void BM_Encode_openssl(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(opensslEncode(plainText()));
    }
    setBytes(state);
}
BENCHMARK(BM_Encode_openssl)->Name("base64_encode_32KB/openssl");

void BM_Decode_codec(benchmark::State& state) {
    const std::string text = codec::base64_encode(bytes(plainText()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec::base64_decode(text));
    }
    setBytes(state);
}
BENCHMARK(BM_Decode_codec)->Name("base64_decode_32KB/codec");

void BM_Decode_openssl(benchmark::State& state) {
    const std::string text = opensslEncode(plainText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(opensslDecode(text));
    }
    setBytes(state);
}
BENCHMARK(BM_Decode_openssl)->Name("base64_decode_32KB/openssl");

// The two combined calls the store makes, against the same steps done with OpenSSL.
void BM_Encrypt_codec(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec::rc4_base64_encrypt(kKey, plainText()));
    }
    setBytes(state);
}
BENCHMARK(BM_Encrypt_codec)->Name("rc4_base64_encrypt_32KB/codec");

void BM_Encrypt_openssl(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> buffer(plainText().begin(), plainText().end());
        opensslRc4(buffer);
        benchmark::DoNotOptimize(opensslEncode(std::string(buffer.begin(), buffer.end())));
    }
    setBytes(state);
}
BENCHMARK(BM_Encrypt_openssl)->Name("rc4_base64_encrypt_32KB/openssl");

void BM_Decrypt_codec(benchmark::State& state) {
    const std::string text = codec::rc4_base64_encrypt(kKey, plainText());
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec::rc4_base64_decrypt(kKey, text));
    }
    setBytes(state);
}
BENCHMARK(BM_Decrypt_codec)->Name("rc4_base64_decrypt_32KB/codec");

void BM_Decrypt_openssl(benchmark::State& state) {
    std::vector<std::uint8_t> cipher(plainText().begin(), plainText().end());
    opensslRc4(cipher);
    const std::string text = opensslEncode(std::string(cipher.begin(), cipher.end()));
    for (auto _ : state) {
        std::vector<std::uint8_t> buffer = opensslDecode(text);
        opensslRc4(buffer);
        benchmark::DoNotOptimize(std::string(buffer.begin(), buffer.end()));
    }
    setBytes(state);
}
BENCHMARK(BM_Decrypt_openssl)->Name("rc4_base64_decrypt_32KB/openssl");

// Both sides must produce the same text and bytes, or the times compare different work.
bool sameOutput() {
    std::string ours = codec::base64_encode(bytes(plainText()));
    std::erase(ours, '\n');
    const std::vector<std::uint8_t> plain(plainText().begin(), plainText().end());
    std::vector<std::uint8_t> cipherOurs = plain;
    std::vector<std::uint8_t> cipherTheirs = plain;
    codecRc4(cipherOurs);
    opensslRc4(cipherTheirs);
    return ours == opensslEncode(plainText()) && opensslDecode(ours) == plain &&
           codec::base64_decode(ours) == plain && cipherOurs == cipherTheirs;
}

} // namespace

int main(int argc, char** argv) {
    if (!sameOutput()) {
        std::fprintf(stderr, "bench_codec: the codec and OpenSSL disagree\n");
        return 1;
    }
    std::vector<benchratio::Pair> pairs;
    for (const char* name : {"rc4_32KB", "base64_encode_32KB", "base64_decode_32KB",
                             "rc4_base64_encrypt_32KB", "rc4_base64_decrypt_32KB"}) {
        pairs.push_back({name, "codec", "openssl", 1.0});
    }
    return benchratio::runWithRatios(argc, argv, std::move(pairs),
                                     {"--benchmark_repetitions=7",
                                      "--benchmark_enable_random_interleaving=true",
                                      "--benchmark_min_time=0.1"});
}
