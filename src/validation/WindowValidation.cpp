/*
 * Runs the window checks in a fixed order on windows that are never shown, with activation
 * prohibited. A settings suite with a fresh name backs several placement stores. These are checked
 * for first-use placement, persistence, per-display-set positions, and recovery when displays
 * vanish or shrink. Pure geometry checks cover shelves and the title-bar drag region.
 * WindowValidationViewer and WindowValidationSettings then check the viewer panel and the settings
 * window, using fixtures built here. Snapshots go under the current folder, and the two suites and
 * the viewer's pasteboard are removed at the end.
 */
#include "WindowValidation.h"

#include "SelfTestFixtures.h"
#include "ValidationClock.h"
#include "ValidationLine.h"
#include "core/Store.h"
#include "interface/StackAutoScroll.h"
#include "interface/StackView.h"
#include "WindowValidationSettings.h"
#include "WindowValidationViewer.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/LoginSetting.h"
#include "platform/Pasteboard.h"
#include "platform/ShortcutManager.h"
#include "platform/TypeIdentifier.h"
#include "shell/ClipWindow.h"
#include "shell/PurgeAllConfirmation.h"
#include "shell/ShelfGeometry.h"
#include "shell/WindowDragRegion.h"
#include "shell/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPushButton>
#include <QUuid>

#include <memory>

