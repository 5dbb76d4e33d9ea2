/*
 * Tests Defaults, a typed key-value store kept in an INI file. Values are written with the typed
 * setters and checked twice: in the same object, and in a second object opened on a byte copy of
 * the file, so the trip to disk and back is covered. Other cases build paths that are not small
 * regular files: FIFOs, folders, files owned by another user, oversized files, and dangling or
 * looping links. They compare lstat snapshots from before and after, so the class must neither
 * open nor replace these paths, yet it must still keep values in memory and name the path in
 * refusal(). The remaining tests cover links that are followed on purpose, suite-name checks,
 * suite removal and owner-only modes.
 */
#include "QtPrinters.h"

#include "platform/Defaults.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace tz {
namespace {

// Which typed reader a value belongs to; expectOnlyItsOwnType uses it to pick the readers that
// must return none.
enum class Kind { Integer, Data, Boolean, String };

// One test value: its name is also the key it is stored under, set writes it, and readsBack
// reports whether the matching getter returns exactly that value.
struct Value {
    const char* name;
    Kind kind;
    std::function<void(Defaults&, const QString&)> set;
    std::function<bool(const Defaults&, const QString&)> readsBack;
};

// Binds a setter and a getter by member pointer and captures stored by value in both lambdas, so
// each Value carries its own expected data. The getter must be callable on a const Defaults, and
// readsBack compares against std::optional<T>(stored), so a none result never matches.
template<typename T, typename Set, typename Get>
Value value(const char* name, Kind kind, T stored, Set set, Get get)
{
    return {name, kind, [=](Defaults& d, const QString& key) { (d.*set)(key, stored); },
            [=](const Defaults& d, const QString& key) { return (d.*get)(key) == std::optional<T>(stored); }};
}

std::vector<Value> values()
{
    // The explicit length keeps the leading NUL from ending the array; the bytes mix control
    // characters, line breaks, quotes, backslashes and INI punctuation, all of which must come
    // back unchanged.
    const QByteArray binary("\0\x01\n\r@=;,\"\\ é\xff", 15);
    return {
        value("integer", Kind::Integer, qint64(50), &Defaults::setInteger, &Defaults::integer),
        value("negative integer", Kind::Integer, qint64(-3), &Defaults::setInteger, &Defaults::integer),
        value("64-bit integer", Kind::Integer, qint64(1) << 40, &Defaults::setInteger, &Defaults::integer),
        value("binary data", Kind::Data, binary, &Defaults::setData, &Defaults::data),
        value("empty data", Kind::Data, QByteArray(), &Defaults::setData, &Defaults::data),
        value("JSON data", Kind::Data, QByteArray("{\"a\":[1,2]}"), &Defaults::setData, &Defaults::data),
        value("true", Kind::Boolean, true, &Defaults::setBoolean, &Defaults::boolean),
        value("false", Kind::Boolean, false, &Defaults::setBoolean, &Defaults::boolean),
        value("text", Kind::String, QStringLiteral("hello"), &Defaults::setString, &Defaults::string),
        value("text with a comma", Kind::String, QStringLiteral("a, b"), &Defaults::setString, &Defaults::string),
        value("text like data", Kind::String, QStringLiteral("@ByteArray(abc)"), &Defaults::setString, &Defaults::string),
        value("text with a line break", Kind::String, QStringLiteral("one\ntwo é"), &Defaults::setString, &Defaults::string),
    };
}

// None from every reader of another type. Texts that spell a number or a flag
// are the one exception: an INI file cannot tell them apart.
void expectOnlyItsOwnType(const Defaults& d, const QString& key, Kind kind, const char* name)
{
    if (kind != Kind::Integer) {
        EXPECT_FALSE(d.integer(key)) << name;
    }
    if (kind != Kind::Data) {
        EXPECT_FALSE(d.data(key)) << name;
    }
    if (kind != Kind::Boolean) {
        EXPECT_FALSE(d.boolean(key)) << name;
    }
    // Only data is required to give no string; string() is not checked for integers and flags, so
    // those may still read as text.
    if (kind == Kind::Data) {
        EXPECT_FALSE(d.string(key)) << name;
    }
}

// Each test gets a fresh temporary folder, which is removed when the fixture is destroyed; path()
// names a file inside it.
class DefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

TEST_F(DefaultsTest, ValuesReadBackWithTheirTypesAfterAReload)
{
    const std::vector<Value> all = values();
    {
        // Closing this scope ends written's lifetime before the file is copied below.
        Defaults written(path("written.conf"));
        // Every value is set before any is read, so each check also shows that later writes left
        // earlier keys intact.
        for (const Value& v : all)
            v.set(written, QString::fromLatin1(v.name));
        for (const Value& v : all) {
            EXPECT_TRUE(v.readsBack(written, QString::fromLatin1(v.name))) << v.name;
            expectOnlyItsOwnType(written, QString::fromLatin1(v.name), v.kind, v.name);
        }
    }
    // A copy under a new name is read from disk, not from the in-process cache.
    ASSERT_TRUE(QFile::copy(path("written.conf"), path("reloaded.conf")));
    const Defaults reloaded(path("reloaded.conf"));
    for (const Value& v : all) {
        EXPECT_TRUE(v.readsBack(reloaded, QString::fromLatin1(v.name))) << v.name;
        expectOnlyItsOwnType(reloaded, QString::fromLatin1(v.name), v.kind, v.name);
    }
    // For an absent key, contains() is false and a typed reader gives none rather than a default.
    EXPECT_FALSE(reloaded.contains(QStringLiteral("absent")));
    EXPECT_FALSE(reloaded.integer(QStringLiteral("absent")));
}

TEST_F(DefaultsTest, HandWrittenValuesOfTheWrongShapeGiveNone)
{
    QFile file(path("hand.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each key spells a number in a form the integer reader must reject, except whole and
    // negativeWhole, which only add a zero fraction.
    file.write("[General]\nplus=+5\nspaced=\"5 \"\nhex=0x10\nfraction=1.5\nlist=1, 2\nword=yes\nbig=99999999999999999999\n"
               "exponent=1e23\nwhole=5000.0\nnegativeWhole=-1.00\npoint=.0\n");
    file.close();
    const Defaults d(path("hand.conf"));
    // point has a zero fraction like whole but no digits before the point, and it must still be
    // refused; big does not fit in 64 bits.
    for (const char* key : {"plus", "spaced", "hex", "fraction", "list", "word", "big", "exponent", "point"})
        EXPECT_FALSE(d.integer(QString::fromLatin1(key))) << key;
    // yes is not accepted as a flag.
    EXPECT_FALSE(d.boolean(QStringLiteral("word")));
    // A whole number written with a zero fraction is that number.
    EXPECT_EQ(d.integer(QStringLiteral("whole")), 5000);
    EXPECT_EQ(d.integer(QStringLiteral("negativeWhole")), -1);
    // Values of the wrong shape only read as none; they do not make the file a refusal.
    EXPECT_TRUE(d.refusal().isEmpty());
}

// What is at a settings file's path, to tell whether it was opened or replaced.
// A link is read to see where it leads, which only a link's access time shows.
struct Item {
    // Only the file-type bits (S_IFMT) are kept, so a change of permissions alone does not count
    // as a change.
    mode_t type = 0;
    // A new inode at the same path means the entry there was replaced.
    ino_t inode = 0;
    // On anything but a link, a changed access time means something read it.
    timespec accessed{};
    // Two missing paths compare equal, since itemAt gives all-zero fields for both.
    bool operator==(const Item& other) const
    {
        return type == other.type && inode == other.inode
            && (type == S_IFLNK
                || (accessed.tv_sec == other.accessed.tv_sec && accessed.tv_nsec == other.accessed.tv_nsec));
    }
};

Item itemAt(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a link is described itself and not its target; on failure
    // every field stays zero.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {mode_t(info.st_mode & S_IFMT), info.st_ino, info.st_atim};
}

TEST_F(DefaultsTest, SettingsFilesThatAreNotSmallRegularFilesAreNeverOpenedNorReplaced)
{
    // Every fixture file holds this line, so a Defaults that read any of them would report
    // historyLimit.
    const QByteArray limitLine = "[General]\nhistoryLimit=5000\n";
    const QString target = path("target.conf");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(limitLine);
    }
    const QString large = path("large.conf");
    {
        QFile file(large);
        // The file is grown with resize to one byte past Defaults::maxFileBytes, and the valid
        // line stays at its start.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(limitLine) > 0 && file.resize(Defaults::maxFileBytes + 1));
    }
    const QString fifo = path("fifo.conf");
    // This FIFO stays at a fixed path and is the target of the link-to-FIFO case; opening it for
    // reading would block without a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Only root can give a file to another user; other users skip those cases.
    const QString foreign = path("foreign.conf");
    const bool canGiveAway = ::geteuid() == 0;
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(limitLine) > 0);
        if (canGiveAway) {
            ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        }
    }
    // Returns a maker that creates a link at its argument pointing at to; on Unix QFile::link
    // makes a symbolic link.
    const auto link = [](const QString& to) { return [to](const QString& p) { return QFile::link(to, p); }; };
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        // Set only on the cases that need chown, which are skipped when the test does not run as
        // root.
        bool needsAnotherUser = false;
    } cases[] = {
        {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }},
        {"a link to a device", link(QStringLiteral("/dev/null"))},
        {"a file past the size limit", [&](const QString& p) { return QFile::copy(large, p); }},
        {"another user's file", [&](const QString& p) {
             // The copy belongs to the test user until chown hands it away.
             return QFile::copy(foreign, p) && ::chown(QFile::encodeName(p).constData(), 65534, 65534) == 0;
         }, true},
        {"a link to a FIFO", link(fifo)},
        {"a link to a folder", link(folder.path())},
        {"a link to a file past the size limit", link(large)},
        {"a link to another user's file", link(foreign), true},
        {"a link to nothing", link(path("missing.conf"))},
        {"a link to itself", [](const QString& p) { return QFile::link(p, p); }},
    };
    for (const auto& c : cases) {
        if (c.needsAnotherUser && !canGiveAway)
            continue;
        // Spaces become dashes, so the case "a link to nothing" is built at a-link-to-nothing.conf
        // in the temporary folder.
        const QString settings = path(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".conf");
        ASSERT_TRUE(c.make(settings)) << c.name;
        // Snapshots are taken before any Defaults exists; the scope below must leave both this
        // path and the fixture files that links point at unchanged.
        const Item before = itemAt(settings);
        const auto others = [&] { return std::vector<Item>{itemAt(target), itemAt(large), itemAt(fifo), itemAt(foreign)}; };
        const std::vector<Item> othersBefore = others();
        {
            Defaults d(settings);
            // refusal() must be set, and it must name the refused path.
            EXPECT_FALSE(d.refusal().isEmpty()) << c.name;
            EXPECT_TRUE(d.refusal().contains(settings)) << c.name;
            EXPECT_FALSE(d.integer(QStringLiteral("historyLimit"))) << c.name;
            // The values live on in memory.
            d.setInteger(QStringLiteral("historyLimit"), 7);
            d.setData(QStringLiteral("preferences"), "p");
            EXPECT_EQ(d.integer(QStringLiteral("historyLimit")), 7) << c.name;
            EXPECT_EQ(d.data(QStringLiteral("preferences")), QByteArray("p")) << c.name;
            // remove also works on the in-memory copy.
            d.remove(QStringLiteral("preferences"));
            EXPECT_FALSE(d.contains(QStringLiteral("preferences"))) << c.name;
        }
        // These checks run after d is destroyed, so anything done at destruction would show up
        // here as well.
        EXPECT_EQ(itemAt(settings), before) << c.name << ": opened or replaced";
        EXPECT_TRUE(others() == othersBefore) << c.name << ": the link's target was opened or replaced";
    }
    // The dangling link must not be followed to create its target.
    EXPECT_FALSE(QFileInfo::exists(path("missing.conf"))) << "a link to nothing made a file";
}

