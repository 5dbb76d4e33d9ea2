// The store on the real X clipboard, with xclip as the other program.
#include "QtPrinters.h"
#include "TestClips.h"
#include "Xclip.h"

#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/TypeIdentifier.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tz {
namespace {

const QStringList clipboard{QStringLiteral("-selection"), QStringLiteral("clipboard")};

class StoreX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server and Qt on xcb";
        store = std::make_unique<Store>(Store::Mode::Persistent, Pasteboard::general(),
                                        std::make_shared<Defaults>(folder.filePath(QStringLiteral("settings.conf"))),
                                        folder.filePath(QStringLiteral("history.json")));
        store->waitForBackgroundWork();
        store->start();
    }

    const Clip* clipWithText(const QString& text) const
    {
        for (const Clip& clip : store->clips())
            if (clip.searchableText() == text)
                return &clip;
        return nullptr;
    }

    QTemporaryDir folder;
    std::unique_ptr<Store> store;
};

TEST_F(StoreX11Test, ACopyMadeWhileTheStackIsComposedIsKeptAndStaysOnTheClipboard)
{
    // Texts long enough that composing them takes a while on any machine.
    const QString line = QStringLiteral("A line of the stacked text, long enough to weigh something. ");
    std::vector<Clip> clips{TestClips::textClip(line.repeated(60000)), TestClips::textClip(line.repeated(60000) + u'!')};
    store->setClips(clips);
    for (const Clip& clip : clips)
        store->toggle(clip, false);
    const QString later = QStringLiteral("copied 0.2 s after Copy stack");
    store->copyStack();
    QTimer::singleShot(200, [&] { Xclip::run(QStringList(clipboard) << QStringLiteral("-i"), later.toUtf8()); });

    const auto settled = [&] {
        return !store->isCopying() && clipWithText(later) && store->clips().size() == 4;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, 60000))
        << "copying " << store->isCopying() << ", " << store->clips().size() << " clips";
    bool stacked = false;
    for (const Clip& clip : store->clips())
        stacked |= clip.kind() == QStringLiteral("Stack");
    EXPECT_TRUE(stacked);
    // The later copy is the clipboard's, whichever finished first.
    EXPECT_EQ(Xclip::run(QStringList(clipboard) << QStringLiteral("-o") << QStringLiteral("-t") << QStringLiteral("UTF8_STRING")),
              later.toUtf8());
}

}  // namespace
}  // namespace tz
