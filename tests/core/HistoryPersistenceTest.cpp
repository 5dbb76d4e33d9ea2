#include "QtPrinters.h"
#include "TestClips.h"

#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/HistoryPersistence.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace tz {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another program rewrites the history file after the launch read it and before
// the merge: no save writes the history in part (only what was captured, or what
// a trim left of nothing); the whole history is saved once the store hands it over.
TEST(HistoryPersistenceTest, AFileChangedBeforeTheMergeIsSavedWholeOrNotAtAll)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tezmorin/history.json"));
    const std::vector<Clip> file = TestClips::textClips(6);
    const QByteArray rewritten = ClipCoding::encodeClips(file) + "\n";
    ASSERT_TRUE(HistoryFile::save(path, ClipCoding::encodeClips(file)));
    const Clip copied = TestClips::textClip(QStringLiteral("copied during the load"), 100);

    History history;
    HistoryPersistence persistence(true, path, history);
    persistence.changed(history.append(copied));  // before the merge: not yet a change of the saves' history
    persistence.save();
    bool merged = false;
    persistence.load([&](std::deque<Clip> loaded, QHash<QUuid, qsizetype> index) {
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(rewritten);
        other.close();
        std::deque<Clip> kept = persistence.merged(std::move(loaded), history.takeAll(), index);
        history.assign(std::move(kept), std::move(index));
        // The limit trims the two oldest, as the store does right after the merge.
        persistence.changed(history.remove({history.clips()[0].id, history.clips()[1].id}));
        persistence.launchMerged(true);
        merged = true;
    });
    persistence.finishLaunch();
    ASSERT_TRUE(merged);
    ASSERT_EQ(history.size(), file.size() - 1);
    persistence.waitUntilIdle();
    EXPECT_EQ(contents(path), rewritten) << "a save wrote the history in part";

    // The writer asks for the history; handed over, it is saved whole.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(&persistence, QEvent::MetaCall);
        persistence.waitUntilIdle();
    }
    EXPECT_EQ(contents(path), ClipCoding::encodeClips({history.clips().begin(), history.clips().end()}));
}

}  // namespace
}  // namespace tz
