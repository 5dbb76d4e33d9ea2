/*
 * Turns launch at login on and off through a freedesktop autostart entry. status() reads the
 * user's own entry when it exists, and otherwise the first matching entry in the system autostart
 * folders. enable() writes a full entry whose Exec line starts the running program. disable()
 * writes a Hidden=true override when a system entry exists, and otherwise deletes the user's
 * entry. Every write goes through QSaveFile, so a failure leaves the previous file in place.
 */
#include "LoginItem.h"

#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace tz {
namespace {

const QString entryName = QStringLiteral("tezmorin.desktop");
// What a desktop shows for the entry (its list of programs started at login):
// the installed desktop entry's own icon and comment (desktop/tezmorin.desktop).
const QString entryIcon = QStringLiteral("tezmorin");
const QString entryComment = QStringLiteral("Keep, search and copy again what you copied");

// An entry starts the program unless it is hidden or switched off. Only the
// "Desktop Entry" group counts; keys are case-sensitive, as the format says.
bool isEntryStartingProgram(const QString& path)
{
    // An unreadable file counts as not starting the program.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches the state, so keys in any group after [Desktop Entry] are
        // ignored again.
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without '=' and lines outside the group are skipped.
        if (!inEntry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true"))
            || (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return false;
    }
    // An entry without either disabling key, even an empty file, starts the program.
    return true;
}

}  // namespace

QString LoginItem::failureText(const Failure& failure)
{
    return QStringLiteral("Launch at login could not be changed: %1").arg(failure.detail);
}

std::shared_ptr<LoginItem> LoginItem::system()
{
    QStringList systemDirectories;
    // Used only when the variable is unset. Empty parts are skipped, so "/etc/xdg::/opt/xdg" gives
    // two folders, each with /autostart appended.
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        systemDirectories << dir + QStringLiteral("/autostart");
    return std::make_shared<LoginItemAutostart>(Paths::configHome() + QStringLiteral("/autostart"),
                                                QCoreApplication::applicationFilePath(), systemDirectories);
}

LoginItemAutostart::LoginItemAutostart(QString directory, QString executable, QStringList systemDirectories)
    : m_directory(std::move(directory)), m_executable(std::move(executable)),
      m_systemDirectories(std::move(systemDirectories))
{
}

QString LoginItemAutostart::entryPath() const { return m_directory + QLatin1Char('/') + entryName; }

std::optional<QString> LoginItemAutostart::systemEntry() const
{
    // Folders are searched in their given order, and the first one holding the file wins.
    for (const QString& dir : m_systemDirectories) {
        const QString path = dir + QLatin1Char('/') + entryName;
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

LoginItemStatus LoginItemAutostart::status() const
{
    // An empty program path also makes enable() fail with a source failure.
    if (m_executable.isEmpty())
        return LoginItemStatus::NotFound;
    // Our own entry, when there is one, overrides the system's.
    if (QFileInfo(entryPath()).isFile())
        return isEntryStartingProgram(entryPath()) ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered;
    const auto system = systemEntry();
    return system && isEntryStartingProgram(*system) ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered;
}

tl::expected<void, Failure> LoginItemAutostart::enable()
{
    if (m_executable.isEmpty())
        return failed({Failure::Kind::source, QStringLiteral("the program file was not found.")});
    // The multi-argument arg() fills %1 to %3 in one pass and does not rescan the text it inserts.
    // The doubled '%' signs of the Exec value therefore stay as they are.
    const QString contents = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tezmorin\nComment=%1\nIcon=%2\n"
                                            "Exec=%3\n")
                                 .arg(entryComment, entryIcon, execValue(m_executable));
    // Replaces any existing entry, including a Hidden=true override written by disable().
    return write(contents.toUtf8());
}

tl::expected<void, Failure> LoginItemAutostart::disable()
{
    // A system-wide entry can only be switched off by hiding it in ours.
    if (systemEntry())
        return write(QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Tezmorin\nHidden=true\n"));
    QFile entry(entryPath());
    // A missing entry is already the disabled state and counts as success.
    if (entry.exists() && !entry.remove())
        return failed(Failure::system(entry.errorString()));
    return {};
}

tl::expected<void, Failure> LoginItemAutostart::write(const QByteArray& contents)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_directory))
        return failed(Failure::system(QStringLiteral("the folder %1 could not be made.").arg(m_directory)));
    QSaveFile file(entryPath());
    // The reason is read before cancelWriting(), so the reported text stays the one from the
    // failed step.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(Failure::system(reason));
    }
    return {};
}

QString LoginItemAutostart::execValue(const QString& executable)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = executable;
    const bool needsQuotes = std::any_of(argument.begin(), argument.end(),
                                         [](QChar c) { return reserved.contains(c); });
    if (needsQuotes) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // Field codes start with '%'; the value itself is a string whose backslashes
    // and line breaks are escaped once more.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    argument.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return argument;
}

}  // namespace tz
