#include "rules/Refill.h"

namespace rules {

namespace {

// A robot may come once ten new items have dropped since the last one, unless the pass blocks it.
// The pool's last entry is left out otherwise (the robot once added, A3 before that).
bool robotMayCome(const Board& board) {
    return !board.robotSpawnBlocked && board.lastRobot + 1 > 9;
}

} // namespace

double RefillChances::probability(ItemId item) const {
    if (forced != ITEM_HOLE)
        return item == forced ? 1.0 : 0.0;
    int n = 0;
    for (int k = 0; k < count; ++k)
        n += items[k] == item;
    return count > 0 ? static_cast<double>(n) / count : 0.0;
}

RefillChances refillChances(const Board& board, bool tutorial) {
    RefillChances c;
    const int size = static_cast<int>(board.spawnPool.size());
    c.items = board.spawnPool.data();
    c.count = robotMayCome(board) ? size : size - 1;
    if (tutorial && !board.tutorialBallGiven)
        c.forced = BALL;
    return c;
}

ItemId drawRefill(Board& board, bool tutorial, RandomSource& random) {
    const RefillChances c = refillChances(board, tutorial);
    const bool robotMay = robotMayCome(board);
    board.lastRobot += 1;
    ItemId v = c.items[random.among(c.count)];
    if (robotMay && v == ROBOT) {
        board.robotSpawnBlocked = true;
        board.lastRobot = 0;
    }
    if (c.forced != ITEM_HOLE) {
        v = c.forced;
        board.tutorialBallGiven = true;
    }
    return v;
}

} // namespace rules
