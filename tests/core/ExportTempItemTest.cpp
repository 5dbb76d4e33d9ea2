/*
 * Tests ExportTempItem::removeAbandoned, the cleanup of items left behind by exports, against
 * records folders and files it must not act on. Each case builds a Layout in a fresh scratch
 * folder and in the records folder under the data home. It snapshots every item, drops from the
 * expectation only the paths listed in gone, runs the cleanup and compares the snapshots. It then
 * runs a ClipExport write to check that exports still work and leave no trace. Finally it resets
 * and removes the records folder so the next case starts without one. Killed exports come from a
 * forked child that creates its item and kills itself with SIGKILL.
 */
#include "QtPrinters.h"
#include "TestClips.h"
#include "core/ClipExport.h"
#include "core/ExportTempItem.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tz {
namespace {

// Each case removes this folder before it builds its layout and again when it ends.
QString recordFolder() { return Paths::dataHome() + QStringLiteral("/Tezmorin/exports"); }

// Upper case without braces is the form record names take here; the lower-case, braced and
// suffixed variants below must be ignored.
QString upperUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // False when the file cannot be opened or the write is short.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every item at and under `root`, links not followed: its path, its kind and its bytes.
QStringList snapshot(const QString& root)
{
    // Folders are described by owner id, links by their target without following them, and files
    // by the hex of their bytes. Files that cannot be opened are left out.
    QStringList items;
    const auto describe = [&](const QFileInfo& info) {
        if (info.isSymLink())
            items << info.filePath() + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            items << info.filePath() + QStringLiteral("/ ") + QString::number(info.ownerId());
        else if (QFile file(info.filePath()); file.open(QIODevice::ReadOnly))
            items << info.filePath() + QStringLiteral(": ") + QString::fromLatin1(file.readAll().toHex());
    };
    const QFileInfo top(root);
    // A dangling link does not exist but is still described.
    if (!top.exists() && !top.isSymLink())
        return items;
    describe(top);
    // A link to a folder is not entered, so what lies behind it is compared only through its own
    // root in the scratch snapshot.
    if (top.isSymLink() || !top.isDir())
        return items;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        describe(it.fileInfo());
    }
    // Sorted, so the order QDirIterator yields does not affect the comparison.
    items.sort();
    return items;
}

// What a case leaves: exports still running, and the items the cleanup must remove.
struct Layout {
    QString destinations;  // where exports put their items
    QString own;           // a folder of the user's, outside the data folder
    // Exports a case keeps alive through the cleanup; they are destroyed at the end of the case.
    std::vector<std::unique_ptr<ExportTempItem>> running;
    // Paths the cleanup must remove. Each entry drops snapshot lines that start with the path and
    // a colon, which only files produce.
    QStringList gone;
    // Set when a case needs root to be built; the case is then skipped.
    bool skipped = false;
};

// A record and its item exactly as an export writes them, placed by hand in `folder`.
void recordLike(const Layout& layout, const QString& folder)
{
    // The item gets the hidden prefix plus the uuid. The record is named by the uuid alone and
    // holds the item's encoded path.
    const QString uuid = upperUuid();
    const QString item = layout.destinations + QStringLiteral("/.tezmorin-export-") + uuid;
    ASSERT_TRUE(writeFile(item, "a user's item"));
    ASSERT_TRUE(writeFile(folder + QLatin1Char('/') + uuid, QFile::encodeName(item)));
}

// An export of another process killed while its item was there: its record and item stay behind.
void killedExport(Layout& layout)
{
    const QString destination = layout.destinations + QStringLiteral("/killed.txt");
    // The child builds a real ExportTempItem, so the record and item are written as an export
    // writes them. It then kills itself before any destructor can remove them.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ExportTempItem killed(destination, QString());
        // The result is ignored, since the child never returns to the test.
        writeFile(killed.path(), "half an export");
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checks that the child died by a signal and did not exit, so none of its own cleanup ran.
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList items = QDir(layout.destinations).entryList({QStringLiteral(".tezmorin-export-*")}, QDir::Hidden | QDir::Files);
    ASSERT_EQ(items.size(), 1);
    // The uuid is the item's name after the prefix; the record has that name in the records
    // folder, and both must go.
    const QString uuid = items.first().mid(ExportTempItem::namePrefix().size());
    layout.gone << layout.destinations + QLatin1Char('/') + items.first() << recordFolder() + QLatin1Char('/') + uuid;
}

