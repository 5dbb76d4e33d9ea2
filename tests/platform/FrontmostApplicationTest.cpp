#include "platform/FrontmostApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

namespace tz {
namespace {

// Plays the window manager: makes windows and names the active one on the root.
class WindowManagerStandIn {
public:
    // Connects to the display named by DISPLAY, uses the first screen's root, and interns the
    // active-window atom once here.
    WindowManagerStandIn()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        static constexpr char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_activeWindow = reply->atom;
        std::free(reply);
    }

    // Clears the active-window property so no later test sees a window from this one, and syncs so
    // the deletion reaches the server before the disconnect.
    ~WindowManagerStandIn()
    {
        xcb_delete_property(m_connection, m_root, m_activeWindow);
        sync();
        xcb_disconnect(m_connection);
    }

    // Makes a 10x10 input-only window under parent, or under the root when no parent is given; it
    // is not mapped here.
    xcb_window_t window(const QByteArray& wmClass, xcb_window_t parent = XCB_WINDOW_NONE)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent ? parent : m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // WM_CLASS is stored exactly as given, so its embedded NULs split it into instance and
        // class; an empty value leaves it unset, as for a frame or a bare window.
        if (!wmClass.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                uint32_t(wmClass.size()), wmClass.constData());
        return window;
    }

    // Makes `window` the owner of the CLIPBOARD selection (none: nobody owns it).
    void ownClipboard(xcb_window_t window)
    {
        xcb_set_selection_owner(m_connection, window, clipboard(), XCB_CURRENT_TIME);
        sync();
    }

    // Records pid as the window's _NET_WM_PID, a single 32-bit CARDINAL.
    void setProcess(xcb_window_t window, uint32_t pid)
    {
        static constexpr char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, reply->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::free(reply);
        sync();
    }

    xcb_window_t clipboardOwner()
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, clipboard()), nullptr);
        // A failed query counts as no owner.
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    // Writes the window into the root's _NET_ACTIVE_WINDOW; XCB_WINDOW_NONE there means no window
    // is active.
    void activate(xcb_window_t window)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_activeWindow, XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }

private:
    xcb_atom_t clipboard()
    {
        static constexpr char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // Qt's connection reads after the server has applied everything sent here.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeWindow = 0;
};

