/*
 * Exercises the quick-look controller apart from the delegate: first its static frame and
 * zoom-label rules, then a controller attached to a plain owner window whose line edit holds
 * focus. HeldLoader blocks each load on a condition variable until the test releases it, so tests
 * can see the loading message, supersede requests and dismiss during a load. Results arrive
 * asynchronously, so tests turn the event loop through waitFor and inspect the panel's children
 * for the shown text, icons and previews. Further cases cover unreadable files, folders, a large
 * file read through a bounded prefix, theme changes, focus return and the close box.
 */
#include "QtPrinters.h"
#include "TestImages.h"
#include "core/TestClips.h"
#include "platform/FilePrefix.h"
#include "platform/TypeIdentifier.h"
#include "core/Store.h"
#include "interface/FileIcon.h"
#include "interface/FileIconView.h"
#include "interface/FilePreview.h"
#include "interface/IconTheme.h"
#include "interface/Surface.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "shell/QuickLookController.h"
#include "shell/QuickLookText.h"
#include "shell/QuickLookFilePreview.h"
#include "shell/ZoomImageScrollView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUuid>
#include <QTextEdit>
#include <QWindow>

#include <condition_variable>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace tz {
namespace {

TEST(QuickLookControllerTest, FrameRules)
{
    const ScreenRect visible{0, 0, 1440, 900};
    const ScreenRect owner{482, 170, 476, 560};
    const ScreenRect f = QuickLookController::frame(owner, visible);
    // The panel is 820 by 680 centred on the owner: midX is 482 + 238 = 720 and midY is 170 + 280
    // = 450, giving an origin of 310, 110, which fits inside 1440 by 900.
    EXPECT_EQ(f, (ScreenRect{owner.midX() - 410, owner.midY() - 340, 820, 680}));
    // When 820 by 680 cannot fit, the expected frame is the visible area less 16 on each side: 600
    // - 32 = 568 wide and 500 - 32 = 468 high.
    EXPECT_EQ(QuickLookController::frame({0, 0, 600, 500}, {0, 0, 600, 500}), (ScreenRect{16, 16, 568, 468}));
    // For a 20 by 20 area, 20 - 32 would be negative, and the expected size is held at 1 by 1.
    const ScreenRect tiny = QuickLookController::frame({0, 0, 20, 20}, {0, 0, 20, 20});
    EXPECT_EQ(QSizeF(tiny.width, tiny.height), QSizeF(1, 1));
    // An owner near the right edge keeps the full 820 by 680 size, and the frame is pushed left so
    // it stays inside the visible area.
    const ScreenRect nearEdge = QuickLookController::frame({1300, 200, 476, 560}, visible);
    EXPECT_EQ(QSizeF(nearEdge.width, nearEdge.height), QSizeF(820, 680));
    EXPECT_LE(nearEdge.maxX(), visible.maxX());
}

TEST(QuickLookControllerTest, ZoomText)
{
    // Whole percentages are rounded (0.123 gives 12%), while 0.05 is written with one decimal
    // place as 5.0%.
    const std::pair<double, const char*> rows[] = {{1, "100%"}, {0.5, "50%"}, {0.123, "12%"}, {0.4, "40%"},
                                                   {0.05, "5.0%"}, {32, "3200%"}};
    for (const auto& [zoom, text] : rows)
        EXPECT_EQ(QuickLookController::zoomText(zoom), QString::fromLatin1(text)) << zoom;
}

using TestClips::fileClip;
using TestClips::textClip;

// A loader that holds each load until released, and records what it loaded.
struct HeldLoader {
    // The mutex guards both open and loaded; the test takes it before reading loaded.
    std::mutex mutex;
    std::condition_variable wake;
    bool open = false;
    std::vector<QString> loaded;

    QuickLookController::Loader loader()
    {
        // The loader blocks until release sets open, records the clip's text, then runs the normal
        // load; it captures this, so the HeldLoader must outlive every pending call.
        return [this](const Clip& clip, const std::optional<Payload>& payload) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return open; });
            loaded.push_back(clip.searchableText());
            return LoadedQuickLook::load(clip, payload);
        };
    }
    void release()
    {
        // Setting open under the lock keeps a waiter from missing the change; after this, every
        // later load passes straight through.
        std::lock_guard lock(mutex);
        open = true;
        wake.notify_all();
    }
};

class ViewerPanelTest : public ::testing::Test {
protected:
    ViewerPanelTest()
    {
        owner.setGeometry(400, 200, 476, 560);
        search = new QLineEdit(&owner);
        owner.show();
        owner.activateWindow();
        // The search field holds focus before any panel opens, so the dismissal test can check
        // that focus comes back to it.
        search->setFocus();
    }
    // The destructor body runs before members are destroyed, so blocked loads are freed before the
    // controller and then the loader go away in reverse declaration order.
    ~ViewerPanelTest() override { held.release(); }