// As dotfiles managers keep them: the link is read, and a write replaces the file
// it ends at, owner-only, so the link stays a link.
TEST_F(DefaultsTest, ALinkToASmallFileOfTheUsersOwnIsReadAndWrittenThrough)
{
    // An absolute link holds the target path, a relative one holds a path resolved from the
    // temporary folder, and a chain passes through a second link ending in .middle.
    enum class Link { Absolute, Relative, Chain };
    const struct {
        const char* name;
        Link link;
    } cases[] = {
        {"an absolute link", Link::Absolute}, {"a relative link", Link::Relative}, {"a chain of links", Link::Chain}};
    for (const auto& c : cases) {
        const QString dotfiles = path(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString target = dotfiles + QStringLiteral("/Tezmorin.conf");
        const QString settings = dotfiles + QStringLiteral(".conf");
        ASSERT_TRUE(QDir().mkdir(dotfiles));
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[General]\nhistoryLimit=5000\n") > 0);
            // The target starts at 0644, so the mode check below shows that the write narrowed it
            // to 0600.
            ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        QString linkText = target;
        if (c.link == Link::Relative)
            linkText = QFileInfo(dotfiles).fileName() + QStringLiteral("/Tezmorin.conf");
        if (c.link == Link::Chain) {
            // In the chain, settings points at settings.middle, which points at the target;
            // linkText is reassigned to the middle link.
            ASSERT_TRUE(QFile::link(target, linkText = settings + QStringLiteral(".middle")));
        }
        ASSERT_EQ(::symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(settings).constData()), 0) << c.name;
        // The link text before any write, compared afterwards to show the link itself was not
        // rewritten.
        const QString pointsAt = QFile::symLinkTarget(settings);
        {
            Defaults d(settings);
            EXPECT_TRUE(d.refusal().isEmpty()) << c.name << ": " << d.refusal().toStdString();
            EXPECT_EQ(d.integer(QStringLiteral("historyLimit")), 5000) << c.name;
            d.setInteger(QStringLiteral("other"), 3);
            // A write through the link must not be refused either.
            EXPECT_TRUE(d.refusal().isEmpty()) << c.name;
        }
        EXPECT_TRUE(QFileInfo(settings).isSymLink()) << c.name << ": the link was replaced";
        EXPECT_EQ(QFile::symLinkTarget(settings), pointsAt) << c.name;
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray text = written.readAll();
        // The old key and the new one must both be in the target, so the write kept what was read.
        EXPECT_TRUE(text.contains("historyLimit=5000") && text.contains("other=3")) << c.name << ": " << text.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << c.name;
    }
}

