#include "QtPrinters.h"
#include "shell/TrayMenuPlacement.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

// The menu opens beside the panel that holds the icon, on the screen's side of
// it, lined up with the icon and kept on the screen; never over the panel.
TEST(TrayMenuPlacementTest, TheMenuOpensBesideThePanelNextToTheIcon)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize menu(300, 170);
    const struct {
        const char* name;
        QRect icon, panel;
        QPoint topLeft;
    } cases[] = {
        {"panel at the top", {341, 1, 22, 28}, {340, 0, 600, 30}, {341, 30}},
        {"panel at the bottom", {341, 771, 22, 28}, {340, 770, 600, 30}, {341, 600}},
        {"icon at the right end of a top panel", {1257, 1, 22, 22}, {1180, 0, 100, 24}, {980, 24}},
        {"panel at the left", {2, 400, 22, 22}, {0, 0, 26, 800}, {26, 400}},
        {"panel at the right", {1256, 700, 22, 22}, {1254, 0, 26, 800}, {954, 630}},
        {"panel not told: beside the icon", {600, 776, 24, 24}, {600, 776, 24, 24}, {600, 606}},
        {"a panel that does not hold the icon counts as the icon", {600, 0, 24, 24}, {0, 500, 100, 30}, {600, 24}},
        {"on a second screen", {1300, 0, 22, 22}, {1280, 0, 1280, 24}, {1300, 24}},
    };
    for (const auto& c : cases) {
        const QRect onScreen = QRect(c.icon).intersects(screen) ? screen : QRect(1280, 0, 1280, 800);
        const QPoint at = TrayMenuPlacement::topLeft(c.icon, c.panel, menu, onScreen);
        EXPECT_EQ(at, c.topLeft) << c.name;
        const QRect opened(at, menu);
        EXPECT_FALSE(opened.intersects(c.panel.contains(c.icon) ? c.panel : c.icon)) << c.name;
        EXPECT_TRUE(onScreen.contains(opened)) << c.name;
    }
}

}  // namespace
}  // namespace tz
