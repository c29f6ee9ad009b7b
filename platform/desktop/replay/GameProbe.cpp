/*
 * Works out which move led from one settings flush to the next, and sums up the game's state in a
 * hash and a few figures. sawInput notes the move mode and the cell before an input reaches the
 * game; atFlush joins them with the change in the step and item counts since the previous flush.
 * Calls must follow the order of play, because each flush replaces the counts the next one is
 * measured against. A separate helper indents the settings XML for printing.
 */
#include "GameProbe.h"

#include "HelloWorldScene.h"
#include "HelloWorldScene_state.h"
#include "VantorUserDefault_android.h"
#include "rules/Random.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace replay {

namespace {

// 32-bit FNV-1a. A number goes in as eight bytes, lowest first, so the hash depends neither on the
// machine's byte order nor on the width of the integer type.
struct Fnv {
    std::uint32_t h = 2166136261u;
    void add(std::int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= std::uint32_t((v >> (8 * i)) & 0xFF);
            h *= 16777619u;
        }
    }
    void add(const std::string& s) {
        for (const char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
    }
};

} // namespace

Check GameProbe::atFlush(const std::string& settingsDocument) {
    Check c;
    Fnv hash;
    hash.add(settingsDocument);
    auto* store = VantorUserDefault_android::sharedUserDefault();
    const int shuffle = store->getIntegerForKey("shuffleLeft", 0);
    const int bomb = store->getIntegerForKey("bombLeft", 0);
    const int two = store->getIntegerForKey("twoLeft", 0);
    if (HelloWorld* board = HelloWorld::running()) {
        const rules::Board& b = board->inspect().board();
        // The order of these values is part of the hash: reordering them or adding one makes the
        // hashes in existing recordings differ.
        for (const auto v : b.cells)
            hash.add(v);
        for (const auto v : b.bubbleMarks)
            hash.add(v);
        for (const auto v : b.spawnPool)
            hash.add(v);
        for (const int v : {b.score, b.stepLeft, b.stepSpend, b.lastRobot, b.dazhaoPercent, int(b.dazhaoying),
                            b.dazhaoLeft, b.moveMode, b.pendingScore, b.pendingSteps})
            hash.add(v);
        c.score = b.score;
        c.stepLeft = b.stepLeft;
        c.stepSpend = b.stepSpend;
        // Exactly one more step spent means a line was moved. The mode noted at the input decides
        // the kind, as the move may have changed the board's mode by now.
        if (b.stepSpend == stepSpend_ + 1) {
            c.kind = inputMoveMode_ == 4 ? Check::Kind::Rotation : Check::Kind::Slide;
            c.cell = keyed_ && keyboardCell ? keyboardCell() : touchedCell_;
        } else if (b.stepSpend == stepSpend_) {
            // With no step spent, a count that fell by exactly one names the item used; any other
            // change leaves the kind at its default.
            if (shuffle == shuffle_ - 1)
                c.kind = Check::Kind::Shuffle;
            else if (bomb == bomb_ - 1)
                c.kind = Check::Kind::Bomb;
            else if (two == two_ - 1)
                c.kind = Check::Kind::Two;
        }
        c.boardHash = hash.h;
    } else {
        // Off the board the hash covers the settings document alone.
        c.boardHash = hash.h;
    }
    // Off the board, the moves made as the store holds them: a board entered afresh continues the stored
    // game.
    HelloWorld* board = HelloWorld::running();
    stepSpend_ = board ? board->inspect().board().stepSpend : store->getIntegerForKey("g1_stepSpend", 0);
    shuffle_ = shuffle;
    bomb_ = bomb;
    two_ = two;
    c.draws = rules::Random::shared().draws();
    return c;
}

void GameProbe::sawInput(const Record& r) {
    HelloWorld* board = HelloWorld::running();
    if (!board)
        return;
    inputMoveMode_ = board->inspect().board().moveMode;
    if (r.type == RecordType::TouchBegan) {
        const rules::GridPoint g = board->inspect().input().convertToGrid({r.x, r.y});
        // Six columns to a row: row 2, column 3 gives 15. A negative column means the point is off
        // the grid.
        touchedCell_ = g.column < 0 ? -1 : int(g.row) * 6 + int(g.column);
        keyed_ = false;
    } else if (r.type == RecordType::DesktopKey) {
        touchedCell_ = -1;
        keyed_ = true;
    }
}

std::string indentedSettings(const std::string& document) {
    // Text that is not XML is an expected input, so the parser is kept from printing errors, and
    // from using the network.
    xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET);
    if (!doc)
        return document;
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(doc, &text, &size, 1);
    std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    // libxml2 allocated the text, so it is released with xmlFree, after the copy above.
    xmlFree(text);
    xmlFreeDoc(doc);
    return out;
}

} // namespace replay