    // Waits, turning the event loop, until `done` holds or 30 seconds pass (a loaded machine decodes slowly).
    template<typename Done>
    bool waitFor(Done done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // The text the panel shows: a message, or the text view's plain text.
    QString shownText() const
    {
        if (!controller->panel())
            return {};
        // Hidden labels, empty labels and the zoom label are skipped, so the first label found is
        // the panel's message; failing that, the text view's contents are returned.
        for (QLabel* label : controller->panel()->findChildren<QLabel*>())
            if (label->isVisibleTo(controller->panel()) && !label->text().isEmpty() && label != controller->zoomLabel())
                return label->text();
        for (QTextEdit* text : controller->panel()->findChildren<QTextEdit*>())
            return text->toPlainText();
        return {};
    }
    void makeController(QuickLookController::Loader loader = {})
    {
        // With no argument, an empty loader is passed to the controller.
        controller = std::make_unique<QuickLookController>(nullptr, std::move(loader));
        controller->setOwner(&owner);
    }

    QWidget owner;
    QLineEdit* search = nullptr;
    HeldLoader held;
    std::unique_ptr<QuickLookController> controller;
};

TEST_F(ViewerPanelTest, ShowsLoadingAtOnceThenTheContent)
{
    makeController(held.loader());
    controller->show(textClip(QStringLiteral("hello")), std::nullopt, false);
    ASSERT_TRUE(controller->isShown());
    // The loading message appears synchronously, while the held load is still blocked.
    EXPECT_EQ(shownText(), QStringLiteral("Loading…"));
    EXPECT_TRUE(controller->clipID());
    held.release();
    EXPECT_TRUE(waitFor([&] { return shownText() == QLatin1String("hello"); })) << shownText().toStdString();
    EXPECT_EQ(controller->panel()->windowTitle(), QStringLiteral("Quick Look"));
}

TEST_F(ViewerPanelTest, OnlyTheLastOfManyShowsIsDisplayed)
{
    makeController(held.loader());
    for (int i = 0; i < 20; ++i)
        controller->show(textClip(QStringLiteral("clip %1").arg(i)), std::nullopt, false);
    held.release();
    EXPECT_TRUE(waitFor([&] { return shownText() == QLatin1String("clip 19"); })) << shownText().toStdString();
    // Give older results every chance to arrive late.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(shownText(), QStringLiteral("clip 19"));
    std::lock_guard lock(held.mutex);
    // At most two loads may run, which allows one load already underway as well as the last
    // request.
    EXPECT_LE(held.loaded.size(), 2u) << "superseded requests skip their load";
}

TEST_F(ViewerPanelTest, DismissDuringALoadDropsItsResult)
{
    makeController(held.loader());
    controller->show(textClip(QStringLiteral("late")), std::nullopt, false);
    // Dismissal raises the generation, and the released load from the older generation must then
    // not reopen the panel.
    const quint64 generation = controller->generation();
    controller->dismiss(false);
    EXPECT_GT(controller->generation(), generation);
    EXPECT_FALSE(controller->clipID());
    held.release();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(controller->isShown());
}

TEST_F(ViewerPanelTest, ImagesGetTheToolBarAndZoomLabel)
{
    makeController();
    // A 3000 by 2000 image takes the image path, which adds the tool bar and a zoom label.
    controller->show(TestClips::imageClip(TestImages::filled(QSize(3000, 2000), Qt::blue, "png")), std::nullopt, true);
    ASSERT_TRUE(waitFor([&] { return controller->imageScroll() != nullptr; }));
    EXPECT_EQ(controller->panel()->windowTitle(), QStringLiteral("Image"));
    EXPECT_EQ(controller->tools()->height(), 40);
    EXPECT_DOUBLE_EQ(controller->imageScroll()->magnification(), 1);
    EXPECT_EQ(controller->zoomLabel()->text(), QStringLiteral("100%"));
    // Each zoom step is a factor of 1.25: 1 becomes 1.25, one zoom out returns it to 1, and a
    // second gives 1 / 1.25 = 0.8.
    controller->zoomIn();
    EXPECT_DOUBLE_EQ(controller->imageScroll()->magnification(), 1.25);
    controller->zoomOut();
    controller->zoomOut();
    EXPECT_DOUBLE_EQ(controller->imageScroll()->magnification(), 0.8);
    controller->fit();
    EXPECT_TRUE(controller->imageScroll()->isFitting());
    controller->actualSize();
    EXPECT_EQ(controller->zoomLabel()->text(), QStringLiteral("100%"));
}

TEST_F(ViewerPanelTest, FilesThatCannotBeShownGetTheHonestMessage)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // A fifo, the endless /dev/zero device and a file that was never created must each give the
    // unavailable message rather than hang the viewer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    makeController();
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), gone}) {
        controller->show(fileClip(path), std::nullopt, false);
        EXPECT_TRUE(waitFor([&] { return shownText() == QStringLiteral("The file is unavailable at ") + path; }))
            << path.toStdString() << ": " << shownText().toStdString();
    }
    // The loader is still free for the next request.
    controller->show(textClip(QStringLiteral("after")), std::nullopt, false);
    EXPECT_TRUE(waitFor([&] { return shownText() == QLatin1String("after"); }));
}

