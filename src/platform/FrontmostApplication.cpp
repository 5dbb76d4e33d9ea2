#include "FrontmostApplication.h"

#include "Paths.h"
#include "PlatformBackends.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>

namespace tz::FrontmostApplication {
namespace {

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
    const auto& activeWindowClass = PlatformBackends::current().activeWindowClass;
    if (!activeWindowClass)
        return std::nullopt;
    const QString windowClass = activeWindowClass();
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
