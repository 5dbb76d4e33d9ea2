/*
 * Tests launch at login over desktop entries in scratch folders: LoginItemAutostart writes, hides
 * and removes a user autostart entry and reads its status from that entry or from a system
 * folder's entry, and its Exec value is quoted and escaped per path. LoginSetting is checked over
 * a fake item whose answers and failures the test sets, so its enabled state and error text can be
 * traced after each change.
 */
#include "QtPrinters.h"
#include "platform/LoginSetting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tz {
namespace {

// A missing or unopenable file reads as an empty array, so tests see empty contents instead of an
// error.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, so an entry can go where no folder exists yet; the ASSERT only
// leaves this helper, not the calling test.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An autostart folder and a system autostart folder in scratch.
class LoginItemAutostartTest : public ::testing::Test {
protected:
    // Each call builds a fresh item over the same user folder and one system folder, so whatever a
    // test changed survives only in the files.
    LoginItemAutostart item(const QString& executable = QStringLiteral("/opt/tezmorin/bin/tezmorin")) const
    {
        return LoginItemAutostart(scratch.filePath(QStringLiteral("config/autostart")), executable,
                                  {scratch.filePath(QStringLiteral("xdg/autostart"))});
    }
    // Where an entry installed system-wide would sit, in the scratch system folder.
    QString systemEntry() const { return scratch.filePath(QStringLiteral("xdg/autostart/tezmorin.desktop")); }