// Links and files are removed themselves, never what a link points to; only real folders are
// removed with their contents.
void removeAnything(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

TEST(ExportTempItem, TheCleanupRemovesOnlyWhatItsOwnExportsLeft)
{
    const struct {
        const char* name;
        std::function<void(Layout&)> make;
    } cases[] = {
        {"the records folder a link to a folder of the user's",
         [](Layout& l) {
             recordLike(l, l.own);
             ASSERT_TRUE(writeFile(l.own + QStringLiteral("/notes.txt"), "the user's notes"));
             ASSERT_TRUE(QFile::link(l.own, recordFolder()));
         }},
        {"the records folder another user's",
         [](Layout& l) {
             // A record-like pair in a folder owned by uid 65534 must stay.
             ASSERT_TRUE(QDir().mkpath(recordFolder()));
             recordLike(l, recordFolder());
             // Only root can give a folder away; others check the rest of the table.
             l.skipped = ::geteuid() != 0;
             if (!l.skipped) {
                 ASSERT_EQ(::chown(QFile::encodeName(recordFolder()).constData(), 65534, 65534), 0);
             }
         }},
        {"the records folder open to others",
         [](Layout& l) {
             // Mode 0777 lets others write there, so a record in it must not be acted on.
             ASSERT_TRUE(QDir().mkpath(recordFolder()));
             recordLike(l, recordFolder());
             ASSERT_EQ(::chmod(QFile::encodeName(recordFolder()).constData(), 0777), 0);
         }},
        {"foreign files beside a killed export's record",
         [](Layout& l) {
             // Only the killed export's record and item are in gone; every decoy below must stay.
             killedExport(l);
             const QString uuid = upperUuid(), other = upperUuid();
             const QString item = l.destinations + QStringLiteral("/.tezmorin-export-") + uuid;
             const QString records = recordFolder() + QLatin1Char('/');
             ASSERT_TRUE(writeFile(item, "an item no record of ours names"));
             ASSERT_TRUE(writeFile(l.destinations + QStringLiteral("/victim.txt"), "the user's file"));
             // Named almost as records are, each naming an item that is there.
             ASSERT_TRUE(writeFile(records + QStringLiteral("notes.txt"), QFile::encodeName(item)));
             ASSERT_TRUE(writeFile(records + uuid.toLower(), QFile::encodeName(item)));
             ASSERT_TRUE(writeFile(records + uuid + QStringLiteral(".bak"), QFile::encodeName(item)));
             ASSERT_TRUE(writeFile(records + QLatin1Char('{') + uuid + QLatin1Char('}'), QFile::encodeName(item)));
             ASSERT_TRUE(QDir().mkdir(records + upperUuid()));
             // Named as a record, but naming another item, the user's file, or an item behind a NUL.
             ASSERT_TRUE(writeFile(records + other, QFile::encodeName(item)));
             ASSERT_TRUE(writeFile(records + upperUuid(), QFile::encodeName(l.destinations + QStringLiteral("/victim.txt"))));
             const QString behindNul = upperUuid();
             // The bytes before the NUL name the user's file, and those after it end with this
             // record's own item name.
             ASSERT_TRUE(writeFile(records + behindNul, QFile::encodeName(l.destinations + QStringLiteral("/victim.txt"))
                                                            + '\0' + "/.tezmorin-export-" + QFile::encodeName(behindNul)));
             // A link named as a record, to a record-like file of the user's.
             ASSERT_TRUE(writeFile(l.own + QLatin1Char('/') + uuid, QFile::encodeName(item)));
             ASSERT_TRUE(QFile::link(l.own + QLatin1Char('/') + uuid, records + uuid));
         }},
        {"an export under way beside a killed one",
         [](Layout& l) {
             // The running export's record and item must survive; only the killed one is in gone.
             killedExport(l);
             l.running.push_back(std::make_unique<ExportTempItem>(l.destinations + QStringLiteral("/running.txt"), QString()));
             ASSERT_TRUE(writeFile(l.running.back()->path(), "being written"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        Layout layout;
        layout.destinations = scratch.filePath(QStringLiteral("destinations"));
        layout.own = scratch.filePath(QStringLiteral("own"));
        ASSERT_TRUE(QDir().mkpath(layout.destinations) && QDir().mkpath(layout.own));
        // The parent must exist for the link case, and the records folder must be absent so each
        // case builds it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(recordFolder()).path()));
        removeAnything(recordFolder());
        c.make(layout);
        if (layout.skipped)
            continue;
        // Taken after the case is built, so the cleanup is judged against exactly this layout.
        QStringList expected = snapshot(recordFolder()) + snapshot(scratch.path());
        for (const QString& path : std::as_const(layout.gone))
            expected.removeIf([&](const QString& item) { return item.startsWith(path + QLatin1Char(':')); });

        ExportTempItem::removeAbandoned();
        EXPECT_EQ(snapshot(recordFolder()) + snapshot(scratch.path()), expected);

        // An export still works, and leaves no record in a folder the cleanup would not use.
        const QString source = scratch.filePath(QStringLiteral("source.txt")), target = layout.destinations + QStringLiteral("/out.txt");
        ASSERT_TRUE(writeFile(source, "exported"));
        const Clip clip = TestClips::fileClip(source);
        // Uses the first format offered for a file clip; the record this export writes must be
        // gone once the write returns.
        ASSERT_TRUE(ClipExport::write(clip, ClipExport::formats(clip).at(0), target));
        QFile exported(target);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        EXPECT_EQ(exported.readAll(), QByteArray("exported"));
        QFile::remove(target);
        QFile::remove(source);
        EXPECT_EQ(snapshot(recordFolder()) + snapshot(scratch.path()), expected);
        // Destroying the running exports here lets them remove their own items before the folders
        // go.
        layout.running.clear();
        ::chmod(QFile::encodeName(recordFolder()).constData(), 0700);
        removeAnything(recordFolder());
    }
}

}  // namespace
}  // namespace tz
