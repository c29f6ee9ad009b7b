#include "KeysOverlay.h"

#include "AlertLayer.h"
#include "GameFixture.h"
#include "ModeSelect.h"

#include <gtest/gtest.h>

namespace {

class KeysOverlayTest : public testsupport::GameFixture {};

// The quit question's OK leaves its alert on the stack (the application ends) with the stack as its only
// owner. Closing the list of keys rebuilds the stack without the list: the alert must survive that, in its
// place, whether the list lay over it or under it. Under ASan a freed alert faults here.
TEST_F(KeysOverlayTest, ClosingKeepsTheOtherPopupsAliveAndInOrder) {
    for (const bool listFirst : {false, true}) {
        SCOPED_TRACE(listFirst ? "the list under the alert" : "the list over the alert");
        run(ModeSelect::scene());
        auto& popups = gm().popups;
        popups.clear();
        KeysOverlay* keys = listFirst ? KeysOverlay::show() : nullptr;
        gm().alert(AlertQuit);
        frames(1);
        auto* alert = dynamic_cast<AlertLayer*>(popups.back());
        ASSERT_NE(alert, nullptr);
        alert->on_click_ok(nullptr);
        ASSERT_EQ(alert->getParent(), nullptr);
        if (!listFirst)
            keys = KeysOverlay::show();
        ASSERT_NE(keys, nullptr);
        ASSERT_EQ(popups.size(), 2u);
        keys->close();
        frames(1);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups.back(), alert);
        EXPECT_EQ(alert->popupName(), "alert:" + std::to_string(AlertQuit));
        popups.clear();
    }
}

} // namespace
