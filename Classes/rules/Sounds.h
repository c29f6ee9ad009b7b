#pragma once

namespace rules {

// Sound effect numbers: effect n plays "n_sound.mp3"; 0 and 1 both play the button click. Named by what
// they sound for; the numbers are what the log and recorded runs show.
enum SoundEffectTypes : int {
    SoundClickSpare = 0, // same file as the click; nothing plays it
    SoundClick = 1,      // a button, closing a pop-up, the back key, sound switched on
    SoundMoveSpent = 2,  // a slide or rotation has spent its move
    SoundMergeChain = 3, // a main-chain item made
    SoundMergeRobot = 4, // a merged robot made
    SoundMergeSecondChain = 5,
    SoundMergeBigBall = 6,
    SoundToolTwo = 7,
    SoundToolBomb = 8,
    SoundToolShuffle = 9,
    SoundPowerFull = 10, // the special-power meter has filled
    SoundPowerUsed = 11,
    SoundMergeCollection = 12, // a collection item made
    SoundRefused = 13,         // not enough gold, a board touch not accepted
    SoundNotNow = 14,          // a tool or the special power that cannot be used now
    SoundNextMove = 15,        // the board ready for the next move
    SoundUnused16 = 16,
    SoundUnused17 = 17,
    SoundResultsBounce = 18, // each bounce-in of the results panel
};

} // namespace rules
