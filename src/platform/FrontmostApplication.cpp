#include "FrontmostApplication.h"

#include "Paths.h"
#include "Xcb.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QHash>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace tz::FrontmostApplication {
namespace {

using Xcb::Reply;

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    return screen.rem > 0 ? screen.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 256);
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

xcb_window_t activeWindow(xcb_connection_t* connection, xcb_window_t root)
{
    // Asked of the server once it exists: every capture needs it.
    static std::atomic<xcb_atom_t> known{XCB_ATOM_NONE};
    xcb_atom_t atom = known.load();
    if (atom == XCB_ATOM_NONE) {
        static constexpr char atomName[] = "_NET_ACTIVE_WINDOW";
        const Reply<xcb_intern_atom_reply_t> interned(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof atomName - 1, atomName), nullptr));
        if (!interned || interned->atom == XCB_ATOM_NONE)
            return XCB_WINDOW_NONE;  // no window manager ever announced one
        atom = interned->atom;
        known.store(atom);
    }
    const auto reply = property(connection, root, atom, XCB_ATOM_WINDOW);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The class part of WM_CLASS ("instance\0class\0"); empty when absent.
QString wmClass(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    return QString::fromLatin1(value.split('\0').value(1));
}

// Some window managers report their frame: the client window is below it.
QString clientClass(xcb_connection_t* connection, xcb_window_t window, int depth)
{
    const QString found = wmClass(connection, window);
    if (!found.isEmpty() || depth == 0)
        return found;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (const QString child = clientClass(connection, children[i], depth - 1); !child.isEmpty())
            return child;
    return {};
}

struct DesktopEntry {
    QString name;
    QString startupWMClass;
};

// The keys we need from the [Desktop Entry] group; none without a Name.
std::optional<DesktopEntry> readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (inGroup)
                break;
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = line.mid(equals + 1).trimmed();
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = line.mid(equals + 1).trimmed();
    }
    if (entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

QStringList applicationFolders()
{
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{Paths::dataHome() + QStringLiteral("/applications")};
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

// The Name of the entry that declares this window class, else of the entry whose
// file is named after it, else the class itself. Earlier folders win.
QString applicationName(const QString& windowClass)
{
    std::optional<QString> byFileName;
    for (const QString& folder : applicationFolders()) {
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const std::optional<DesktopEntry> entry = readEntry(path);
            if (!entry)
                continue;
            if (entry->startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0)
                return entry->name;
            if (!byFileName && files.fileInfo().completeBaseName().compare(windowClass, Qt::CaseInsensitive) == 0)
                byFileName = entry->name;
        }
    }
    return byFileName.value_or(windowClass);
}

}  // namespace

std::optional<QString> name()
{
    xcb_connection_t* connection = Xcb::qtConnection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t window = activeWindow(connection, rootWindow(connection));
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    const QString windowClass = clientClass(connection, window, 2);
    if (windowClass.isEmpty())
        return std::nullopt;
    // Reading every desktop entry is slow next to a capture tick: once per class.
    static QHash<QString, QString> names;
    auto found = names.find(windowClass);
    if (found == names.end())
        found = names.insert(windowClass, applicationName(windowClass));
    return found.value();
}

}  // namespace tz::FrontmostApplication
