#include "TestImages.h"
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

// Another program on an xcb connection of its own that owns CLIPBOARD and serves
// it as a test needs: properly, not at all, slowly in INCR chunks, or dying halfway.
// It lists a target with null bytes but refuses to convert it.
class TestOwner {
public:
    enum class Behaviour { Answer, Silent, SlowIncrements, DiesMidTransfer };

    TestOwner(std::vector<std::pair<QByteArray, QByteArray>> targets, Behaviour behaviour, std::chrono::milliseconds chunkDelay = 0ms)
        : m_targets(std::move(targets)), m_behaviour(behaviour), m_chunkDelay(chunkDelay)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_targetsAtom = atom("TARGETS");
        m_incr = atom("INCR");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        // The round trip makes the server apply the ownership before anyone reads.
        std::free(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        m_thread = std::thread([this] { serve(); });
    }

    ~TestOwner()
    {
        m_stop = true;
        m_thread.join();
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    QList<QByteArray> requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

    xcb_atom_t atom(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    QByteArray atomName(xcb_atom_t value)
    {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr);
        const QByteArray name = reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QByteArray();
        std::free(reply);
        return name;
    }

    Event nextEvent()
    {
        xcb_flush(m_connection);
        if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            return Event(event, &std::free);
        pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&readable, 1, 20);
        return Event(xcb_poll_for_event(m_connection), &std::free);
    }

    void serve()
    {
        while (!m_stop && m_connection) {
            const Event event = nextEvent();
            if (event && (event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        const QByteArray target = atomName(request.target);
        {
            std::lock_guard lock(m_mutex);
            m_requested.append(target);
        }
        if (m_behaviour == Behaviour::Silent)
            return;
        if (request.target == m_targetsAtom) {
            std::vector<xcb_atom_t> atoms{m_targetsAtom};
            for (const auto& [name, bytes] : m_targets)
                atoms.push_back(atom(name));
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                                uint32_t(atoms.size()), atoms.data());
            return notify(request, request.property);
        }
        for (const auto& [name, bytes] : m_targets) {
            if (name != target || bytes.isNull())
                continue;
            if (m_behaviour == Behaviour::Answer) {
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                                    uint32_t(bytes.size()), bytes.constData());
                return notify(request, request.property);
            }
            return sendIncrementally(request, bytes);
        }
        notify(request, XCB_ATOM_NONE);
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = request.time;
        event.requestor = request.requestor;
        event.selection = request.selection;
        event.target = request.target;
        event.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    // Five chunks and the empty one that ends the transfer, each after the reader
    // took the previous one and `m_chunkDelay` passed. A chunk goes in two appends,
    // so the reader also sees a notice about data it has already taken.
    void sendIncrementally(const xcb_selection_request_event_t& request, const QByteArray& bytes)
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = uint32_t(bytes.size());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_incr, 32, 1, &size);
        notify(request, request.property);
        const qsizetype chunk = bytes.size() / 5 + 1;
        for (qsizetype offset = 0, sent = 0; offset <= bytes.size() && !m_stop; offset += chunk, ++sent) {
            if (!waitForDeletion(request))
                return;
            if (m_behaviour == Behaviour::DiesMidTransfer && sent == 1) {
                xcb_disconnect(m_connection);
                m_connection = nullptr;
                return;
            }
            std::this_thread::sleep_for(m_chunkDelay);
            for (const QByteArray& piece : {bytes.mid(offset, chunk / 2), bytes.mid(offset + chunk / 2, chunk - chunk / 2)})
                xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, request.requestor, request.property, request.target, 8,
                                    uint32_t(piece.size()), piece.constData());
        }
        if (waitForDeletion(request))
            xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, request.requestor, request.property, request.target, 8, 0, nullptr);
        xcb_flush(m_connection);
    }

    // A deletion notice can be about half a chunk: the reader took the first append
    // before the second arrived. The next chunk waits until all of it was taken.
    bool isGone(const xcb_selection_request_event_t& request)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, request.requestor, request.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        const bool gone = reply && reply->type == XCB_ATOM_NONE;
        std::free(reply);
        return gone;
    }

    bool waitForDeletion(const xcb_selection_request_event_t& request)
    {
        while (!m_stop) {
            const Event event = nextEvent();
            if (!event || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            if (change->window == request.requestor && change->atom == request.property && change->state == XCB_PROPERTY_DELETE
                && isGone(request))
                return true;
        }
        return false;
    }

    const std::vector<std::pair<QByteArray, QByteArray>> m_targets;
    const Behaviour m_behaviour;
    const std::chrono::milliseconds m_chunkDelay;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_targetsAtom = 0;
    xcb_atom_t m_incr = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requested;
    std::thread m_thread;
};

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
