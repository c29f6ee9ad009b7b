// Feeds every file of one fuzz corpus to the target's entry function, one test per file, so a corpus
// file that crashes or breaks a property fails `make test` under its own name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(FUZZ_CORPUS_DIR, ec)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusFile : public ::testing::Test {
public:
    explicit CorpusFile(fs::path path) : path_(std::move(path)) {}
    void TestBody() override {
        std::ifstream in(path_, std::ios::binary);
        ASSERT_TRUE(in) << path_;
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of exactly the file's size, so reads past the input are caught as in the fuzzer.
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        EXPECT_EQ(LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size()), 0);
    }

private:
    fs::path path_;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const auto files = corpusFiles();
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files in %s\n", FUZZ_CORPUS_DIR);
        return 1;
    }
    for (const auto& f : files) {
        ::testing::RegisterTest("corpus", f.filename().string().c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [f]() -> ::testing::Test* { return new CorpusFile(f); });
    }
    return RUN_ALL_TESTS();
}
