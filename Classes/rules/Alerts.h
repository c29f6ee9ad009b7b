#pragma once

namespace rules {

// Every kind of modal message, the rules' and the screens' alike. The numbers are fixed: they choose the
// message image and are what the log and recorded runs show; 1, 2, 3, 6 and 8 are deliberately unused.
enum class Alert : int {
    NoGold = 0,
    EndGame = 4, // giving up from the pause menu
    SoldOut = 5,
    NoEnergy = 7,
    Robot = 9,        // first time six robots stand on the board
    FirstDazhao = 10, // first full meter
    Ball = 11,        // first ball merge
    Alien = 12,       // first robot merge
    Large = 13,       // first a4 made
    Hundred = 14,     // 100 moves left
    BuyDazhao = 15,   // first end of the special power
    NoTwo = 16,
    Reset = 17, // the pause menu's reset
    Quit = 18,  // the back key on the title screen
};

} // namespace rules