void writeFile(const QString& path, const QByteArray& contents)
{
    // Creates missing parent folders first, since the entries sit in applications/ and in
    // subfolders of it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

TEST(FrontmostApplicationTest, NamesTheApplicationOfTheActiveWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server and Qt on xcb";
    QTemporaryDir home;
    QTemporaryDir system;
    // Both data locations point into temporary folders, so installed desktop entries cannot match.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    writeFile(home.filePath("applications/alpha-editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Alpha Editor\nStartupWMClass=TzAlpha\n");
    // Spaces around = and an entry in a vendor subfolder must still be read.
    writeFile(system.filePath("applications/vendor/tzbeta.desktop"), "[Desktop Entry]\nName = Beta Viewer\n");
    writeFile(home.filePath("applications/tzgamma.desktop"), "[Desktop Entry]\nName=By File Name\n");
    // Both this entry and tzgamma.desktop could name TzGamma. The case expects StartupWMClass to
    // win even though its case differs, and the Name in the action section must not be taken.
    writeFile(system.filePath("applications/gamma.desktop"),
              "[Desktop Entry]\nName=Gamma Player\nStartupWMClass=tzgamma\n[Desktop Action New]\nName=New Window\n");

    WindowManagerStandIn windowManager;
    struct Case {
        const char* name;
        QByteArray wmClass;  // instance and class, each ending in NUL
        bool framed;         // the active window is a frame around the client
        QString expected;
    };
    const std::vector<Case> cases{
        {"StartupWMClass", QByteArray("alpha\0TzAlpha\0", 14), false, "Alpha Editor"},
        {"file name in any case, in a subfolder", QByteArray("beta\0TZBETA\0", 12), false, "Beta Viewer"},
        {"StartupWMClass before a file name", QByteArray("gamma\0TzGamma\0", 14), false, "Gamma Player"},
        {"no entry: the class itself", QByteArray("delta\0TzDelta\0", 14), false, "TzDelta"},
        {"frame: the class of the client inside", QByteArray("zeta\0TzZeta\0", 12), true, "TzZeta"},
    };
    for (const Case& c : cases) {
        // A framed case puts the client inside an unnamed frame and activates the frame.
        const xcb_window_t frame = c.framed ? windowManager.window({}) : xcb_window_t(XCB_WINDOW_NONE);
        const xcb_window_t client = windowManager.window(c.wmClass, frame);
        windowManager.activate(c.framed ? frame : client);
        // value_or turns none into text, so a miss prints in the failure message.
        EXPECT_EQ(FrontmostApplication::name().value_or("(none)").toStdString(), c.expected.toStdString()) << c.name;
    }
    // With no active window, name() must give none.
    windowManager.activate(XCB_WINDOW_NONE);
    EXPECT_EQ(FrontmostApplication::name(), std::nullopt) << "no active window";
}

// The program that owns the clipboard names the change before the active
// window does; our own windows never name one.
TEST(FrontmostApplicationTest, NamesTheClipboardOwnerFirstAndNeverItself)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server and Qt on xcb";
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", home.path().toLocal8Bit());
    writeFile(home.filePath("applications/terminal.desktop"),
              "[Desktop Entry]\nName=Tz Terminal\nExec=/usr/bin/tzterm --login\nStartupWMClass=TzTerm\n");
    writeFile(home.filePath("applications/sleeper.desktop"), "[Desktop Entry]\nName=Sleeper\nExec=sleep 1\n");
    WindowManagerStandIn windowManager;
    // TzEditor has no desktop entry, so its class is its name.
    const xcb_window_t editor = windowManager.window(QByteArray("editor\0TzEditor\0", 16));
    windowManager.activate(editor);

    // The terminal's text area owns the clipboard; the class is on its top-level window.
    const xcb_window_t terminal = windowManager.window(QByteArray("tzterm\0TzTerm\0", 14));
    // An unnamed child of the terminal owns the clipboard, so the name must come from its
    // top-level parent's class through StartupWMClass.
    windowManager.ownClipboard(windowManager.window({}, terminal));
    EXPECT_EQ(FrontmostApplication::name(), QStringLiteral("Tz Terminal"));
    // Capture asks on its own queue.
    EXPECT_EQ(std::async(std::launch::async, FrontmostApplication::name).get(), QStringLiteral("Tz Terminal")) << "off the GUI thread";

    // A bare window: the program of its process, by the entry that runs it.
    QProcess sleeper;
    // The entry's Exec runs sleep with a different argument, so the match is by program, not by
    // the whole command line.
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const xcb_window_t bare = windowManager.window({});
    // The bare window has no class, only the sleeper's pid.
    windowManager.setProcess(bare, uint32_t(sleeper.processId()));
    windowManager.ownClipboard(bare);
    EXPECT_EQ(FrontmostApplication::name(), QStringLiteral("Sleeper"));
    sleeper.kill();
    sleeper.waitForFinished();

    // Nobody owns it: the active window's application.
    windowManager.ownClipboard(XCB_WINDOW_NONE);
    EXPECT_EQ(FrontmostApplication::name(), QStringLiteral("TzEditor"));

    // Our own window is active: nothing can be told.
    QWindow ours;
    // create() gives the window a native X id without showing it.
    ours.create();
    windowManager.activate(xcb_window_t(ours.winId()));
    EXPECT_EQ(FrontmostApplication::name(), std::nullopt);
    EXPECT_EQ(std::async(std::launch::async, FrontmostApplication::name).get(), std::nullopt) << "off the GUI thread";
}

// xclip from a shell forks: the process the X server recorded for the connection
// exits at once and its child owns the clipboard. The name comes from the child
// that still holds the connection.
TEST(FrontmostApplicationTest, NamesAForkingOwnerWhoseFirstProcessIsGone)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server and Qt on xcb";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs xclip";
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", home.path().toLocal8Bit());
    WindowManagerStandIn windowManager;
    // With no active window, the name can only come from the clipboard owner.
    windowManager.activate(XCB_WINDOW_NONE);
    for (int copy = 0; copy < 10; ++copy) {
        // The owner before the copy, used to see when xclip's child has taken over.
        const xcb_window_t before = windowManager.clipboardOwner();
        QProcess shell;
        shell.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("printf 'copy %1' | xclip -selection clipboard -i").arg(copy)});
        // The shell returns once xclip's first process has exited.
        ASSERT_TRUE(shell.waitForFinished(30000)) << "copy " << copy;
        QElapsedTimer waited;
        waited.start();
        // Polls every 10 ms for up to 30 s, since the child may take the selection after the shell
        // returns.
        while (windowManager.clipboardOwner() == before && waited.elapsed() < 30000)
            QThread::msleep(10);
        ASSERT_NE(windowManager.clipboardOwner(), before) << "copy " << copy << ": xclip never took the clipboard";
        // No desktop entries exist here, so the expected name is the program's own.
        EXPECT_EQ(FrontmostApplication::name().value_or("(none)"), QStringLiteral("xclip")) << "copy " << copy;
    }
    // Taking the clipboard back ends the last xclip.
    windowManager.ownClipboard(windowManager.window({}));
    // Then the selection is released, so later tests start with no owner.
    windowManager.ownClipboard(XCB_WINDOW_NONE);
}

}  // namespace
}  // namespace tz
