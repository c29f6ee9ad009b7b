#include "BoardHint.h"

#include <algorithm>

#include "HelloWorldScene.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "rules/Planner.h"

using engine::Vec2;

namespace {

constexpr float kPitch = 104;
constexpr int kFillTag = 1, kArrowTag = 2;

} // namespace

bool BoardHint::show(HelloWorld& board) {
    hide();
    const auto& in = board.inspect();
    const rules::Board& b = in.board();
    // The tutorial asks for its own slides; rotations and tool targets are not slides.
    if (board.getChildByTag(HelloWorld::kTutorialTag) || !in.view().isTouchOn() || !in.isIdle() ||
        in.turns().pending() != 0 || b.moveMode != 1 || in.arming().armed() || in.rules().gameEnded())
        return false;
    // The planner's slide. It looks ahead on a copy of the game with a generator of its own seeded by the
    // position, so the same position gives the same hint and the game's random source is never drawn
    // from; its settings bound the work to a few milliseconds. The hint shows slides: the power is the
    // player's own button.
    rules::PlanSettings settings = rules::hintPlanSettings();
    settings.power = false;
    const std::optional<rules::Move> move = rules::planMove(rules::snapshot(in.rules()), settings);
    if (!move || move->kind != rules::MoveKind::Slide)
        return false;
    const rules::GridPoint slide = move->cellGrid();
    board_ = &board;
    cells_ = b.cells;
    cell_ = slide;
    sync(&board, true);
    return true;
}

void BoardHint::hide() {
    cell_ = {-1, -1};
    board_ = nullptr;
    if (auto frame = frame_.lock())
        frame->removeFromParent(true);
    frame_.reset();
}

std::optional<rules::GridPoint> BoardHint::cell() const {
    if (cell_.column < 0)
        return std::nullopt;
    return cell_;
}

void BoardHint::sync(HelloWorld* board, bool boardTakesInput) {
    if (cell_.column < 0)
        return;
    engine::Node* host = board ? board->inspect().view().boardImage() : nullptr;
    if (!board || board != board_ || !boardTakesInput || !host || board->inspect().board().cells != cells_) {
        hide();
        return;
    }
    auto frame = frame_.lock();
    if (!frame || frame->getParent() != host) {
        if (frame)
            frame->removeFromParent(true);
        frame = FrameOutline::createHighlight({90, 230, 120, 255});
        // A soft fill over the line, and an arrow in the empty cell the line slides into.
        auto fill = engine::LayerColor::create({90, 230, 120, 60}, kPitch, kPitch);
        fill->setTag(kFillTag);
        frame->addChild(fill, -1);
        if (auto arrow = engine::LabelTTF::create(" ", "Helvetica-Bold", 64)) {
            arrow->setColor({40, 170, 80});
            arrow->setTag(kArrowTag);
            frame->addChild(arrow, 1);
        }
        host->addChild(frame, kZOrder);
        frame_ = frame;
    }
    // The line from the hinted cell up to the empty cell's neighbour: what the slide moves.
    const rules::GridPoint empty = board->inspect().board().emptyGrid;
    const int c = static_cast<int>(cell_.column), r = static_cast<int>(cell_.row);
    const int ec = static_cast<int>(empty.column), er = static_cast<int>(empty.row);
    const int nc = c == ec ? c : (c < ec ? ec - 1 : ec + 1);
    const int nr = r == er ? r : (r < er ? er - 1 : er + 1);
    const Vec2 a = host->convertToNodeSpace(board->inspect().cellCentreInWindow(c, r));
    const Vec2 z = host->convertToNodeSpace(board->inspect().cellCentreInWindow(nc, nr));
    const float minX = std::min(a.x, z.x) - kPitch / 2, minY = std::min(a.y, z.y) - kPitch / 2;
    const engine::Size size{std::abs(a.x - z.x) + kPitch, std::abs(a.y - z.y) + kPitch};
    frame->setPosition(minX, minY);
    frame->setContentSize(size);
    if (auto fill = std::dynamic_pointer_cast<engine::LayerColor>(frame->getChildByTag(kFillTag)))
        fill->setContentSize(size);
    if (auto arrow = std::dynamic_pointer_cast<engine::LabelTTF>(frame->getChildByTag(kArrowTag))) {
        const char* glyph = ec > c ? "→" : ec < c ? "←" : er > r ? "↓" : "↑";
        if (arrow->getString() != glyph)
            arrow->setString(glyph);
        const Vec2 e = host->convertToNodeSpace(board->inspect().cellCentreInWindow(ec, er));
        arrow->setPosition(e.x - minX, e.y - minY);
    }
}
