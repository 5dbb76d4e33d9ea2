/*
 * Gives each test its own temporary history folder, settings suite and named pasteboard, and
 * removes the suite and releases the pasteboard afterwards. Its helpers build persistent or
 * transient stores on these, write or decode the history file, and record a file's inode and
 * bytes.
 */
#include "StoreFixture.h"

#include "core/ClipCoding.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace tz {
namespace {

QString uniqueName(const char* prefix)
{
    // A random uppercase UUID suffix keeps the names of concurrently running tests apart.
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

// Initialisers run in declaration order, so folder exists before historyFolder uses it, and
// suiteName comes before defaults.
StoreFixture::StoreFixture()
    : historyFolder(folder.filePath(QStringLiteral("Tezmorin"))),
      historyPath(historyFolder + QStringLiteral("/history.json")),
      suiteName(uniqueName("StoreTest.")),
      defaults(Defaults::suite(suiteName)),
      pasteboard(Pasteboard::withName(uniqueName("StoreTest.")))
{
}

StoreFixture::~StoreFixture()
{
    Defaults::removeSuite(suiteName);
    Pasteboard::releaseGlobally(pasteboard->name());
}

std::unique_ptr<Store> StoreFixture::persistentStore(Store::LaunchRead read) const
{
    return std::make_unique<Store>(Store::Mode::Persistent, pasteboard, defaults, historyPath, read);
}

std::unique_ptr<Store> StoreFixture::transientStore() const
{
    return std::make_unique<Store>(Store::Mode::Transient, pasteboard, defaults, historyPath);
}

void StoreFixture::writeHistory(const QByteArray& bytes) const
{
    // A fresh temporary folder has no history folder yet.
    QDir().mkpath(historyFolder);
    QFile file(historyPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void StoreFixture::writeHistory(const std::vector<Clip>& clips) const { writeHistory(ClipCoding::encodeClips(clips)); }

std::optional<std::vector<Clip>> StoreFixture::savedHistory() const
{
    QFile file(historyPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ClipCoding::decodeClips(file.readAll());
}

std::optional<StoreFixture::FileState> StoreFixture::fileState(const QString& path)
{
    struct stat info {};
    QFile file(path);
    // The inode tells a file replaced by a rename from one written in place, even when the bytes
    // are equal.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return FileState{info.st_ino, file.readAll()};
}

std::vector<Clip> StoreFixture::listed(const Store& store)
{
    return {store.clips().begin(), store.clips().end()};
}

}  // namespace tz