    // Removed with its contents at the end of each test, so every test starts with empty folders.
    QTemporaryDir scratch;
};

TEST_F(LoginItemAutostartTest, EnableWritesAnEntryAndDisableRemovesIt)
{
    LoginItemAutostart autostart = item();
    EXPECT_EQ(autostart.status(), LoginItemStatus::NotRegistered);
    EXPECT_TRUE(autostart.enable());
    EXPECT_EQ(autostart.status(), LoginItemStatus::Enabled);
    // The entry is compared byte for byte, so key order and the final newline count.
    EXPECT_EQ(contents(autostart.entryPath()),
              "[Desktop Entry]\nType=Application\nName=Tezmorin\nComment=Keep, search and copy again what you copied\n"
              "Icon=tezmorin\nExec=/opt/tezmorin/bin/tezmorin\n");
    EXPECT_TRUE(autostart.disable());
    EXPECT_FALSE(QFile::exists(autostart.entryPath()));
    EXPECT_EQ(autostart.status(), LoginItemStatus::NotRegistered);
    // Disabling what is not there is no error.
    EXPECT_TRUE(autostart.disable());
}

// The value of `key` in an entry's [Desktop Entry] group; empty when it has none.
QString entryValue(const QByteArray& entry, const QString& key)
{
    // Each group header resets this flag, so keys under any other group, such as a desktop action,
    // are never returned.
    bool inEntry = false;
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

// The desktop lists what starts at login by the entry's name, icon and comment:
// the installed program's own, and an entry the desktop's validator accepts.
TEST_F(LoginItemAutostartTest, TheEntryLooksAsTheInstalledEntryDoes)
{
    LoginItemAutostart autostart = item(QStringLiteral("/home/someone/.local/bin/tezmorin"));
    ASSERT_TRUE(autostart.enable());
    const QByteArray entry = contents(autostart.entryPath());
    // TZ_DESKTOP_ENTRY is a path the build passes in; if that file is missing it reads as empty
    // and the next assert stops the test.
    const QByteArray installed = contents(QStringLiteral(TZ_DESKTOP_ENTRY));
    ASSERT_FALSE(installed.isEmpty()) << TZ_DESKTOP_ENTRY;
    for (const char* key : {"Name", "Icon", "Comment"}) {
        EXPECT_FALSE(entryValue(entry, QLatin1String(key)).isEmpty()) << key;
        EXPECT_EQ(entryValue(entry, QLatin1String(key)), entryValue(installed, QLatin1String(key))) << key;
    }
    // The validator must be on PATH; waitForFinished is false when it never started or ran past 30
    // s.
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {autostart.entryPath()});
    ASSERT_TRUE(validate.waitForFinished(30000)) << "desktop-file-validate (Debian's desktop-file-utils) did not run";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    // Anything left on standard output counts as a warning and fails the test.
    EXPECT_EQ(validate.readAll(), QByteArray()) << "no warnings";
}

TEST_F(LoginItemAutostartTest, StatusFollowsHiddenAndSwitchedOffEntries)
{
    const LoginItemAutostart autostart = item();
    const struct {
        const char* name;
        QByteArray entry;
        LoginItemStatus status;
    } cases[] = {
        {"plain entry", "[Desktop Entry]\nExec=x\n", LoginItemStatus::Enabled},
        {"hidden", "[Desktop Entry]\nHidden=true\n", LoginItemStatus::NotRegistered},
        {"hidden false", "[Desktop Entry]\nHidden=false\n", LoginItemStatus::Enabled},
        {"switched off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", LoginItemStatus::NotRegistered},
        {"hidden in another group", "[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=x\n",
         LoginItemStatus::Enabled},
    };
    // Every case overwrites the same user entry, so each status comes from that entry's text
    // alone.
    for (const auto& c : cases) {
        write(autostart.entryPath(), c.entry);
        EXPECT_EQ(autostart.status(), c.status) << c.name;
    }
    // An empty executable gives NotFound even though an entry was written by the last case.
    EXPECT_EQ(item(QString()).status(), LoginItemStatus::NotFound);
}

TEST_F(LoginItemAutostartTest, SystemEntryIsHiddenRatherThanRemoved)
{
    // With no user entry, a system entry alone makes the item read as Enabled.
    write(systemEntry(), "[Desktop Entry]\nType=Application\nExec=tezmorin\n");
    LoginItemAutostart autostart = item();
    EXPECT_EQ(autostart.status(), LoginItemStatus::Enabled);
    // Disabling writes a user entry with Hidden=true and leaves the system file in place; enabling
    // then brings the status back to Enabled.
    EXPECT_TRUE(autostart.disable());
    EXPECT_TRUE(contents(autostart.entryPath()).contains("Hidden=true\n"));
    EXPECT_EQ(autostart.status(), LoginItemStatus::NotRegistered);
    EXPECT_TRUE(QFile::exists(systemEntry()));
    EXPECT_TRUE(autostart.enable());
    EXPECT_EQ(autostart.status(), LoginItemStatus::Enabled);
}

TEST_F(LoginItemAutostartTest, UnwritableFolderReportsAFailureAndKeepsTheRealStatus)
{
    // A file where the autostart folder should be.
    write(scratch.filePath(QStringLiteral("config/autostart")), "not a folder");
    // enable fails because the autostart path is a file; the failure text is the fixed prefix
    // followed by a reason, and status still reads the folders as they are.
    LoginItemAutostart autostart = item();
    const auto changed = autostart.enable();
    ASSERT_FALSE(changed);
    const QString text = LoginItem::failureText(changed.error());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Launch at login could not be changed: "))) << text.toStdString();
    EXPECT_GT(text.size(), QStringLiteral("Launch at login could not be changed: ").size()) << "the reason follows";
    EXPECT_EQ(autostart.status(), LoginItemStatus::NotRegistered);
}

// A plain path stays bare; a space or an apostrophe wraps it in double quotes; % is doubled. A
// quote, $, backtick or backslash is escaped too: one backslash in the path becomes four in the
// Exec value, since the C++ literal's eight backslashes stand for four.
TEST(LoginItemExec, QuotesAndEscapesAsDesktopEntriesWant)
{
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/tezmorin", "/usr/bin/tezmorin"},
        {"/home/a b/tezmorin", "\"/home/a b/tezmorin\""},
        {"/opt/100%/tezmorin", "/opt/100%%/tezmorin"},
        {"/opt/it's/tezmorin", "\"/opt/it's/tezmorin\""},
        {"/opt/\"q\"/$x`y`/tezmorin", "\"/opt/\\\\\"q\\\\\"/\\\\$x\\\\`y\\\\`/tezmorin\""},
        {"/opt/back\\slash/tezmorin", "\"/opt/back\\\\\\\\slash/tezmorin\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoginItemAutostart::execValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

// A login item whose answers the test sets.
class FakeLoginItem : public LoginItem {
public:
    // enable moves current to afterEnable and disable to NotRegistered, both through change.
    LoginItemStatus status() const override { return current; }
    tl::expected<void, Failure> enable() override { return change(afterEnable); }
    tl::expected<void, Failure> disable() override { return change(LoginItemStatus::NotRegistered); }

    LoginItemStatus current = LoginItemStatus::NotRegistered;
    LoginItemStatus afterEnable = LoginItemStatus::Enabled;
    // When set, every change returns this failure and leaves current as it was.
    std::optional<Failure> failure;

private:
    tl::expected<void, Failure> change(LoginItemStatus next)
    {
        if (failure)
            return tl::unexpected(*failure);
        current = next;
        return {};
    }
};

TEST(LoginSettingTest, FollowsTheItemAndReportsProblems)
{
    auto item = std::make_shared<FakeLoginItem>();
    LoginSetting setting(item);
    EXPECT_FALSE(setting.isEnabled());

    // Enabling ends in RequiresApproval, which the setting reports as not enabled with a message
    // asking for approval.
    item->afterEnable = LoginItemStatus::RequiresApproval;
    setting.set(true);
    EXPECT_FALSE(setting.isEnabled());
    EXPECT_EQ(setting.error(), QStringLiteral("Allow Tezmorin in System Settings → Login Items."));

    // A failed disable gives the prefix plus the failure's reason, and isEnabled stays false.
    item->failure = Failure::system(QStringLiteral("disk full"));
    setting.set(false);
    EXPECT_EQ(setting.error(), QStringLiteral("Launch at login could not be changed: disk full"));
    EXPECT_FALSE(setting.isEnabled());

    item->failure.reset();
    // With the failure cleared, enabling succeeds and the error goes back to empty.
    item->afterEnable = LoginItemStatus::Enabled;
    setting.set(true);
    EXPECT_TRUE(setting.isEnabled());
    EXPECT_EQ(setting.error(), QString());

    // Changed behind our back: the next refresh shows it.
    item->current = LoginItemStatus::NotRegistered;
    // refresh reads the item's status anew, so a change made outside the setting shows only after
    // this call.
    setting.refresh();
    EXPECT_FALSE(setting.isEnabled());
}

}  // namespace
}  // namespace tz
