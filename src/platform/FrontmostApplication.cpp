#include "FrontmostApplication.h"

#include "Paths.h"
#include "PlatformBackends.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <mutex>

namespace tz::FrontmostApplication {
namespace {

struct DesktopEntry {
    QString name;
    QString startupWMClass;
    QString program;  // the file name of Exec's command, "firefox-esr" for "/usr/bin/firefox-esr %u"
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
        else if (key == QLatin1String("Exec"))
            entry.program = line.mid(equals + 1).trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('/'), -1);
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
// file is named after it, else of the entry that runs a program of that name,
// else the name itself. Earlier folders win.
QString applicationName(const QString& windowClass)
{
    std::optional<QString> byFileName;
    std::optional<QString> byProgram;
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
            if (!byProgram && entry->program.compare(windowClass, Qt::CaseInsensitive) == 0)
                byProgram = entry->name;
        }
    }
    return byFileName.value_or(byProgram.value_or(windowClass));
}

// Reading every desktop entry is slow next to a capture tick: once per class.
// Capture asks on its own queue, tests on the GUI thread.
QString cachedApplicationName(const QString& key)
{
    static std::mutex mutex;
    static QHash<QString, QString> names;
    std::lock_guard lock(mutex);
    auto found = names.find(key);
    if (found == names.end())
        found = names.insert(key, applicationName(key));
    return found.value();
}

}  // namespace

std::optional<QString> name()
{
    // The program that owns the clipboard made the change; the active window
    // is only a guess. Our own windows are never the answer (the backends say
    // nothing for them).
    const PlatformBackends& backends = PlatformBackends::current();
    for (const auto* backend : {&backends.clipboardOwnerClass, &backends.activeWindowClass})
        if (*backend)
            if (const QString key = (*backend)(); !key.isEmpty())
                return cachedApplicationName(key);
    return std::nullopt;
}

}  // namespace tz::FrontmostApplication
