/*
 * Holds the board's cell queries and turns its 36 cells into stored text and back. boardText
 * writes the numbers, and parseBoardText reads them through split and parseInteger, accepting a
 * text only if every cell is valid and exactly one is empty. atoiValue shares the same integer
 * reader but is lenient about what follows the digits.
 */
#include "rules/Board.h"

#include <cctype>
#include <climits>

namespace rules {

// Six cells a row, row 0 first. The only -1, at index 2 * 6 + 3 = 15, is the hole that the first
// guided slide in newbeeLayer.cpp fills from column 4, so a change here must be matched there.
const std::array<ItemId, CELL_COUNT> tutorialBoard{
    9,  0,  1,  1,  0,  9,  //
    0,  9,  11, 10, 10, 0,  //
    10, 1,  0,  -1, 14, 0,  //
    0,  14, 10, 0,  14, 9,  //
    9,  0,  0,  14, 0,  0,  //
    0,  14, 2,  9,  9,  10, //
};

int Board::firstEmptyIndex() const {
    for (int i = 0; i < CELL_COUNT; ++i)
        if (cells[i] == ITEM_EMPTY)
            return i;
    return -1;
}

int Board::countOf(ItemId id) const {
    int n = 0;
    for (ItemId v : cells)
        n += v == id ? 1 : 0;
    return n;
}

int Board::robotCount() const {
    int n = 0;
    for (ItemId v : cells)
        n += isRobot(v) ? 1 : 0;
    return n;
}

std::string boardText(const std::array<ItemId, CELL_COUNT>& cells) {
    // At most 12 characters per number; formatted by hand because this runs after every turn.
    char buffer[8 + CELL_COUNT * 12];
    char* out = buffer;
    *out++ = '1';
    *out++ = '0';
    *out++ = '0';
    for (ItemId v : cells) {
        *out++ = ',';
        unsigned magnitude = static_cast<unsigned>(v);
        if (v < 0) {
            *out++ = '-';
            // Negating as unsigned is defined even for the lowest int, whose magnitude does not
            // fit in an int.
            magnitude = 0u - magnitude;
        }
        char digits[12];
        int n = 0;
        // Digits come out lowest first and are copied in reverse below. The test stands at the end
        // so that 0 still yields one digit.
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (n > 0)
            *out++ = digits[--n];
    }
    return std::string(buffer, out);
}

std::vector<std::string> split(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto cut = text.find_first_of(delimiters, start);
        const auto end = cut == std::string::npos ? text.size() : cut;
        // Skips empty pieces, so "100,,5" gives two pieces, and a board text with a number left
        // out comes up short in parseBoardText.
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    return pieces;
}

namespace {

// Leading blanks, an optional sign and digits; `whole` tells whether nothing else followed.
// Out-of-range magnitudes saturate instead of overflowing.
int parseInteger(const std::string& text, bool& whole, bool& anyDigit) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    anyDigit = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        anyDigit = true;
        // Digits stop counting once the value has passed INT_MAX, so it stays below about ten
        // times that and cannot overflow long long; the clamps below then saturate it.
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    // "12" and " 12" are whole; "12x", "12 " and "" are not.
    whole = anyDigit && i == text.size();
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

int atoiValue(const std::string& text) {
    bool whole = false;
    bool anyDigit = false;
    return parseInteger(text, whole, anyDigit);
}

std::optional<std::array<ItemId, CELL_COUNT>> parseBoardText(const std::string& text) {
    const auto pieces = split(text, ",");
    // The leading piece is counted but its value is not looked at, and pieces after the 37th are
    // ignored.
    if (pieces.size() < CELL_COUNT + 1)
        return std::nullopt;
    std::array<ItemId, CELL_COUNT> cells{};
    int empties = 0;
    for (int i = 0; i < CELL_COUNT; ++i) {
        bool whole = false;
        bool anyDigit = false;
        const int v = parseInteger(pieces[static_cast<size_t>(i) + 1], whole, anyDigit);
        if (!whole || !isStorableCellValue(v))
            return std::nullopt;
        empties += v == ITEM_EMPTY ? 1 : 0;
        cells[static_cast<size_t>(i)] = v;
    }
    // Slides need one hole to move into, so a text with none or several is refused even when each
    // number is valid.
    if (empties != 1)
        return std::nullopt;
    return cells;
}

} // namespace rules
