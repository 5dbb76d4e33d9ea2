#include "interface/OverlayScrollBar.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tz {
namespace {

// The indicator lies along the edge of its scroll bar's axis and drags it: a
// press at the far end of the track brings the view to its end, for either axis.
TEST(OverlayScrollBarTest, LiesAlongItsAxisAndScrollsIt)
{
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        const bool horizontal = orientation == Qt::Horizontal;
        QScrollArea area;
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->setFixedSize(horizontal ? QSize(2000, 100) : QSize(100, 2000));
        area.setWidget(content);
        area.resize(200, 200);
        QScrollBar* bar = horizontal ? area.horizontalScrollBar() : area.verticalScrollBar();
        auto* indicator = new OverlayScrollBar(bar, &area);
        area.show();
        ASSERT_GT(bar->maximum(), 0) << orientation;

        const QRect edge = horizontal ? QRect(0, 200 - OverlayScrollBar::barWidth, 200, OverlayScrollBar::barWidth)
                                      : QRect(200 - OverlayScrollBar::barWidth, 0, OverlayScrollBar::barWidth, 200);
        EXPECT_EQ(indicator->geometry(), edge) << orientation;
        const QPoint farEnd = horizontal ? QPoint(197, OverlayScrollBar::barWidth / 2)
                                         : QPoint(OverlayScrollBar::barWidth / 2, 197);
        QTest::mousePress(indicator, Qt::LeftButton, {}, farEnd);
        QTest::mouseRelease(indicator, Qt::LeftButton, {}, farEnd);
        EXPECT_EQ(bar->value(), bar->maximum()) << orientation;
    }
}

}  // namespace
}  // namespace tz
