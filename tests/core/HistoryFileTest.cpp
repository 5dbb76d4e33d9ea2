/*
 * Tests how the history file is read at launch, moved aside when it is unreadable, saved, and
 * copied before a trim, using StoreFixture's folder, history path and persistent store. Unreadable
 * content, and anything that is not a regular file of ours, is renamed to history.json.unreadable-
 * plus a UTC stamp and an optional counter. The next save then writes beside it.
 * PrivateFolder::prepare either makes the folder owner-only or refuses it, and after a refusal
 * nothing there is read or written. The tests check that saves create missing folders owner-only,
 * write a regular 0600 file owned by the process and leave the file behind a link untouched.
 * keepUntrimmed makes one copy per distinct content.
 */
#include "QtPrinters.h"
#include "StoreFixture.h"
#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryLaunchRead.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tz {
namespace {

// Only the permission, set-id and sticky bits. It returns 0 when stat fails, so a missing path
// fails the mode checks.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// A path that cannot be opened reads as empty bytes.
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
        // Folders and special files are listed too, since a folder in place of the file is moved
        // aside under the same name pattern.
        return QDir(historyFolder).entryList({QStringLiteral("history.json.unreadable-*")},
                                             QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Drops the closing bracket of a valid two-clip array and appends a record holding only an id. The
// JSON still parses, but one record cannot be decoded.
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
    // Eight digits, T, six digits and Z, then a dash and a number when that name is already taken.
    const QRegularExpression name(QStringLiteral("^history\\.json\\.unreadable-\\d{8}T\\d{6}Z(-\\d+)?$"));
    for (const auto& c : cases) {
        QDir(historyFolder).removeRecursively();
        writeHistory(c.bytes);
        auto store = persistentStore();
        // Waits for the launch read, which moves the bad file aside, before checking clips and
        // folder.
        store->waitForBackgroundWork();
        EXPECT_TRUE(store->clips().empty()) << c.name;
        const QStringList aside = movedAside();
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_TRUE(name.match(aside[0]).hasMatch()) << aside[0].toStdString();

        const Clip clip = TestClips::textClip(QStringLiteral("after"), 1);
        store->append(clip);
        store->waitForBackgroundWork();
        // The save holds only the new clip, the moved-aside name is unchanged and not joined by
        // another, and that file keeps the original bytes exactly.
        EXPECT_EQ(savedHistory(), std::vector<Clip>{clip}) << c.name;
        EXPECT_EQ(movedAside(), aside) << c.name;
        EXPECT_EQ(contents(historyFolder + QLatin1Char('/') + aside[0]), c.bytes) << c.name;
    }
}

TEST_F(HistoryFileTest, FolderInPlaceOfTheFileIsMovedAsideWithItsContents)
{
    // A folder, with a file inside, sits where the history file belongs.
    ASSERT_TRUE(QDir().mkpath(historyPath));
    QFile inside(historyPath + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
    inside.close();

    auto store = persistentStore();
    store->append(TestClips::textClip(QStringLiteral("after"), 1));
    store->waitForBackgroundWork();
    // A missing file counts as zero clips, not as an error.
    EXPECT_EQ(savedHistory().value_or(std::vector<Clip>()).size(), 1u);
    const QStringList aside = movedAside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(historyFolder + QLatin1Char('/') + aside[0] + QStringLiteral("/kept.txt")), "kept");
}

TEST_F(HistoryFileTest, UnreadableFilesMovedAsideInOneSecondAreAllKept)
{
    // Reads in quick succession will often fall in the same second, and each moved file must still
    // get its own name.
    for (const char* bytes : {"first", "second", "third"}) {
        writeHistory(QByteArray(bytes));
        const HistoryLaunchRead::Result result = HistoryLaunchRead(historyPath).read();
        EXPECT_EQ(result.status, HistoryLaunchRead::Status::Unreadable);
        EXPECT_EQ(contents(result.movedAsidePath), bytes);
    }
    EXPECT_EQ(movedAside().size(), 3);
}

TEST_F(HistoryFileTest, MissingOrEmptyHistoryIsLeftWhereItIs)
{
    EXPECT_EQ(HistoryLaunchRead(historyPath).read().status, HistoryLaunchRead::Status::Missing);
    // An empty array is readable: it is loaded and not moved.
    writeHistory(QByteArray("[]"));
    const HistoryLaunchRead::Result result = HistoryLaunchRead(historyPath).read();
    EXPECT_EQ(result.status, HistoryLaunchRead::Status::Loaded);
    EXPECT_TRUE(result.movedAsidePath.isEmpty());
    EXPECT_EQ(contents(historyPath), "[]");
}

TEST_F(HistoryFileTest, SaveMakesMissingFoldersOwnerOnly)
{
    const QString nested = folder.filePath(QStringLiteral("a/b/history.json"));
    // Both a and b are created, and each gets mode 0700.
    EXPECT_TRUE(HistoryFile::save(nested, "[]"));
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("a/b"))), 0700u);
    EXPECT_EQ(contents(nested), "[]");
}

