#include "TestImages.h"
#include "TestOwner.h"
#include "Xclip.h"
#include "platform/PasteboardX11.h"
#include "platform/TypeIdentifier.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTimer>

#include <xcb/xcb.h>

#include <poll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace tz {
namespace {

using namespace std::chrono_literals;
using Items = std::vector<PasteboardItem>;

PasteboardItem item(std::initializer_list<std::pair<QString, QByteArray>> representations)
{
    return PasteboardItem{representations};
}

// Types, sizes and digests: exact, and short enough to read for megabytes.
std::string summary(const QByteArray& bytes)
{
    if (bytes.size() <= 40)
        return '"' + bytes.toHex().toStdString() + '"';
    return std::to_string(bytes.size()) + " bytes " + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12).toStdString();
}

std::string summary(const std::optional<Items>& items)
{
    if (!items)
        return "none";
    std::string shown;
    for (const PasteboardItem& item : *items) {
        shown += "{";
        for (const auto& [type, bytes] : item.representations)
            shown += type.toStdString() + ": " + summary(bytes) + "; ";
        shown += "} ";
    }
    return shown;
}

QByteArray pngBytes()
{
    return TestImages::filled(QSize(3, 2), Qt::magenta, "png", QImage::Format_RGB32);
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// Runs the event loop until `done` or the limit; Qt serves our selection meanwhile.
template<typename Done>
bool spinUntil(Done done, std::chrono::milliseconds limit = 10s)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void spinFor(std::chrono::milliseconds duration)
{
    spinUntil([] { return false; }, duration);
}


// The read limit per step of the tests that are not about timing.
constexpr auto transferStepLimit = 60s;

class PasteboardX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server and Qt on xcb";
        pasteboard = std::make_unique<PasteboardX11>();
        // Only the timeout tests are about timing, and they set their own. The rest
        // move megabytes through the X server, whose steps a loaded machine can
        // hold up for seconds: a limit far above the program's 2 s per step.
        pasteboard->setReadTimeout(transferStepLimit);
        // Owning the clipboard first turns away Qt's late notices of the previous
        // test's changes, so every count that moves below is a change of this test.
        ASSERT_TRUE(pasteboard->write({item({{Type::string, "set up"}})}));
    }

    // Waits until Qt has seen another program take the clipboard.
    bool changed(qint64 before) const
    {
        return spinUntil([&] { return pasteboard->changeCount() != before; });
    }

    bool xclipWrites(const QString& target, const QByteArray& bytes) const
    {
        const qint64 before = pasteboard->changeCount();
        return Xclip::run({QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target}, bytes)
            && changed(before);
    }

    std::optional<QByteArray> xclipReads(const QString& target) const
    {
        return Xclip::run({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target});
    }

    // Reads on a worker thread, as capture does, while this thread serves our selection.
    std::optional<Items> readOnWorker() const
    {
        auto read = std::async(std::launch::async, [this] { return pasteboard->items(); });
        spinUntil([&] { return read.wait_for(0s) == std::future_status::ready; }, 60s);
        return read.get();
    }

    std::unique_ptr<PasteboardX11> pasteboard;
};