namespace tz::WindowValidation {
namespace {

using Screens = std::vector<DisplayConfiguration>;

// Every placement check resolves this size; half its width, 238, is the horizontal offset of the
// centered first-use frame.
const QSizeF windowSize(476, 560);
// Under the current folder.
const QString snapshotFolder = QStringLiteral("/docs/validation/CR-003-004");

// The displays the placement checks move between (y-up frames).
struct Displays {
    // Each entry is an identifier, a frame, a visible frame (x, y, width, height, y growing
    // upward), a backing scale and a pixel size; for a, the visible top is 24 + 852 = 876 and the
    // horizontal middle is 720.
    DisplayConfiguration a{QStringLiteral("stable-A"), {0, 0, 1440, 900}, {0, 24, 1440, 852}, 2, 2880, 1800};
    DisplayConfiguration aSmall{QStringLiteral("stable-A"), {0, 0, 1280, 800}, {0, 24, 1280, 752}, 2, 2560, 1600};
    // b starts at x 1440, right of a, so frames beyond x 1440 lie on b.
    DisplayConfiguration b{QStringLiteral("stable-B"), {1440, 0, 1920, 1080}, {1440, 0, 1920, 1056}, 1, 1920, 1080};
    // aOther differs from a only in its identifier; aShrunk differs only in its visible frame,
    // which spans y 300 to 876.
    DisplayConfiguration aOther{QStringLiteral("other-physical-display"), a.frame, a.visibleFrame, 2, 2880, 1800};
    DisplayConfiguration aShrunk{QStringLiteral("stable-A"), a.frame, {0, 300, 1440, 576}, 2, 2880, 1800};
};

// What the steps share: later steps reuse earlier fixtures.
struct Fixtures {
    // A fresh identifier per run keeps positions saved by earlier runs out of this one; run
    // removes the suite at the end.
    QString suiteName = QStringLiteral("Tezmorin.WindowTests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Made by preconditions; every placement store in these checks reads and writes it.
    std::shared_ptr<Defaults> suite;
    Displays displays;
    // Set by firstUseAndPersistence and reused by perConfiguration and recovery, so those steps
    // must run in that order.
    std::unique_ptr<WindowPlacement> placement;
    std::unique_ptr<ClipWindow> mainDouble;
    // What the settings windows show: a shortcut on a suite of its own that
    // registers nothing, and the login item as it is.
    QString shortcutSuiteName = QStringLiteral("Tezmorin.WindowShortcuts.")
                                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // shortcut, login and mainDouble are filled by mainWindowFlags and lent to the settings
    // checks; shortcut is reset before its suite is removed.
    std::unique_ptr<ShortcutManager> shortcut;
    std::unique_ptr<LoginSetting> login;
};

// A frame of the window's size with origin x, y.
ScreenRect frameAt(double x, double y) { return {x, y, windowSize.width(), windowSize.height()}; }

// True when rect lies wholly within area, touching edges included.
bool isInside(const ScreenRect& rect, const ScreenRect& area)
{
    return rect.minX() >= area.minX() && rect.maxX() <= area.maxX() && rect.minY() >= area.minY()
           && rect.maxY() <= area.maxY();
}

// A resolve that must have a result: without one the fixture itself is wrong.
ScreenRect resolved(const WindowPlacement& placement, const Screens& screens, const std::optional<QString>& preferred,
                    const std::optional<ScreenRect>& previous)
{
    const auto frame = placement.resolve(windowSize, screens, preferred, previous);
    if (!frame)
        ValidationLine::fail(QStringLiteral("placement resolved no frame for a display set with screens"));
    return *frame;
}

void preconditions(Fixtures& f)
{
    // Later checks that expect the application to stay inactive rely on this; a failure here stops
    // the run before any window is made.
    if (Application::activationPolicy() != ActivationPolicy::Prohibited || Application::isActive())
        ValidationLine::fail(QStringLiteral("window checks run with activation prohibited and the application inactive"));
    // The snapshots of native windows land here; a folder that cannot be made is ignored.
    QDir().mkpath(QDir::currentPath() + snapshotFolder);
    f.suite = Defaults::suite(f.suiteName);
    if (!f.suite)
        ValidationLine::fail(QStringLiteral("the window-tests settings suite could not be made"));
}

// Checks the first-use default and that it, and later a saved position, persist. With a's visible
// frame, the default has minX 720 - 238 = 482 and top 876 - 54 = 822.
void firstUseAndPersistence(Fixtures& f)
{
    const Displays& d = f.displays;
    WindowPlacement p1(f.suite);
    const ScreenRect first = resolved(p1, {d.a}, QStringLiteral("stable-A"), std::nullopt);
    ValidationLine::check(first.minX() == d.a.visibleFrame.midX() - 238 && first.maxY() == d.a.visibleFrame.maxY() - 54,
                          QStringLiteral("upper-center placement is first-use default"));
    // Saving the default unchanged, then reading it through a second store on the same suite,
    // shows it persists before any drag.
    p1.save(first, {d.a});
    WindowPlacement p2(f.suite);
    ValidationLine::check(p2.resolve(windowSize, {d.a}, std::nullopt, std::nullopt) == first,
                          QStringLiteral("first-use default is persistable even before any dragging"));
    // p1 and p2 share one suite, so this overwrites the same entry for display set {a}.
    p1.save(frameAt(120, 200), {d.a});
    ValidationLine::check(p1.resolve(windowSize, {d.a}, std::nullopt, std::nullopt) == frameAt(120, 200),
                          QStringLiteral("saved user origin replaces default centering"));
    // A third store on the same suite must read the position back from the settings; it is kept
    // for the later steps.
    f.placement = std::make_unique<WindowPlacement>(f.suite);
    ValidationLine::check(f.placement->resolve(windowSize, {d.a}, std::nullopt, std::nullopt) == frameAt(120, 200),
                          QStringLiteral("position survives a new placement-store instance"));
}

// Positions are stored per display set: (500, 80) under aSmall lives beside (120, 200) under a,
// and each resolve returns its own set's origin even when the previous frame passed in belongs to
// the other set.
void perConfiguration(Fixtures& f)
{
    const Displays& d = f.displays;
    WindowPlacement& p3 = *f.placement;
    p3.save(frameAt(500, 80), {d.aSmall});
    ValidationLine::check(p3.resolve(windowSize, {d.a}, std::nullopt, frameAt(500, 80)) == frameAt(120, 200),
                          QStringLiteral("returning to earlier resolution restores its position"));
    ValidationLine::check(p3.resolve(windowSize, {d.aSmall}, std::nullopt, frameAt(120, 200)) == frameAt(500, 80),
                          QStringLiteral("second resolution retains independent origin"));
    // The key must ignore the order in which screens are listed, but tell apart sizes in points
    // and pixels and screen identifiers.
    ValidationLine::check(DisplayConfiguration::key({d.a, d.b}) == DisplayConfiguration::key({d.b, d.a}),
                          QStringLiteral("display configuration key ignores transient array order"));
    ValidationLine::check(DisplayConfiguration::key({d.a}) != DisplayConfiguration::key({d.aSmall}),
                          QStringLiteral("configuration distinguishes logical/pixel resolution"));
    ValidationLine::check(DisplayConfiguration::key({d.a}) != DisplayConfiguration::key({d.aOther}),
                          QStringLiteral("configuration distinguishes physical display identity"));
}

// Frame (1800, 160) spans x 1800 to 2276, wholly on b; with only a present, resolve must pull it
// inside a's visible frame.
void recovery(Fixtures& f)
{
    const Displays& d = f.displays;
    WindowPlacement& p3 = *f.placement;
    p3.save(frameAt(1800, 160), {d.a, d.b});
    const ScreenRect recovered = resolved(p3, {d.a}, QStringLiteral("stable-A"), frameAt(1800, 160));
    ValidationLine::check(isInside(recovered, d.a.visibleFrame),
                          QStringLiteral("removed-display recovery returns a reachable window"));
    // Resolving again with both displays gives back the saved origin, so the recovered frame was
    // not saved over it.
    ValidationLine::check(p3.resolve(windowSize, {d.a, d.b}, QStringLiteral("stable-A"), recovered) == frameAt(1800, 160),
                          QStringLiteral("recovery does not overwrite prior display topology"));
    // x 1300 to 1776 crosses the a/b border at 1440 and must still be restored exactly as saved.
    p3.save(frameAt(1300, 160), {d.a, d.b});
    ValidationLine::check(p3.resolve(windowSize, {d.a, d.b}, std::nullopt, std::nullopt) == frameAt(1300, 160),
                          QStringLiteral("user position spanning present displays restores exactly"));
    // Saves are keyed by display set, so this {a, b} save and the {a} save after it keep separate
    // entries.
    p3.save(frameAt(1800, 160), {d.a, d.b});
    // x -120 to 356 lies partly left of a but stays reachable, so it must be kept as is.
    p3.save(frameAt(-120, 200), {d.a});
    ValidationLine::check(p3.resolve(windowSize, {d.a}, std::nullopt, std::nullopt) == frameAt(-120, 200),
                          QStringLiteral("intentional reachable partial-offscreen position is preserved"));
    // On aShrunk the frame's y range 200 to 760 falls below the visible bottom at 300; the
    // 560-high frame fits the 576-high area, so it can be moved fully inside.
    p3.save(frameAt(120, 200), {d.a});
    const ScreenRect shrunk = resolved(p3, {d.aShrunk}, std::nullopt, std::nullopt);
    ValidationLine::check(isInside(shrunk, d.aShrunk.visibleFrame),
                          QStringLiteral("changed visible bounds recover without changing topology key"));
    // The recovery onto aShrunk saved nothing, so a gets back the stored (120, 200).
    ValidationLine::check(p3.resolve(windowSize, {d.a}, std::nullopt, shrunk) == frameAt(120, 200),
                          QStringLiteral("temporary bounds recovery preserves original position"));
    // A 476 by 560 frame cannot fit a 400 by 400 area; the check wants its top edge (maxY, in y-up
    // terms) at 400, where the title bar is.
    const ScreenRect tiny = WindowPlacement::constrain({0, 0, 476, 560}, {0, 0, 400, 400});
    ValidationLine::check(tiny.maxY() == 400, QStringLiteral("tiny-screen recovery keeps title bar reachable"));
}

// main spans x 120 to 596, and shelves overlap it by one point, so the left shelf ends at 121 and
// the right shelf starts at 595.
void shelves()
{
    const ScreenRect main = frameAt(120, 200);
    const ScreenRect left = ShelfGeometry::target(main, ShelfSide::Left);
    const ScreenRect right = ShelfGeometry::target(main, ShelfSide::Right);
    ValidationLine::check(left.maxX() == main.minX() + 1 && right.minX() == main.maxX() - 1,
                          QStringLiteral("shelves attach to opposite frame edges"));
    // Moving main by (70, -32) must move the shelf by exactly the same amount.
    const ScreenRect moved = ShelfGeometry::target(main.translated(70, -32), ShelfSide::Left);
    ValidationLine::check(moved.x - left.x == 70 && moved.y - left.y == -32,
                          QStringLiteral("shelf geometry follows user drag exactly"));
    // With main at x 0 and the one-point overlap, a left minX of -224 means a shelf 225 wide, left
    // partly offscreen while main stays put.
    const ScreenRect atEdge = frameAt(0, 50);
    ValidationLine::check(ShelfGeometry::target(atEdge, ShelfSide::Left).minX() == -224 && atEdge.minX() == 0,
                          QStringLiteral("approved edge policy permits offscreen shelf without moving main"));
}

// The region covers the 57-high title strip of a 476-wide window; hitTest must return the region
// at x 200, but null near x 30 and x 450, where the window buttons and Settings sit.
void dragRegion()
{
    const WindowDragRegion region(QRectF(0, 0, 476, 57));
    ValidationLine::check(region.hitTest(QPointF(200, 20)) == &region,
                          QStringLiteral("title bar center uses native drag region"));
    ValidationLine::check(!region.hitTest(QPointF(30, 20)) && !region.hitTest(QPointF(450, 20)),
                          QStringLiteral("drag hit testing leaves traffic lights and Settings clickable"));
}

// Besides checking the main window's flags, builds the shortcut, login and main-window objects
// that the settings checks borrow; the shortcut manager gets a suite of its own.
void mainWindowFlags(Fixtures& f)
{
    const std::shared_ptr<Defaults> shortcutSuite = Defaults::suite(f.shortcutSuiteName);
    if (!shortcutSuite)
        ValidationLine::fail(QStringLiteral("the window-shortcuts settings suite could not be made"));
    f.shortcut = std::make_unique<ShortcutManager>(shortcutSuite, false);
    f.login = std::make_unique<LoginSetting>();
    f.mainDouble = ClipWindow::make(ClipWindow::Kind::Main);
    const ClipWindow& main = *f.mainDouble;
    ValidationLine::check(main.level() == ClipWindow::normalLevel && main.isMovable()
                              && !main.isMovableByWindowBackground() && !main.isVisible(),
                          QStringLiteral("main window permits title dragging without floating or background-control dragging"));
}

// The same folder as snapshotFolder, with name appended.
QString snapshotPath(const QString& name)
{
    return QDir::currentPath() + QStringLiteral("/docs/validation/CR-003-004/") + name;
}

// The widget as drawn, at the screen's pixel ratio; a failure to write is ignored.
void snapshot(QWidget& widget, const QString& path) { widget.grab().save(path, "PNG"); }

// Lighter than ValidationLayout::layOut: it delivers posted events and activates every child
// layout, but sends no pending resize events.
void layOut(QWidget& widget)
{
    QCoreApplication::sendPostedEvents();
    for (QLayout* layout : widget.findChildren<QLayout*>())
        layout->activate();
}

// Builds a shelf showing a StackView over 40 clips, all selected in order, and checks that its
// auto-scroll helper sits inside a scroll view.
void stackShelf()
{
    // A transient store only reads the clipboard's change count; nothing is written to it.
    Store store(Store::Mode::Transient, Pasteboard::general(), Defaults::standard(), std::nullopt);
    std::vector<Clip> clips;
    OrderedSelection selection;
    for (int i = 0; i < 40; ++i) {
        clips.push_back(SelfTestFixtures::clip({{Type::string, "Stack item " + QByteArray::number(i)}},
                                               QStringLiteral("Fixture")));
        selection.ids.push_back(clips.back().id);
    }
    store.setClips(std::move(clips));
    store.setSelection(std::move(selection));
    const std::unique_ptr<ClipWindow> window = ClipWindow::make(ClipWindow::Kind::Shelf);
    window->setContent(new StackView(&store));
    // Lay out, let the store's queued work finish, then lay out again, so that results delivered
    // during the wait reach the layout.
    layOut(*window);
    ValidationClock::settle(100, {&store});
    layOut(*window);
    QWidget* content = window->content();
    auto* probe = content ? content->findChild<StackAutoScrollView*>() : nullptr;
    if (!probe)
        ValidationLine::fatal(QStringLiteral("Missing stack auto-scroll probe"));
    ValidationLine::check(probe->enclosingScrollView() != nullptr,
                          QStringLiteral("stack drag auto-scroll is attached to native scroll view"));
    snapshot(*content, snapshotPath(QStringLiteral("stack-reorder-native.png")));
    ValidationLine::check(!window->isVisible() && !content->isVisible() && !Application::isActive(),
                          QStringLiteral("stack layout validation remains hidden"));
    // The content is detached while window and store are both alive; window, declared after store,
    // is destroyed first.
    window->setContent(nullptr);
}

// Expects exactly two buttons, Cancel then Purge all; any other count leaves both pointers null,
// so the checks below fail instead of indexing out of range.
void purgeConfirmation()
{
    const std::unique_ptr<Sheet> sheet = PurgeAllConfirmation::make();
    const QList<QPushButton*> buttons = sheet->buttons();
    QPushButton* cancel = buttons.size() == 2 ? buttons[0] : nullptr;
    QPushButton* purge = buttons.size() == 2 ? buttons[1] : nullptr;
    // The default button is the one Return presses.
    ValidationLine::check(cancel && cancel->text() == QLatin1String("Cancel") && sheet->defaultButton() == cancel
                              && cancel->isDefault() && cancel->shortcut() == QKeySequence(Qt::Key_Return)
                              && sheet->escapeButton() == cancel,
                          QStringLiteral("purge-all confirmation defaults Return to safe Cancel"));
    ValidationLine::check(purge && purge->text() == QLatin1String("Purge all")
                              && sheet->role(purge) == Sheet::Role::destructive && purge->shortcut().isEmpty()
                              && !purge->isDefault() && !purge->autoDefault(),
                          QStringLiteral("purge-all destructive action has no default key"));
    ValidationLine::check(!sheet->isVisible() && !sheet->isPresented() && !Application::isActive(),
                          QStringLiteral("confirmation inspection never presents or activates a window"));
}

}  // namespace

// The order matters. The placement steps share one store. The viewer steps build on each other's
// image, store and panel. The settings checks need both the viewer's panel and the objects from
// mainWindowFlags. The count is printed before cleanup. The shortcut manager is dropped before its
// suite is removed, and the viewer is cleaned up before the main suite goes.
void run()
{
    Fixtures fixtures;
    preconditions(fixtures);
    firstUseAndPersistence(fixtures);
    perConfiguration(fixtures);
    recovery(fixtures);
    shelves();
    dragRegion();
    WindowValidationViewer viewer(QDir::currentPath() + snapshotFolder);
    viewer.rules();
    viewer.contentLoads();
    viewer.panel();
    viewer.longText();
    viewer.opaqueContent();
    mainWindowFlags(fixtures);
    WindowValidationSettings::run({viewer.store(), *fixtures.shortcut, *fixtures.login, *fixtures.mainDouble,
                                   *viewer.viewerPanel(), QDir::currentPath() + snapshotFolder});
    stackShelf();
    viewer.snapshot();
    purgeConfirmation();
    ValidationLine::plain(QString::number(ValidationLine::count()) + QStringLiteral(" window checks passed"));
    fixtures.shortcut.reset();
    Defaults::removeSuite(fixtures.shortcutSuiteName);
    viewer.cleanUp();
    Defaults::removeSuite(fixtures.suiteName);
}

}  // namespace tz::WindowValidation