// The panel draws the owner's theme and appearance, not the desktop's, and
// follows a change of them while it is open, its text included.
TEST_F(ViewerPanelTest, ThePanelTakesTheOwnersAppearanceAndFollowsItsChanges)
{
    // A uniquely named store and defaults suite keep these preferences out of other runs; the
    // suite is removed at the end.
    const QString name = QStringLiteral("ViewerTheme.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Store store(Store::Mode::Transient, Pasteboard::withName(name), Defaults::suite(name));
    Preferences prefs = store.prefs();
    prefs.appearance = Appearance::Light;
    store.setPrefs(prefs);
    QWidget themedOwner;
    Surface::fill(&themedOwner, &store, false, false);
    themedOwner.setGeometry(400, 200, 476, 560);
    themedOwner.show();
    makeController();
    controller->setOwner(&themedOwner);
    controller->show(textClip(QStringLiteral("themed")), std::nullopt, false);
    // A cursor at position 1 reports the format of the first character, which gives that
    // character's text colour.
    const auto firstColour = [&] {
        // The view on show; one it replaced may wait for its deletion.
        for (const QuickLookText* text : controller->panel()->findChildren<QuickLookText*>()) {
            // Hidden or still-incomplete text views are skipped, because one being replaced may
            // linger until deletion.
            if (!text->isVisible() || !text->isComplete())
                continue;
            QTextCursor cursor(text->document());
            cursor.setPosition(1);
            return cursor.charFormat().foreground().color();
        }
        return QColor();
    };
    const Palette light{prefs.theme, false};
    EXPECT_TRUE(waitFor([&] { return firstColour() == light.primaryText(); })) << firstColour().name().toStdString();
    EXPECT_EQ(controller->card()->themePalette(), light);

    prefs.appearance = Appearance::Dark;
    // The palette must change at once after the preferences change, while the text colour may need
    // the event loop to catch up.
    store.setPrefs(prefs);
    const Palette dark{prefs.theme, true};
    EXPECT_EQ(controller->card()->themePalette(), dark);
    EXPECT_EQ(controller->panel()->palette().color(QPalette::Window), dark.panel());
    EXPECT_TRUE(waitFor([&] { return firstColour() == dark.primaryText(); })) << firstColour().name().toStdString();
    controller->dismiss(false);
    Defaults::removeSuite(name);
}

// A folder is there to see: shown as the preview shelf shows it, never "unavailable".
TEST_F(ViewerPanelTest, AFolderShowsAsAFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Reports 2026"));
    // The folder is created with a subfolder inside, so it is not empty.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    makeController();
    controller->show(fileClip(folder), std::nullopt, false);
    FilePreview* preview = nullptr;
    ASSERT_TRUE(waitFor([&] {
        preview = controller->panel()->findChild<FilePreview*>();
        // Waits for the preview to exist and to have its values loaded.
        return preview && preview->values();
    })) << shownText().toStdString();
    EXPECT_TRUE(preview->showsFolder());
    EXPECT_EQ(controller->panel()->windowTitle(), QStringLiteral("Reports 2026"));
    for (QLabel* label : controller->panel()->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("unavailable"))) << label->text().toStdString();
}

