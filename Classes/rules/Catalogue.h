#pragma once

#include "rules/Types.h"

namespace rules {

// Named ids of the catalogue.
enum Item : ItemId {
    A1 = 0,
    A2 = 1,
    A3 = 2,
    A4 = 3,
    A5 = 4,
    A6 = 5,
    A7 = 6,
    A8 = 7,
    A9A = 8,
    B1 = 9,
    B2 = 10,
    B3 = 11,
    B4 = 12,
    B5 = 13,
    BALL = 14,
    BIG_BALL = 15,
    ROBOT = 16,
    ROBOT_UP = 17,
    ROBOT_RIGHT = 18,
    ROBOT_DOWN = 19,
    ROBOT_LEFT = 20,
    MERGED_ROBOT = 21,
    TOP_ROBOT = 22,
    COLLECTION_FIRST = 30,
    COLLECTION_LAST = 38,
};

inline constexpr int COLLECTION_SIZE = 9;

// Image file of an item's view: "a1.png" ... "gallerys9.png"; "icon.png" for anything else.
const char* imageNameForItem(ItemId id);

// Face image of a robot state 16..20 ("d.png" .. "d4.png").
const char* robotFaceImage(ItemId state);

constexpr bool isRobot(ItemId id) {
    return id >= ROBOT && id <= ROBOT_LEFT;
}
constexpr bool isCollectionItem(ItemId id) {
    return id >= COLLECTION_FIRST && id <= COLLECTION_LAST;
}
constexpr bool isTopItem(ItemId id) {
    return id == B5 || id == BIG_BALL || id == TOP_ROBOT;
}

// Robots of every facing fold to 16, so that they group as one kind.
constexpr ItemId foldRobot(ItemId id) {
    return isRobot(id) ? ROBOT : id;
}

// Grouping equality: equal folded ids below 30.
constexpr bool alike(ItemId a, ItemId b) {
    ItemId fa = foldRobot(a);
    return fa == foldRobot(b) && fa < COLLECTION_FIRST;
}

// What three of `id` merge into, leaving out the collection draw: robots -> 21, a8 -> 30 (the
// collection item is chosen by the merge itself), others id + 1. -1 for ids that never merge.
ItemId chainSuccessor(ItemId id);

// A value a stored board may hold: -1, 0..22, 30..38.
constexpr bool isStorableCellValue(ItemId id) {
    return id == ITEM_EMPTY || (id >= 0 && id <= TOP_ROBOT) || isCollectionItem(id);
}

// Reward of merging a group of `groupSize` items of `id` (the table of the merge outcome).
struct MergeReward {
    int points = 0;
    int steps = 0;
};
MergeReward mergeReward(ItemId id, int groupSize);

// The SoundEffectTypes value a merge or two that produced `newId` plays; 0 for none.
int mergeSoundFor(ItemId newId);

} // namespace rules