// The launch sequence over folders and files we may not trust: the folder is
// prepared (or refused, and then nothing in it is read or written), the history
// loaded, and a save written.
TEST_F(HistoryFileTest, FoldersAndFilesWeDoNotTrust)
{
    constexpr uid_t otherUser = 65534;
    const QString victim = folder.filePath(QStringLiteral("victim.json"));
    const QByteArray victimBytes = ClipCoding::encodeClips(TestClips::textClips(2));
    using Status = HistoryLaunchRead::Status;
    // lchown changes the owner of a link itself, not of its target.
    const auto chownTo = [](const QString& path, uid_t user) {
        return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
    };
    struct Case {
        const char* name;
        std::function<bool()> setUp;  // false: cannot be set up here (needs root)
        bool refused;
        Status status;
        mode_t folderMode;
        bool movedAside;
    };
    const QByteArray ours = ClipCoding::encodeClips(TestClips::textClips(3));
    // Open or readable folders of ours become 0700 and the file loads. Links, dangling links,
    // FIFOs, devices and files of another owner read as unreadable and are moved aside. A folder
    // of another owner is refused and keeps 0777.
    const std::vector<Case> cases{
        {"our file in a missing folder", [] { return true; }, false, Status::Missing, 0700, false},
        {"our file in an open folder", [&] { writeHistory(ours);
             return ::chmod(QFile::encodeName(historyFolder).constData(), 0777) == 0; }, false, Status::Loaded, 0700, false},
        {"our file in a readable folder", [&] { writeHistory(ours);
             return ::chmod(QFile::encodeName(historyFolder).constData(), 0755) == 0; }, false, Status::Loaded, 0700, false},
        {"a link to another file", [&] { QDir().mkpath(historyFolder);
             return QFile::link(victim, historyPath); }, false, Status::Unreadable, 0700, true},
        {"a dangling link", [&] { QDir().mkpath(historyFolder);
             return QFile::link(victim + QStringLiteral(".missing"), historyPath); }, false, Status::Unreadable, 0700, true},
        {"a FIFO", [&] { QDir().mkpath(historyFolder);
             return ::mkfifo(QFile::encodeName(historyPath).constData(), 0600) == 0; }, false, Status::Unreadable, 0700, true},
        {"a device", [&] { QDir().mkpath(historyFolder);
             return ::mknod(QFile::encodeName(historyPath).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         false, Status::Unreadable, 0700, true},
        {"another user's file", [&] { writeHistory(ours);
             return chownTo(historyPath, otherUser); }, false, Status::Unreadable, 0700, true},
        {"another user's folder", [&] { writeHistory(ours);
             ::chmod(QFile::encodeName(historyFolder).constData(), 0777);
             // The mode is set while the folder is still ours, before it is given away.
             return chownTo(historyFolder, otherUser); }, true, Status::Missing, 0777, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(historyFolder).removeRecursively();
        {
            // The victim is rewritten in each case, so a change made by an earlier case cannot
            // hide a later one.
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(victimBytes);
        }
        if (!c.setUp()) {
            std::cout << "skipped (needs root): " << c.name << std::endl;
            continue;
        }
        const QStringList before = QDir(historyFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        const QString refusal = PrivateFolder::prepare(historyFolder);
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << refusal.toStdString();
        EXPECT_EQ(modeOf(historyFolder), c.folderMode);
        if (c.refused) {
            EXPECT_TRUE(refusal.contains(historyFolder)) << refusal.toStdString();
            // A refused folder's listing is unchanged, and a save there fails, leaving our bytes
            // in place.
            EXPECT_EQ(QDir(historyFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
            EXPECT_FALSE(HistoryFile::save(historyPath, "[]")) << "a save into the refused folder";
            EXPECT_EQ(contents(historyPath), ours);
            continue;
        }
        const HistoryLaunchRead::Result loaded = HistoryLaunchRead(historyPath).read();
        EXPECT_EQ(loaded.status, c.status);
        EXPECT_EQ(movedAside().size(), c.movedAside ? 1 : 0);
        EXPECT_TRUE(HistoryFile::save(historyPath, "[ ]"));
        struct stat info {};
        // lstat, so a link at the history path would show as a link rather than as its target.
        ASSERT_EQ(::lstat(QFile::encodeName(historyPath).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(contents(historyPath), "[ ]");
        EXPECT_EQ(contents(victim), victimBytes) << "the file behind a link was changed";
    }
}

// A history trimmed at every start by a limit the user did not set is kept once:
// a copy is made only for a history no copy holds yet.
TEST_F(HistoryFileTest, EachDistinctHistoryIsKeptUntrimmedOnce)
{
    // Sixty clips make the history that each step saves or compares against.
    const QByteArray history = ClipCoding::encodeClips(TestClips::textClips(60));
    QByteArray sameSize = history;
    // Flips one middle byte between a and b, so the size stays the same and the content differs;
    // copies must be matched by content, not by size.
    sameSize[sameSize.size() / 2] = sameSize[sameSize.size() / 2] == 'a' ? 'b' : 'a';
    const struct {
        const char* name;
        QByteArray bytes;  // saved as a new file first; empty: the file stays as it is
        bool newCopy;
    } steps[] = {
        {"the first trim", history, true},
        {"the same file again", {}, false},
        {"the same bytes in a new file", history, false},
        {"other bytes of the same size", sameSize, true},
        {"a longer history", ClipCoding::encodeClips(TestClips::textClips(61)), true},
        {"the first history once more", history, false},
    };
    QStringList copies;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.bytes.isEmpty()) {
            ASSERT_TRUE(HistoryFile::save(historyPath, step.bytes));
        }
        const tl::expected<QString, Failure> kept = HistoryFile::keepUntrimmed(historyPath);
        ASSERT_TRUE(kept);
        // The returned path, new or reused, holds exactly the current history's bytes.
        EXPECT_EQ(contents(*kept), contents(historyPath));
        if (step.newCopy) {
            EXPECT_FALSE(copies.contains(*kept));
            copies << *kept;
        } else {
            EXPECT_TRUE(copies.contains(*kept)) << kept->toStdString();
        }
        // The count of copy files grows only on steps that make a new copy.
        EXPECT_EQ(QDir(historyFolder).entryList({QStringLiteral("history.json.untrimmed-*")}, QDir::Files).size(),
                  copies.size());
    }
}

}  // namespace
}  // namespace tz