// The viewer shows a file with the icon the preview shelf gives it: its type's, from the theme.
TEST_F(ViewerPanelTest, AFileShowsTheIconOfThePreviewShelf)
{
    IconTheme::useInstalledWhenNoneConfigured();
    QTemporaryDir dir;
    const std::pair<const char*, QByteArray> files[] = {{"report.pdf", "%PDF-1.4\n"}, {"build.sh", "#!/bin/sh\n"}};
    makeController();
    for (const auto& [name, content] : files) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The icon the preview shelf would use for the file's type; the test skips when the
        // installed theme has none.
        const QIcon shelf = FileIcon::themeIcon(FileProperties::read(path).typeName);
        if (shelf.isNull())
            GTEST_SKIP() << "the icon theme " << QIcon::themeName().toStdString() << " has no icon for " << name;
        controller->show(fileClip(path), std::nullopt, false);
        QuickLookFilePreview* preview = nullptr;
        // The preview of the file shown before may still be on its way out.
        ASSERT_TRUE(waitFor([&] {
            // Several previews may exist at once, so the one chosen must match this path and have
            // shown something.
            for (QuickLookFilePreview* shown : controller->panel()->findChildren<QuickLookFilePreview*>())
                if (shown->path() == path && !shown->shown().isEmpty())
                    preview = shown;
            return preview != nullptr;
        })) << name;
        ASSERT_NE(preview->icon(), nullptr) << name;
        EXPECT_EQ(preview->icon()->icon().name(), shelf.name()) << name;
    }
}

TEST_F(ViewerPanelTest, RegularFilesArePreviewedFromABoundedPrefix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\n");
    // 16 << 20 is 16,777,216 bytes, which shows as 16.8 MB in decimal megabytes.
    ASSERT_TRUE(file.resize(qint64(16) << 20));  // far beyond the prefix that is read
    file.close();
    makeController();
    controller->show(fileClip(path), std::nullopt, false);
    QuickLookFilePreview* preview = nullptr;
    ASSERT_TRUE(waitFor([&] {
        preview = controller->panel()->findChild<QuickLookFilePreview*>();
        return preview && !preview->shown().isEmpty();
    }));
    EXPECT_EQ(controller->panel()->windowTitle(), QStringLiteral("notes.txt"));
    EXPECT_EQ(preview->shown(), QStringLiteral("text"));
    // The size reads as in the preview shelf.
    const QList<QLabel*> labels = preview->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text().endsWith(QStringLiteral(" · 16.8 MB"));
    }));

    // Reading with textLimit must return exactly textLimit bytes while still reporting the full
    // 16,777,216-byte size, so the prefix is not complete.
    const std::optional<FilePrefix> prefix = FilePrefix::read(path, QuickLookFilePreview::textLimit);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->bytes.size(), QuickLookFilePreview::textLimit);
    EXPECT_EQ(prefix->fileSize, qint64(16) << 20);
    EXPECT_FALSE(prefix->isComplete());
    // Devices and folders give no prefix at all, rather than empty data.
    EXPECT_FALSE(FilePrefix::read(QStringLiteral("/dev/zero"), 10)) << "devices are not read";
    EXPECT_FALSE(FilePrefix::read(dir.path(), 10)) << "folders are not read";
}

TEST_F(ViewerPanelTest, DismissalGivesTheFocusBackOnlyWhenAsked)
{
    makeController();
    controller->show(textClip(QStringLiteral("a")), std::nullopt, false);
    controller->panel()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return controller->panel()->isActiveWindow(); }));
    // Dismissing with true must return activation to the owner and focus to its search field.
    controller->dismiss(true);
    EXPECT_FALSE(controller->isShown());
    EXPECT_TRUE(waitFor([&] { return owner.isActiveWindow() && search->hasFocus(); }));

    // A click on the owner closes the viewer; the click still reaches the owner.
    controller->show(textClip(QStringLiteral("b")), std::nullopt, false);
    ASSERT_TRUE(controller->isShown());
    // The filter counts presses and returns false, so every press still reaches the owner.
    struct Counter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    owner.installEventFilter(&counter);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 300), owner.mapToGlobal(QPointF(300, 300)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The press goes to the owner's window handle, the same route a real click takes.
    QCoreApplication::sendEvent(owner.windowHandle(), &press);
    EXPECT_FALSE(controller->isShown());
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(ViewerPanelTest, CloseBoxOnlyHidesThePanel)
{
    makeController();
    controller->show(textClip(QStringLiteral("a")), std::nullopt, false);
    // The QPointer would become null if the panel were deleted; closing must only hide it, so the
    // next show reuses the same panel.
    QPointer<QWidget> panel = controller->panel();
    panel->close();
    EXPECT_FALSE(controller->isShown());
    ASSERT_TRUE(panel);
    controller->show(textClip(QStringLiteral("b")), std::nullopt, false);
    EXPECT_EQ(controller->panel(), panel.data());
}

TEST_F(ViewerPanelTest, ShowWithoutOwnerDoesNothing)
{
    // A controller made without an owner must create no panel and leave the generation at 0.
    controller = std::make_unique<QuickLookController>();
    controller->show(textClip(QStringLiteral("a")), std::nullopt, false);
    EXPECT_FALSE(controller->panel());
    EXPECT_EQ(controller->generation(), 0u);
}

}  // namespace
}  // namespace tz
