/*
 * Looks a code up in a text file and pays out its gold once. One pass over the lines both finds
 * the match and collects every other line; the file is then replaced by the collected lines, and
 * only after that write succeeds does the caller get the amount.
 */
#include "RedeemCodes.h"

#include "DesktopHost.h"
#include "ServicesLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <vector>

namespace desktop {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::optional<int> RedeemCodes::redeem(const std::string& code) const {
    if (code.empty())
        return std::nullopt;
    const auto path = dataDir_ / kFile;
    const DataFile file = readDataFile(path);
    if (!file.text) {
        if (!file.missing)
            services::log("%s", file.why.c_str());
        return std::nullopt;
    }
    std::istringstream in(*file.text);
    std::vector<std::string> lines;
    std::optional<int> gold;
    std::string line;
    const std::string wanted = upper(code);
    while (std::getline(in, line)) {
        // Only this copy loses its comment; the untouched line is what gets written back.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name, amount, extra;
        // Once gold is set, later lines are kept unexamined, so a code listed twice can be
        // redeemed twice, one line per call.
        if (!gold && (words >> name >> amount) && !(words >> extra) && upper(name) == wanted) {
            int value = 0;
            auto r = std::from_chars(amount.data(), amount.data() + amount.size(), value);
            // The whole word must be a number from 1 to kMaxGold. With "50x" parsing stops at the
            // x, so the line is kept and the search goes on.
            if (r.ec == std::errc() && r.ptr == amount.data() + amount.size() && value > 0 &&
                value <= kMaxGold) {
                gold = value;
                continue; // used up
            }
        }
        lines.push_back(line);
    }
    if (!gold)
        return std::nullopt;
    std::string rest;
    for (const auto& l : lines)
        rest += l + "\n";
    // A code that cannot be struck off is not granted, or it could be redeemed again and again.
    if (!writeFileAtomically(path, rest))
        return std::nullopt;
    return gold;
}

} // namespace desktop