// Something put at the path after the settings were read, or a link turned to
// another file, is not written: the values stay in memory.
TEST_F(DefaultsTest, ASettingsFileChangedUnderTheProgramIsNotWrittenAnyMore)
{
    // The file the swapped-in link will point at; it must not be touched.
    const QString other = path("other.conf");
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[General]\nhistoryLimit=7\n") > 0);
    }
    const struct {
        const char* name;
        std::function<bool(const QString&)> swap;
    } cases[] = {
        {"replaced by a FIFO",
         [](const QString& p) { return QFile::remove(p) && ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"turned into a link to another file", [&](const QString& p) { return QFile::remove(p) && QFile::link(other, p); }},
    };
    for (const auto& c : cases) {
        const QString settings = path(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".conf");
        // The path starts empty; the first setInteger creates the file, and the test requires that
        // write to succeed.
        Defaults d(settings);
        d.setInteger(QStringLiteral("historyLimit"), 9);
        ASSERT_TRUE(d.refusal().isEmpty()) << c.name;
        // The swap happens after that successful write, so the next write meets a path that has
        // changed since.
        ASSERT_TRUE(c.swap(settings)) << c.name;
        const Item swapped = itemAt(settings);
        const Item otherBefore = itemAt(other);
        // This write must be refused, yet both values stay readable from memory.
        d.setInteger(QStringLiteral("other"), 3);
        EXPECT_FALSE(d.refusal().isEmpty()) << c.name;
        EXPECT_EQ(d.integer(QStringLiteral("historyLimit")), 9) << c.name;
        EXPECT_EQ(d.integer(QStringLiteral("other")), 3) << c.name;
        // Neither the swapped-in entry nor the link's target may be opened or replaced.
        EXPECT_EQ(itemAt(settings), swapped) << c.name;
        EXPECT_EQ(itemAt(other), otherBefore) << c.name;
    }
}

