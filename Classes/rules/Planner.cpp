/*
 * Chooses a move by playing sampled futures on copies of the game. planMove narrows the legal
 * moves to candidates, plays each one and then greedyMove's choices for a few moves, and adds up
 * positionWorth of where the futures end; the highest total wins. The caller's state is never
 * changed, and the generators are seeded from the position and the given seed, so chance enters
 * from nowhere else.
 */
#include "rules/Planner.h"

#include <algorithm>
#include <vector>

namespace rules {

namespace {

// The result depends on the order of the values mixed in, so the same ids in other cells hash
// differently. It also serves to derive separate seeds from one seed.
uint64_t mix(uint64_t h, uint64_t v) {
    // splitmix64's finaliser over the running hash.
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 31;
    return h;
}

int goldPrice(const Move& m) {
    switch (m.kind) {
    case MoveKind::BuyPower:
        return POWER_PRICE;
    case MoveKind::Shuffle:
        return toolPrice(Tool::Shuffle).gold;
    case MoveKind::Bomb:
        return toolPrice(Tool::Bomb).gold;
    case MoveKind::Two:
        return toolPrice(Tool::Two).gold;
    default:
        return 0;
    }
}

// What an item standing on the board is worth towards the merge it may take part in: a third of the
// points a group of three of it pays.
const std::array<double, 32> itemPotential = [] {
    std::array<double, 32> a{};
    for (ItemId v = 0; v < 32; ++v)
        a[static_cast<size_t>(v)] = mergeReward(v, 3).points / 3.0;
    return a;
}();

} // namespace

PlanSettings hintPlanSettings() {
    return PlanSettings{};
}

PlanSettings strongPlanSettings() {
    PlanSettings s;
    s.rollouts = 10;
    s.depth = 8;
    s.tools = true;
    s.shortlist = 6;
    s.goldReserve = 100;
    return s;
}

uint64_t positionHash(const GameState& state) {
    const Board& b = state.board;
    uint64_t h = 0x5EED;
    // The offset lifts small negative cell values to zero or above before the unsigned cast.
    for (ItemId v : b.cells)
        h = mix(h, static_cast<uint64_t>(v + 16));
    // The spawn pool counts by its size alone, and collectionMade, tutorial and ended are left
    // out, so equal hashes do not prove equal states. That is enough for seeding, which is what
    // planMove uses it for.
    for (int v : {b.score, b.stepLeft, b.stepSpend, b.dazhaoPercent, static_cast<int>(b.dazhaoying),
                  b.dazhaoLeft, b.moveMode, b.lastRobot, static_cast<int>(b.spawnPool.size()), state.gold,
                  state.shuffleLeft, state.bombLeft, state.twoLeft, state.collectionEver})
        h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(v)));
    return h;
}

double positionWorth(const GameState& state, const PlanSettings& settings) {
    const Board& b = state.board;
    double worth = b.score + settings.goldWorth * state.gold;
    // After the end, steps left and items on the board can earn nothing more. With goldWorth 2, a
    // score of 500 and 30 gold are then worth 560.
    if (state.ended)
        return worth;
    worth += settings.stepWorth * b.stepLeft;
    if (settings.buildWorth != 0) {
        double built = 0;
        for (ItemId v : b.cells)
            if (v >= 0 && v < 32)
                built += itemPotential[static_cast<size_t>(v)];
        worth += settings.buildWorth * built;
    }
    return worth;
}

// Takes the first that applies: a full meter, the best rotation, a greedy slide, a shuffle. It
// returns nullopt when none does, even if a bomb, a two or buying the power is still possible.
std::optional<Move> greedyMove(const GameState& state, BotRandom& rng) {
    if (state.ended)
        return std::nullopt;
    const Board& b = state.board;
    if (!b.dazhaoying && b.dazhaoPercent >= 100)
        return Move::of(MoveKind::FirePower);
    if (b.moveMode == MOVE_ROTATION) {
        Move best = Move::rotate(true, 0, 1);
        int bestReward = -1;
        uint32_t ties = 0;
        for (bool vertical : {true, false})
            for (int line = 0; line < BOARD_SIDE; ++line)
                for (int shift = 1; shift < BOARD_SIDE; ++shift) {
                    const int reward = rotationReward(b, vertical, line, shift);
                    if (reward > bestReward) {
                        bestReward = reward;
                        best = Move::rotate(vertical, line, shift);
                        // A new best restarts the count. The k-th equal rotation then replaces the
                        // held one with chance 1/k, so of three equals each ends up chosen about a
                        // third of the time, without a list of them.
                        ties = 1;
                    } else if (reward == bestReward && rng.next() % ++ties == 0) {
                        best = Move::rotate(vertical, line, shift);
                    }
                }
        return best;
    }
    const GridPoint g = chooseGreedySlide(b, rng);
    // A negative column means that no slide was found.
    if (g.column >= 0)
        return Move::slide(convertToIDX(g));
    if (!b.dazhaoying && state.shuffleLeft >= 1 && state.gold >= toolPrice(Tool::Shuffle).gold)
        return Move::of(MoveKind::Shuffle);
    return std::nullopt;
}

