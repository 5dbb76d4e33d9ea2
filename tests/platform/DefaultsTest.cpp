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

namespace tz {
namespace {

enum class Kind { Integer, Data, Boolean, String };

struct Value {
    const char* name;
    Kind kind;
    std::function<void(Defaults&, const QString&)> set;
    std::function<bool(const Defaults&, const QString&)> readsBack;
};

template<typename T, typename Set, typename Get>
Value value(const char* name, Kind kind, T stored, Set set, Get get)
{
    return {name, kind, [=](Defaults& d, const QString& key) { (d.*set)(key, stored); },
            [=](const Defaults& d, const QString& key) { return (d.*get)(key) == std::optional<T>(stored); }};
}

std::vector<Value> values()
{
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
    if (kind == Kind::Data) {
        EXPECT_FALSE(d.string(key)) << name;
    }
}

class DefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

TEST_F(DefaultsTest, ValuesReadBackWithTheirTypesAfterAReload)
{
    const std::vector<Value> all = values();
    {
        Defaults written(path("written.conf"));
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
    EXPECT_FALSE(reloaded.contains(QStringLiteral("absent")));
    EXPECT_FALSE(reloaded.integer(QStringLiteral("absent")));
}

TEST_F(DefaultsTest, HandWrittenValuesOfTheWrongShapeGiveNone)
{
    QFile file(path("hand.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nplus=+5\nspaced=\"5 \"\nhex=0x10\nfraction=1.5\nlist=1, 2\nword=yes\nbig=99999999999999999999\n");
    file.close();
    const Defaults d(path("hand.conf"));
    for (const char* key : {"plus", "spaced", "hex", "fraction", "list", "word", "big"})
        EXPECT_FALSE(d.integer(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(d.boolean(QStringLiteral("word")));
}

TEST_F(DefaultsTest, SuiteNamesThatCouldLeaveTheFolderAreRefused)
{
    for (const char* name : {"", ".", "..", "../escape", "a/b", "/tmp/x", ".hidden", "a\\b", "name\n", "tab\tname",
                             "späť"})
        EXPECT_EQ(Defaults::suite(QString::fromUtf8(name)), nullptr) << '"' << name << '"';

    const auto suite = Defaults::suite(QStringLiteral("Tezmorin.Test-suite_1"));
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->filePath(), Paths::settingsFolder() + QStringLiteral("/suites/Tezmorin.Test-suite_1.conf"));
    EXPECT_EQ(Defaults::standard()->filePath(), Paths::configHome() + QStringLiteral("/Tezmorin/Tezmorin.conf"));
}

TEST_F(DefaultsTest, RemoveSuiteDeletesItsFileAndNothingElse)
{
    const QString name = QStringLiteral("Removal.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString file;
    {
        const auto suite = Defaults::suite(name);
        ASSERT_NE(suite, nullptr);
        suite->setInteger(QStringLiteral("historyLimit"), 7);
        file = suite->filePath();
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString outside = Paths::settingsFolder() + QStringLiteral("/outside.conf");
    QFile(outside).open(QIODevice::WriteOnly);
    Defaults::removeSuite(QStringLiteral("../outside"));
    EXPECT_TRUE(QFileInfo::exists(outside));

    Defaults::removeSuite(name);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(Defaults::suite(name)->contains(QStringLiteral("historyLimit")));
}

TEST_F(DefaultsTest, SettingsFilesAndTheirFoldersAreOwnerOnly)
{
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    const QString name = QStringLiteral("Modes.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto suite = Defaults::suite(name);
    ASSERT_NE(suite, nullptr);
    // A file left readable by everyone, as earlier versions wrote it, is made private at the next write.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(suite->filePath()).path()));
    QFile(suite->filePath()).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(suite->filePath()).constData(), 0644);
    ::chmod(QFile::encodeName(Paths::settingsFolder()).constData(), 0755);
    for (int round = 0; round < 2; ++round) {
        suite->setInteger(QStringLiteral("historyLimit"), 7 + round);
        EXPECT_EQ(modeOf(suite->filePath()), 0600u) << "round " << round;
        EXPECT_EQ(modeOf(QFileInfo(suite->filePath()).path()), 0700u) << "round " << round;
    }
    EXPECT_EQ(Defaults::suite(name)->integer(QStringLiteral("historyLimit")), 8);
    Defaults::removeSuite(name);
}

}  // namespace
}  // namespace tz
