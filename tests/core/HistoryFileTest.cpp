#include "QtPrinters.h"
#include "StoreFixture.h"
#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tz {
namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HistoryFileTest : public StoreFixture {
protected:
    // The history files moved aside in the history folder.
    QStringList movedAside() const
    {
        return QDir(historyFolder).entryList({QStringLiteral("history.json.unreadable-*")},
                                             QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

QByteArray oneBadRecord()
{
    const std::vector<Clip> clips = TestClips::textClips(2);
    QByteArray json = ClipCoding::encodeClips(clips);
    json.chop(1);
    return json + ",{\"id\":\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "\"}]";
}

TEST_F(HistoryFileTest, UnreadableFileIsMovedAsideAndTheNextSaveWritesBesideIt)
{
    const QByteArray valid = ClipCoding::encodeClips(TestClips::textClips(3));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", valid.left(valid.size() / 2)},
        {"not JSON", "history, but not as we know it"},
        {"an object", "{}"},
        {"one bad record", oneBadRecord()},
    };
    const QRegularExpression name(QStringLiteral("^history\\.json\\.unreadable-\\d{8}T\\d{6}Z(-\\d+)?$"));
    for (const auto& c : cases) {
        QDir(historyFolder).removeRecursively();
        writeHistory(c.bytes);
        auto store = persistentStore();
        store->waitForBackgroundWork();
        EXPECT_TRUE(store->clips().empty()) << c.name;
        const QStringList aside = movedAside();
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_TRUE(name.match(aside[0]).hasMatch()) << aside[0].toStdString();

        const Clip clip = TestClips::textClip(QStringLiteral("after"), 1);
        store->append(clip);
        store->waitForBackgroundWork();
        EXPECT_EQ(savedHistory(), std::vector<Clip>{clip}) << c.name;
        EXPECT_EQ(movedAside(), aside) << c.name;
        EXPECT_EQ(contents(historyFolder + QLatin1Char('/') + aside[0]), c.bytes) << c.name;
    }
}

TEST_F(HistoryFileTest, FolderInPlaceOfTheFileIsMovedAsideWithItsContents)
{
    ASSERT_TRUE(QDir().mkpath(historyPath));
    QFile inside(historyPath + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
    inside.close();

    auto store = persistentStore();
    store->append(TestClips::textClip(QStringLiteral("after"), 1));
    store->waitForBackgroundWork();
    EXPECT_EQ(savedHistory().value_or(std::vector<Clip>()).size(), 1u);
    const QStringList aside = movedAside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(historyFolder + QLatin1Char('/') + aside[0] + QStringLiteral("/kept.txt")), "kept");
}

TEST_F(HistoryFileTest, UnreadableFilesMovedAsideInOneSecondAreAllKept)
{
    for (const char* bytes : {"first", "second", "third"}) {
        writeHistory(QByteArray(bytes));
        const HistoryFile::LoadResult result = HistoryFile::load(historyPath);
        EXPECT_EQ(result.status, HistoryFile::LoadStatus::Unreadable);
        EXPECT_EQ(contents(result.movedAsidePath), bytes);
    }
    EXPECT_EQ(movedAside().size(), 3);
}

TEST_F(HistoryFileTest, MissingOrEmptyHistoryIsLeftWhereItIs)
{
    EXPECT_EQ(HistoryFile::load(historyPath).status, HistoryFile::LoadStatus::Missing);
    writeHistory(QByteArray("[]"));
    const HistoryFile::LoadResult result = HistoryFile::load(historyPath);
    EXPECT_EQ(result.status, HistoryFile::LoadStatus::Loaded);
    EXPECT_TRUE(result.movedAsidePath.isEmpty());
    EXPECT_EQ(contents(historyPath), "[]");
}

TEST_F(HistoryFileTest, SaveMakesMissingFoldersOwnerOnly)
{
    const QString nested = folder.filePath(QStringLiteral("a/b/history.json"));
    EXPECT_TRUE(HistoryFile::save(nested, "[]"));
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("a/b"))), 0700u);
    EXPECT_EQ(contents(nested), "[]");
}

TEST_F(HistoryFileTest, ExistingFolderKeepsItsModeAndTheFileBecomesOwnerOnly)
{
    ASSERT_TRUE(QDir().mkpath(historyFolder));
    ASSERT_EQ(::chmod(QFile::encodeName(historyFolder).constData(), 0755), 0);
    writeHistory(QByteArray("[]"));
    ASSERT_EQ(::chmod(QFile::encodeName(historyPath).constData(), 0644), 0);

    EXPECT_TRUE(HistoryFile::save(historyPath, "[ ]"));
    EXPECT_EQ(modeOf(historyFolder), 0755u);
    EXPECT_EQ(modeOf(historyPath), 0600u);
    EXPECT_EQ(contents(historyPath), "[ ]");
}

}  // namespace
}  // namespace tz
