// The shelves on a real X server with a window manager (openbox): a shown shelf
// sits directly below the main window's frame, and follows the main window when
// it moves. Skips without an X display.
#include "DelegateFixture.h"
#include "ShellPrinters.h"
#include "core/Store.h"
#include "core/TestClips.h"
#include "platform/Application.h"
#include "platform/WindowSystem.h"
#include "shell/AppDelegate.h"
#include "shell/ShelfGeometry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tz {
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root's children, bottom to top.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t* c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    std::vector<xcb_window_t> order;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return order;
}

// The root child that holds `window` (the window manager's frame).
xcb_window_t topLevel(xcb_connection_t* c, xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root)
            return window;
        window = parent;
    }
}

using TestClips::textClip;

TEST(ShelfStackingX11, ShelfStaysBelowTheMainWindowAndFollowsIt)
{
    xcb_connection_t* c = connection();
    if (!c)
        GTEST_SKIP() << "needs an X display";
    DelegateFixture launched("Stacking.");
    AppDelegate& delegate = launched.launch();
    ClipWindow& main = *delegate.mainWindow();
    ClipWindow& stack = *delegate.stackShelf();
    ASSERT_TRUE(waitUntil([&] { return main.isVisible() && topLevel(c, xcb_window_t(main.winId())) != main.winId(); }))
        << "the window manager never framed the main window";

    Store& store = delegate.store();
    store.setClips({textClip(QStringLiteral("one"))});
    store.toggle(store.clips().front(), false);
    const auto settled = [&] {
        return stack.isVisible() && stack.alpha() == 1
               && stack.frame() == ShelfGeometry::target(main.frame(), ShelfSide::Left);
    };
    ASSERT_TRUE(waitUntil(settled));

    // The window manager may still raise the main window as it activates it;
    // the shelf follows it there.
    const auto shelfBelowFrame = [&] {
        const auto order = stackingOrder(c);
        const auto frame = std::find(order.begin(), order.end(), topLevel(c, xcb_window_t(main.winId())));
        const auto shelf = std::find(order.begin(), order.end(), xcb_window_t(stack.winId()));
        return frame != order.end() && shelf != order.end() && shelf + 1 == frame;
    };
    EXPECT_TRUE(waitUntil(shelfBelowFrame)) << "the shelf is not directly below the main window";

    main.move(main.pos() + QPoint(60, 40));
    EXPECT_TRUE(waitUntil(settled)) << "the shelf did not follow the main window";
}

// Regular windows are listed in the taskbar, an accessory application's are
// not; the shelves hang on the main window and never are.
TEST(TaskbarX11, OnlyARegularApplicationsMainWindowIsListed)
{
    if (!connection())
        GTEST_SKIP() << "needs an X display";
    DelegateFixture launched("Taskbar.");
    AppDelegate& delegate = launched.launch();
    ClipWindow& main = *delegate.mainWindow();
    ClipWindow& stack = *delegate.stackShelf();
    ASSERT_TRUE(waitUntil([&] { return main.isVisible(); }));
    EXPECT_FALSE(WindowSystem::skipsTaskbar(main.windowHandle()));

    Store& store = delegate.store();
    store.setClips({textClip(QStringLiteral("one"))});
    store.toggle(store.clips().front(), false);
    ASSERT_TRUE(waitUntil([&] { return stack.isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return WindowSystem::skipsTaskbar(stack.windowHandle()); }));

    Application::setActivationPolicy(ActivationPolicy::Accessory);
    EXPECT_TRUE(waitUntil([&] { return WindowSystem::skipsTaskbar(main.windowHandle()); }));
    Application::setActivationPolicy(ActivationPolicy::Regular);
    EXPECT_TRUE(waitUntil([&] { return !WindowSystem::skipsTaskbar(main.windowHandle()); }));
    EXPECT_TRUE(WindowSystem::skipsTaskbar(stack.windowHandle()));
}

// The pixel of the screen at (x, y), as 0xRRGGBB; what the screen shows there,
// windows included.
uint32_t screenPixel(xcb_connection_t* c, int x, int y)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
    if (!image)
        return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image), std::min<int>(4, xcb_get_image_data_length(image)));
    std::free(image);
    return pixel & 0xffffff;
}

// Without a compositor the card's corners show the desktop, not a grey square.
TEST(WindowShapeX11, CornersOutsideTheCardShowTheDesktop)
{
    xcb_connection_t* c = connection();
    if (!c)
        GTEST_SKIP() << "needs an X display";
    if (WindowSystem::hasCompositor())
        GTEST_SKIP() << "a compositor runs: the corners are translucent instead";
    const uint32_t desktop = 0x3060a0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &desktop);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    xcb_flush(c);

    DelegateFixture launched("Shape.");
    AppDelegate& delegate = launched.launch();
    ClipWindow& main = *delegate.mainWindow();
    ASSERT_TRUE(waitUntil([&] { return main.isVisible() && main.windowHandle()->isExposed(); }));
    const QRect frame = main.geometry();
    const QPoint corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    const QPoint inward[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    EXPECT_TRUE(waitUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (screenPixel(c, corners[i].x() + inward[i].x(), corners[i].y() + inward[i].y()) != desktop)
                return false;
        return true;
    })) << "a corner pixel shows " << std::hex << screenPixel(c, frame.x() + 1, frame.y() + 1);
    // The card itself is drawn: the middle of its header is not the desktop.
    EXPECT_NE(screenPixel(c, frame.center().x(), frame.y() + 20), desktop);
}

// A compositing manager starting or stopping while we run: the window keeps its
// cut until it can be made translucent, and gets it back as soon as the compositor goes.
TEST(WindowShapeX11, CutComesAndGoesWithTheCompositorsSelection)
{
    xcb_connection_t* c = connection();
    if (!c)
        GTEST_SKIP() << "needs an X display";
    if (WindowSystem::hasCompositor())
        GTEST_SKIP() << "a compositor runs already";
    DelegateFixture launched("Compositor.");
    AppDelegate& delegate = launched.launch();
    ClipWindow& main = *delegate.mainWindow();
    ASSERT_TRUE(waitUntil([&] { return main.isVisible() && main.windowHandle()->isExposed(); }));
    EXPECT_FALSE(main.mask().isEmpty()) << "cut to the card without a compositor";

    // Another client takes the selection, as a compositing manager does at start.
    xcb_connection_t* manager = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(manager));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
    const xcb_window_t owner = xcb_generate_id(manager);
    xcb_create_window(manager, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    static constexpr char selection[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        manager, xcb_intern_atom(manager, 0, sizeof selection - 1, selection), nullptr);
    ASSERT_TRUE(atom);
    xcb_set_selection_owner(manager, owner, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    xcb_flush(manager);
    ASSERT_TRUE(waitUntil([] { return WindowSystem::hasCompositor(); }));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(main.mask().isEmpty()) << "an opaque window keeps its cut";

    // Shown anew, the window is made translucent and needs no cut.
    delegate.hide();
    delegate.show();
    ASSERT_TRUE(waitUntil([&] { return main.isVisible() && main.windowHandle()->isExposed(); }));
    EXPECT_TRUE(main.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(main.mask().isEmpty());

    // The compositor goes while the window is up: the cut comes back at once.
    xcb_disconnect(manager);
    EXPECT_TRUE(waitUntil([&] { return !main.mask().isEmpty(); })) << "the selection's owner left";
}

}  // namespace
}  // namespace tz