std::optional<Move> planMove(const GameState& state, const PlanSettings& settings, uint64_t seed) {
    std::vector<Move> legal;
    legalMoves(state, legal);
    if (legal.empty())
        return std::nullopt;
    const Board& b = state.board;
    // Without a slide or rotation, a shuffle is considered even if tools are off or it would cut
    // into the gold reserve.
    bool anyMove = false;
    for (const Move& m : legal)
        anyMove = anyMove || m.kind == MoveKind::Slide || m.kind == MoveKind::Rotate;
    // The candidates: every slide and the free power; while the power runs the best-paying rotations;
    // with tools, the shortlist of the others by what they pay at once. A board whose lines are all
    // covered may always shuffle.
    std::vector<Move> candidates;
    std::vector<std::pair<double, Move>> ranked;
    for (const Move& m : legal) {
        if (m.kind == MoveKind::Slide || (m.kind == MoveKind::FirePower && settings.power)) {
            candidates.push_back(m);
        } else if (m.kind == MoveKind::Rotate) {
            // Up to 60 rotations are ranked by their reward alone, which costs no playout; those
            // that make the shortlist are played out below.
            ranked.emplace_back(rotationReward(b, m.vertical, m.line, m.shift), m);
        } else if ((settings.tools && state.gold - goldPrice(m) >= settings.goldReserve) ||
                   (!anyMove && m.kind == MoveKind::Shuffle)) {
            GameState s = state;
            // Each trial starts from the same seed, so the gains differ through the move and not
            // through a luckier generator.
            BotRandom rng(mix(seed, 0x7001));
            apply(s, m, rng);
            ranked.emplace_back(positionWorth(s, settings) - positionWorth(state, settings), m);
        }
    }
    // Stable, so equal gains keep the order of legalMoves and the cut below does not vary.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    // At least one ranked move is kept even for a shortlist of 0, and never more than there are:
    // 60 rotations with a shortlist of 6 keep 6.
    const size_t keep = std::min(ranked.size(), static_cast<size_t>(std::max(settings.shortlist, 1)));
    for (size_t k = 0; k < keep; ++k)
        candidates.push_back(ranked[k].second);
    if (candidates.empty()) // every line covered and no shuffle: whatever else is left
        candidates = legal;
    if (candidates.size() == 1)
        return candidates.front();

    const uint64_t base = mix(positionHash(state), seed);
    std::optional<Move> best;
    double bestWorth = 0;
    for (const Move& candidate : candidates) {
        double total = 0;
        for (int r = 0; r < settings.rollouts; ++r) {
            // The seed depends on the rollout but not on the candidate: in rollout r all
            // candidates start with the same random stream, which takes part of the noise out of
            // comparing them.
            BotRandom rng(mix(base, static_cast<uint64_t>(r)));
            GameState s = state;
            apply(s, candidate, rng);
            // With depth 8 a future is the candidate and up to eight greedy moves. If none is
            // found or one is refused, the position reached so far is still valued.
            for (int d = 0; d < settings.depth && !s.ended; ++d) {
                const std::optional<Move> next = greedyMove(s, rng);
                if (!next || !apply(s, *next, rng))
                    break;
            }
            // A sum and not a mean, which is why the slide bonus below is multiplied by the number
            // of rollouts: with nowWorth 0.1 and 10 rollouts, a reward of 30 adds 30 in all, or 3
            // per future.
            total += positionWorth(s, settings);
        }
        // Sampled futures are noisy: what a slide pays now counts a little on top, so that of futures
        // that end alike the one that takes the points sooner wins.
        if (candidate.kind == MoveKind::Slide)
            total += settings.nowWorth * settings.rollouts * immediateReward(b, candidate.cellGrid());
        // The first candidate is taken whatever its total, as that may be below the initial 0.
        // Later ones must be strictly better, so on a tie the earlier stays.
        if (!best || total > bestWorth) {
            best = candidate;
            bestWorth = total;
        }
    }
    return best;
}

} // namespace rules