TEST_F(DefaultsTest, SuiteNamesThatCouldLeaveTheFolderAreRefused)
{
    // The empty name, dot names, separators of either kind, absolute paths, a leading dot, control
    // characters and non-ASCII letters must all be refused.
    for (const char* name : {"", ".", "..", "../escape", "a/b", "/tmp/x", ".hidden", "a\\b", "name\n", "tab\tname",
                             "späť"})
        EXPECT_EQ(Defaults::suite(QString::fromUtf8(name)), nullptr) << '"' << name << '"';

    // Letters, digits, inner dots, dashes and underscores are accepted, and the name maps to
    // suites/<name>.conf under the settings folder.
    const auto suite = Defaults::suite(QStringLiteral("Tezmorin.Test-suite_1"));
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->filePath(), Paths::settingsFolder() + QStringLiteral("/suites/Tezmorin.Test-suite_1.conf"));
    // The standard store lives under the config home, in a Tezmorin folder.
    EXPECT_EQ(Defaults::standard()->filePath(), Paths::configHome() + QStringLiteral("/Tezmorin/Tezmorin.conf"));
}

TEST_F(DefaultsTest, RemoveSuiteDeletesItsFileAndNothingElse)
{
    // A UUID in the name keeps runs from meeting each other's files in the real settings folder.
    const QString name = QStringLiteral("Removal.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString file;
    {
        const auto suite = Defaults::suite(name);
        ASSERT_NE(suite, nullptr);
        suite->setInteger(QStringLiteral("historyLimit"), 7);
        // The path is taken inside the scope, since suite is released at its end; writing the
        // value is what creates the file.
        file = suite->filePath();
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    // outside.conf sits in the settings folder itself, one level above suites, which is where
    // ../outside would lead.
    const QString outside = Paths::settingsFolder() + QStringLiteral("/outside.conf");
    QFile(outside).open(QIODevice::WriteOnly);
    Defaults::removeSuite(QStringLiteral("../outside"));
    EXPECT_TRUE(QFileInfo::exists(outside));

    Defaults::removeSuite(name);
    EXPECT_FALSE(QFileInfo::exists(file));
    // A suite asked for again after removal no longer holds the value.
    EXPECT_FALSE(Defaults::suite(name)->contains(QStringLiteral("historyLimit")));
}

TEST_F(DefaultsTest, SettingsFilesAndTheirFoldersAreOwnerOnly)
{
    // Gives the permission bits only, or 0 when stat fails, so a missing file fails both mode
    // checks.
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    const QString name = QStringLiteral("Modes.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto suite = Defaults::suite(name);
    ASSERT_NE(suite, nullptr);
    // A file left readable by everyone, as earlier versions wrote it, is made private at the next write.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(suite->filePath()).path()));
    // An empty, pre-existing suite file, so the first write meets a file with looser modes.
    QFile(suite->filePath()).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(suite->filePath()).constData(), 0644);
    ::chmod(QFile::encodeName(Paths::settingsFolder()).constData(), 0755);
    // Round 0 must tighten the loose modes; round 1 checks that they hold on a write to a file
    // that is already private.
    for (int round = 0; round < 2; ++round) {
        suite->setInteger(QStringLiteral("historyLimit"), 7 + round);
        EXPECT_EQ(modeOf(suite->filePath()), 0600u) << "round " << round;
        // The folder checked is the one holding the file, which is the suites folder.
        EXPECT_EQ(modeOf(QFileInfo(suite->filePath()).path()), 0700u) << "round " << round;
    }
    // 8 is round 1's value (7 + 1), so the last write is the one read back.
    EXPECT_EQ(Defaults::suite(name)->integer(QStringLiteral("historyLimit")), 8);
    Defaults::removeSuite(name);
}

}  // namespace
}  // namespace tz
