// The viewer panel on a real X server under a window manager (openbox): its
// outer frame, title bar included, is the frame it computes, and a click on
// another program's window closes it however often it was shown. Skips without
// an X display.
#include "ShellPrinters.h"
#include "core/TestClips.h"
#include "shell/QuickLookController.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tz {
namespace {

constexpr int limitMs = 15000;  // a bound for a loaded machine, not a speed requirement

// Another program's window on a connection of its own, unmanaged like a panel's:
// a click on it takes no focus, so only the click itself can tell.
class OtherWindow {
public:
    explicit OtherWindow(const QRect& frame) : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherWindow() { xcb_disconnect(m_connection); }

    bool isViewable()
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    // Where the window is on the screen now (the window manager may have moved it).
    QPoint centre()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, m_window, root, 0, 0), nullptr);
        xcb_get_geometry_reply_t* size =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_window), nullptr);
        const QPoint centre = at && size ? QPoint(at->dst_x + size->width / 2, at->dst_y + size->height / 2) : QPoint();
        std::free(at);
        std::free(size);
        return centre;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

using TestClips::textClip;

class ViewerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server and Qt on xcb";
        owner.setGeometry(300, 200, 476, 560);
        owner.show();
        ASSERT_TRUE(waitUntil([&] { return owner.windowHandle() && owner.windowHandle()->isExposed(); }, limitMs));
        controller.setOwner(&owner);
    }

    // The frame the panel computes for the owner where it is now, in Qt's coordinates.
    QRect computedFrame() const
    {
        const QRectF primary = ScreenRect::primaryGeometry();
        const ScreenRect visible = ScreenRect::fromQt(QRectF(owner.screen()->availableGeometry()), primary);
        return QuickLookController::frame(ScreenRect::fromQt(QRectF(owner.frameGeometry()), primary), visible)
            .toQt(primary)
            .toRect();
    }

    QWidget owner;
    QuickLookController controller;
};

TEST_F(ViewerX11Test, TheOuterFrameIsTheComputedFrame)
{
    for (int show = 1; show <= 2; ++show) {
        controller.show(textClip(QStringLiteral("framed")), std::nullopt, false);
        QWidget* panel = controller.panel();
        ASSERT_TRUE(panel);
        const QRect expected = computedFrame();
        EXPECT_TRUE(waitUntil(
            [&] { return panel->frameGeometry() != panel->geometry() && panel->frameGeometry() == expected; },
            limitMs))
            << "show " << show << ": the outer frame is " << panel->frameGeometry().x() << ','
            << panel->frameGeometry().y() << ' ' << panel->frameGeometry().width() << 'x'
            << panel->frameGeometry().height() << ", computed " << expected.x() << ',' << expected.y() << ' '
            << expected.width() << 'x' << expected.height();
        EXPECT_TRUE(owner.screen()->availableGeometry().contains(panel->frameGeometry())) << "show " << show;
        controller.dismiss(false);
    }
}

TEST_F(ViewerX11Test, AClickOnAnotherProgramClosesThePanelShownTwice)
{
    // In a corner that the panel, centred on the owner, leaves free.
    OtherWindow other(QRect(1150, 680, 100, 90));
    ASSERT_TRUE(waitUntil([&] { return other.isViewable(); }, limitMs));
    for (int shows = 1; shows <= 3; ++shows) {
        for (int i = 0; i < shows; ++i)
            controller.show(textClip(QStringLiteral("shown %1").arg(i)), std::nullopt, false);
        ASSERT_TRUE(waitUntil([&] { return controller.panel()->windowHandle()->isExposed(); }, limitMs));
        ASSERT_FALSE(controller.panel()->frameGeometry().contains(other.centre()));
        // Leftovers of the earlier shows' monitors go first, as they would between the user's actions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QPoint at = other.centre();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                                 QString::number(at.y()), QStringLiteral("click"),
                                                                 QStringLiteral("1")}),
                  0);
        EXPECT_TRUE(waitUntil([&] { return !controller.isShown(); }, limitMs))
            << "shown " << shows << " times, the panel stayed up after a click on another program";
        controller.dismiss(false);
    }
}

}  // namespace
}  // namespace tz
