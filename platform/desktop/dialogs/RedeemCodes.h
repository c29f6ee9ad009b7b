#pragma once

// The gift codes the desktop's redeem screen honours: "redeem-codes.txt" in the data directory, one
// "CODE GOLD" pair a line ('#' starts a comment). A code is good once: redeeming it takes its line out.

#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

class RedeemCodes {
public:
    static constexpr const char* kFile = "redeem-codes.txt";
    static constexpr int kMaxGold = 1000000;

    explicit RedeemCodes(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

    // The gold of a known code (letters compared without case), which is then used up; nullopt for an
    // unknown code, a line with a bad amount, or when the used-up list cannot be written back.
    std::optional<int> redeem(const std::string& code) const;

private:
    std::filesystem::path dataDir_;
};

} // namespace desktop
