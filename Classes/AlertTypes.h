#pragma once

#include <functional>

#include "rules/Alerts.h"

// Kinds of modal message, as GameManager::alert takes them: the alert kinds of the rules under the names the
// screens use, so the numbers have one home.
enum AlertTypes : int {
    AlertNoGold = static_cast<int>(rules::Alert::NoGold),
    AlertEndGame = static_cast<int>(rules::Alert::EndGame),
    AlertSoldOut = static_cast<int>(rules::Alert::SoldOut),
    AlertNoEnergy = static_cast<int>(rules::Alert::NoEnergy),
    AlertRobot = static_cast<int>(rules::Alert::Robot),
    AlertFirstDazhao = static_cast<int>(rules::Alert::FirstDazhao),
    AlertBall = static_cast<int>(rules::Alert::Ball),
    AlertAlien = static_cast<int>(rules::Alert::Alien),
    AlertLarge = static_cast<int>(rules::Alert::Large),
    Alert100 = static_cast<int>(rules::Alert::Hundred),
    AlertBuyDazhao = static_cast<int>(rules::Alert::BuyDazhao),
    AlertNoTwo = static_cast<int>(rules::Alert::NoTwo),
    AlertReset = static_cast<int>(rules::Alert::Reset),
    AlertQuit = static_cast<int>(rules::Alert::Quit),
};

// What the caller of an alert wants done when the player answers it; the alert first plays the click and
// closes. Empty answers only close.
struct AlertAnswers {
    std::function<void()> ok;
    std::function<void()> cancel;
};
