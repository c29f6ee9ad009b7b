/*
 * Lookup tables for the rules: an item id goes in, and its picture, its successor, its merge
 * reward or its merge sound comes out. Nothing here keeps state, so the functions can be called in
 * any order. Robots come in five ids, one per facing, so they are matched with isRobot instead of
 * by a single id.
 */
#include "rules/Catalogue.h"
#include "rules/Sounds.h"

namespace rules {

const char* imageNameForItem(ItemId id) {
    switch (id) {
    case ITEM_HOLE:
        return "_n.png";
    case ITEM_EMPTY:
        return "e.png";
    case A1:
        return "a1.png";
    case A2:
        return "a2.png";
    case A3:
        return "a3.png";
    case A4:
        return "a4.png";
    case A5:
        return "a5.png";
    case A6:
        return "a6.png";
    case A7:
        return "a7.png";
    case A8:
        return "a8.png";
    case A9A:
        return "a9a.png";
    case B1:
        return "b1.png";
    case B2:
        return "b2.png";
    case B3:
        return "b3.png";
    case B4:
        return "b4.png";
    case B5:
        return "b5.png";
    case BALL:
        return "c.png";
    case BIG_BALL:
        return "cc.png";
    case ROBOT:
        return "d.png";
    case ROBOT_UP:
        return "d1.png";
    case ROBOT_RIGHT:
        return "d2.png";
    case ROBOT_DOWN:
        return "d3.png";
    case ROBOT_LEFT:
        return "d4.png";
    case MERGED_ROBOT:
        return "dd.png";
    case TOP_ROBOT:
        return "ddd.png";
    case 30:
        return "gallerys1.png";
    case 31:
        return "gallerys2.png";
    case 32:
        return "gallerys3.png";
    case 33:
        return "gallerys4.png";
    case 34:
        return "gallerys5.png";
    case 35:
        return "gallerys6.png";
    case 36:
        return "gallerys7.png";
    case 37:
        return "gallerys8.png";
    case 38:
        return "gallerys9.png";
    default:
        return "icon.png";
    }
}

// Ids outside the robot range fall back to the plain face, so a caller always gets a usable name.
const char* robotFaceImage(ItemId state) {
    return isRobot(state) ? imageNameForItem(state) : "d.png";
}

ItemId chainSuccessor(ItemId id) {
    if (isRobot(id))
        return MERGED_ROBOT;
    // A8 lies inside the A1..B4 range tested next, so it must be caught first; otherwise 7 would
    // become 8 instead of 30.
    if (id == A8)
        return COLLECTION_FIRST;
    if ((id >= A1 && id <= B4) || id == BALL || id == MERGED_ROBOT)
        return id + 1;
    return -1;
}

// The size matters only as "three" or "four and more": three A3 pay 16 points, four pay 32, and
// ten still pay 32. Balls pay steps instead of points, 5 or 8.
MergeReward mergeReward(ItemId id, int groupSize) {
    const bool big = groupSize >= 4;
    auto points = [big](int three) { return MergeReward{big ? three * 2 : three, 0}; };
    switch (id) {
    case A1:
    case B1:
        return points(1);
    case A2:
    case B2:
    case MERGED_ROBOT:
        return points(4);
    case A3:
    case B3:
        return points(16);
    case A4:
    case B4:
        return points(58);
    case A5:
        return points(200);
    case A6:
        return points(650);
    case A7:
        return points(2020);
    case A8:
        return points(6262);
    case BALL:
        return MergeReward{0, big ? 8 : 5};
    default:
        // Covers the robot ids 16..20; what is left, such as the top items and the collection,
        // earns nothing.
        if (isRobot(id))
            return points(1);
        return {};
    }
}

// Takes the item that was made, not the ones merged. The ranges start at 1 and 10 because 0 and 9
// begin their chains, and both give 0.
int mergeSoundFor(ItemId newId) {
    if (newId >= 1 && newId <= 8)
        return SoundMergeChain;
    if (newId >= 30)
        return SoundMergeCollection;
    if (newId >= 10 && newId <= 14)
        return SoundMergeSecondChain;
    if (newId == 21 || newId == 22)
        return SoundMergeRobot;
    if (newId == 15)
        return SoundMergeBigBall;
    return 0;
}

} // namespace rules