TEST_F(PasteboardX11Test, ReadsWhatAnotherProgramWrites)
{
    const QByteArray png = pngBytes();
    const QByteArray big = randomBytes(4 * 1024 * 1024);
    const QByteArray binary("rtfd\0\x01\xff\r\n", 9);
    struct Case {
        const char* name;
        QString target;
        QByteArray bytes;
        Items expected;
    };
    const std::vector<Case> cases{
        {"UTF-8 text", "UTF8_STRING", "h\xc3\xa9llo\nw\xc3\xb6rld", {item({{Type::string, "h\xc3\xa9llo\nw\xc3\xb6rld"}})}},
        {"html", "text/html", "<p>hi</p>", {item({{Type::html, "<p>hi</p>"}})}},
        {"png", "image/png", png, {item({{Type::png, png}})}},
        {"private type, binary", Type::rtfd, binary, {item({{Type::rtfd, binary}})}},
        {"4 MiB in INCR chunks", "application/x-tezmorin-test", big, {item({{"application/x-tezmorin-test", big}})}},
        {"two files", "text/uri-list", "file:///tmp/a\r\nfile:///tmp/b%20c\r\n",
         {item({{Type::fileURL, "file:///tmp/a"}}), item({{Type::fileURL, "file:///tmp/b%20c"}})}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(xclipWrites(c.target, c.bytes)) << c.name;
        EXPECT_EQ(summary(readOnWorker()), summary(c.expected)) << c.name;
    }
}

TEST_F(PasteboardX11Test, OtherProgramsReadWhatWeWriteByteForByte)
{
    const QByteArray png = pngBytes();
    const QByteArray big = randomBytes(4 * 1024 * 1024);
    const QByteArray binary("rtfd\0\x01\xff\r\n", 9);
    // Escapes a plain QMimeData would rewrite: %7e and a raw UTF-8 letter.
    const QByteArray fileA = "file:///tmp/a%7eb";
    const QByteArray fileB = "file:///tmp/\xc3\xa4";
    ASSERT_TRUE(pasteboard->write({item({{Type::string, "h\xc3\xa9llo"}, {Type::html, "<b>h\xc3\xa9llo</b>"}, {Type::png, png},
                                         {Type::rtfd, binary}, {"application/x-tezmorin-test", big}, {Type::fileURL, fileA}}),
                                   item({{Type::fileURL, fileB}})}));
    const std::vector<std::pair<QString, QByteArray>> expected{
        {"text/plain;charset=utf-8", "h\xc3\xa9llo"},
        {"UTF8_STRING", "h\xc3\xa9llo"},
        {"text/plain", "h\xc3\xa9llo"},
        {"text/html", "<b>h\xc3\xa9llo</b>"},
        {"image/png", png},
        {Type::rtfd, binary},
        {"application/x-tezmorin-test", big},
        {"text/uri-list", fileA + "\r\n" + fileB + "\r\n"},
        {"x-special/gnome-copied-files", "copy\n" + fileA + "\n" + fileB},
    };
    for (const auto& [target, bytes] : expected) {
        const std::optional<QByteArray> read = xclipReads(target);
        ASSERT_TRUE(read) << target.toStdString();
        EXPECT_EQ(summary(*read), summary(bytes)) << target.toStdString();
    }
}

TEST_F(PasteboardX11Test, ReadsOwnWriteOnAnyThread)
{
    // Past 16 MiB, the largest X request, Qt sends the bytes in INCR chunks.
    const Items written{item({{Type::string, "x"}, {Type::html, "<i>x</i>"}, {Type::png, pngBytes()},
                              {Type::rtfd, QByteArray("\0\xff", 2)}, {"application/x-tezmorin-test", randomBytes(20 * 1024 * 1024)}})};
    ASSERT_TRUE(pasteboard->write(written));
    EXPECT_EQ(summary(readOnWorker()), summary(written)) << "through X11";
    EXPECT_EQ(summary(pasteboard->items()), summary(written)) << "on the GUI thread, which serves the selection";
}

TEST_F(PasteboardX11Test, ChangeCountCountsForeignChangesAndOwnWrites)
{
    const qint64 start = pasteboard->changeCount();
    ASSERT_TRUE(xclipWrites(QStringLiteral("UTF8_STRING"), "a"));
    const qint64 afterForeign = pasteboard->changeCount();
    EXPECT_GT(afterForeign, start);

    ASSERT_TRUE(pasteboard->write({item({{Type::string, "b"}})}));
    EXPECT_EQ(pasteboard->changeCount(), afterForeign + 1);
    // Qt's own notices of our write arrive later; they must not pass for a foreign change.
    spinFor(300ms);
    EXPECT_EQ(pasteboard->changeCount(), afterForeign + 1);

    EXPECT_TRUE(xclipWrites(QStringLiteral("UTF8_STRING"), "c")) << "a foreign change after our own write";
}

TEST_F(PasteboardX11Test, PasswordHintHidesTheContentWhateverItsValue)
{
    const std::vector<std::pair<const char*, QByteArray>> hints{
        {"secret", "secret"},
        {"secret with a line feed", "secret\n"},
        {"hint listed but refused", QByteArray()},
        {"another value", "public"},
        {"capitalised", "Secret"},
        {"empty", ""},
        {"secret and a NUL", QByteArray("secret\0", 7)},
        {"UTF-16 secret", QByteArray("\xff\xfes\0e\0c\0r\0e\0t\0", 14)},
    };
    for (const auto& [name, hint] : hints) {
        const qint64 before = pasteboard->changeCount();
        TestOwner owner({{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", hint}}, TestOwner::Behaviour::Answer);
        ASSERT_TRUE(changed(before)) << name;
        const std::optional<Items> items = readOnWorker();
        ASSERT_TRUE(items) << name;
        EXPECT_EQ(summary(items), summary(Items{})) << name;
        EXPECT_FALSE(owner.requested().contains("UTF8_STRING")) << name << ": the text was asked for";
    }
}

TEST_F(PasteboardX11Test, SkipsRefusedTargetsAndKeepsEmptyOnes)
{
    const qint64 before = pasteboard->changeCount();
    TestOwner owner({{"application/x-refused", QByteArray()}, {"application/x-empty", ""}, {"text/html", "h"}},
                    TestOwner::Behaviour::Answer);
    ASSERT_TRUE(changed(before));
    EXPECT_EQ(summary(readOnWorker()), summary(Items{item({{"application/x-empty", ""}, {Type::html, "h"}})}));
}

TEST_F(PasteboardX11Test, OwnerThatNeverAnswersFailsTheRead)
{
    pasteboard->setReadTimeout(300ms);
    const qint64 before = pasteboard->changeCount();
    TestOwner owner({{"UTF8_STRING", "x"}}, TestOwner::Behaviour::Silent);
    ASSERT_TRUE(changed(before));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(summary(readOnWorker()), "none");
    // A hang guard, not a speed goal: the read gives up near its timeout.
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_EQ(owner.requested(), QList<QByteArray>{"TARGETS"});
}

TEST_F(PasteboardX11Test, LateAnswerToAnAbandonedReadIsNotTakenForTheNextRead)
{
    const qint64 before = pasteboard->changeCount();
    TestOwner first({{"UTF8_STRING", "first"}}, TestOwner::Behaviour::Held);
    ASSERT_TRUE(changed(before));
    auto abandoned = std::async(std::launch::async, [this] { return pasteboard->items(); });
    ASSERT_TRUE(spinUntil([&] { return first.wasAskedFor("UTF8_STRING"); }));
    // A new copy while the first owner still holds its answer abandons that read.
    const qint64 beforeSecond = pasteboard->changeCount();
    TestOwner second({{"UTF8_STRING", "second"}}, TestOwner::Behaviour::Held);
    ASSERT_TRUE(changed(beforeSecond));
    ASSERT_TRUE(spinUntil([&] { return abandoned.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(summary(abandoned.get()), "none");

    // The first owner answers the abandoned read while the next one waits for the second owner.
    auto read = std::async(std::launch::async, [this] { return pasteboard->items(); });
    ASSERT_TRUE(spinUntil([&] { return second.wasAskedFor("UTF8_STRING"); }));
    first.release();
    ASSERT_TRUE(spinUntil([&] { return first.answeredHeld(); }));
    second.release();
    ASSERT_TRUE(spinUntil([&] { return read.wait_for(0s) == std::future_status::ready; }, 60s));
    EXPECT_EQ(summary(read.get()), summary(Items{item({{Type::string, "second"}})}));
}

TEST_F(PasteboardX11Test, SlowIncrementalTransferCompletes)
{
    // Six chunk intervals of 700 ms outlast the 2 s timeout, which each chunk restarts.
    pasteboard->setReadTimeout(2s);
    const QByteArray bytes = randomBytes(50000);
    const qint64 before = pasteboard->changeCount();
    TestOwner owner({{"application/x-slow", bytes}}, TestOwner::Behaviour::SlowIncrements, 700ms);
    ASSERT_TRUE(changed(before));
    EXPECT_EQ(summary(readOnWorker()), summary(Items{item({{"application/x-slow", bytes}})}));
}

// An incremental transfer's announced size is only a hint: the read takes what
// is sent, and keeps no room the announcement asked for.
TEST_F(PasteboardX11Test, IncrementalTransferTakesWhatIsSentWhateverItAnnounced)
{
    const QByteArray bytes = randomBytes(50000);
    for (const uint32_t announced : {uint32_t(0), uint32_t(1), uint32_t(50000), uint32_t(1) << 30}) {
        const qint64 before = pasteboard->changeCount();
        TestOwner owner({{"application/x-slow", bytes}}, TestOwner::Behaviour::SlowIncrements);
        owner.announce(announced);
        ASSERT_TRUE(changed(before)) << announced;
        const std::optional<Items> items = readOnWorker();
        ASSERT_EQ(summary(items), summary(Items{item({{"application/x-slow", bytes}})})) << announced;
        EXPECT_LT(items->front().representations.front().second.capacity(), 2 * bytes.size()) << announced;
    }
}

TEST_F(PasteboardX11Test, OwnerDyingMidTransferFailsTheRead)
{
    pasteboard->setReadTimeout(300ms);
    const qint64 before = pasteboard->changeCount();
    TestOwner owner({{"application/x-slow", randomBytes(50000)}}, TestOwner::Behaviour::DiesMidTransfer);
    ASSERT_TRUE(changed(before));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(summary(readOnWorker()), "none");
    EXPECT_LT(elapsed.elapsed(), 5000);
}

}  // namespace
}  // namespace tz
