/*
 * Tests for the selection stack panel, from its pure helpers up to the `StackView` widget.
 * `StackAutoScroll` and `StackDragSource` are checked as plain arithmetic and press/move state.
 * `StackDrop` is driven directly against the store's ordered selection. The widget tests build a
 * `StackView` with a `FakeSession`, so a drag started by mouse events runs its drop synchronously
 * inside the session. They also cover menus, remove and clear, separators, copying, the drag
 * picture, screen-reader elements and auto-scroll.
 */
#include "InterfaceFixture.h"
#include "core/TestClips.h"
#include "QtPrinters.h"
#include "interface/PopUpButton.h"
#include "interface/PrimaryButton.h"
#include "interface/StackAutoScroll.h"
#include "interface/StackDragSource.h"
#include "interface/StackDrop.h"
#include "interface/StackListView.h"
#include "interface/StackView.h"
#include "interface/TextButton.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tz {
namespace {

using TestClips::textClip;

// `step(y, height)` gives the scroll step for a pointer at `y`, and `scrolled` adds it to
// `origin`, clamped to [0, document - clip]. Near the top the step is -12: 100 becomes 88, and 5
// clamps to 0. Near the bottom 195 + 12 = 207 clamps to 500 - 300 = 200, and a document shorter
// than the view stays at 0. The edge band is strictly under 28, so exactly 28 from either edge
// does not scroll. When a view is so short that both bands overlap, the top band decides.
TEST(StackAutoScrollTest, StepsTowardTheNearEdgeAndStaysInsideTheDocument)
{
    struct Case {
        const char* name;
        qreal y, height, origin, document, clip, expected;
    };
    const Case cases[] = {
        {"near the top scrolls up 12", 20, 300, 100, 500, 300, 88},
        {"near the top stops at 0", 20, 300, 5, 500, 300, 0},
        {"near the bottom stops at the end", 280, 300, 195, 500, 300, 200},
        {"a short document stays at 0", 280, 300, 0, 200, 300, 0},
        {"the middle does not scroll", 150, 300, 100, 500, 300, 100},
        {"exactly 28 from the top does not scroll", 28, 300, 100, 500, 300, 100},
        {"exactly 28 from the bottom does not scroll", 272, 300, 100, 500, 300, 100},
        {"the top wins in a tiny view", 10, 20, 100, 500, 20, 88},
    };
    for (const Case& c : cases) {
        const qreal step = StackAutoScroll::step(c.y, c.height);
        EXPECT_EQ(StackAutoScroll::scrolled(c.origin, step, c.document, c.clip), c.expected) << c.name;
    }
    // `isBeside(x, width)` holds from 8 left of 0 to 8 right of `width`, both inclusive; -8.5 and
    // width + 9 fall outside.
    EXPECT_TRUE(StackAutoScroll::isBeside(-8, 200));
    EXPECT_TRUE(StackAutoScroll::isBeside(208, 200));
    EXPECT_FALSE(StackAutoScroll::isBeside(-8.5, 200));
    EXPECT_FALSE(StackAutoScroll::isBeside(209, 200));
}

// A drag session that records what it was asked to carry and runs `during` as the drop.
struct FakeSession : StackDragSession {
    std::vector<QUuid>* runs;
    std::function<void()> during;
    StackDragPicture* shown = nullptr;
    explicit FakeSession(std::vector<QUuid>* log, std::function<void()> drop = {}, StackDragPicture* picture = nullptr)
        : runs(log)
        , during(std::move(drop))
        , shown(picture)
    {
    }
    // Logs the dragged id and stores the picture, then runs `during` before returning. The test's
    // drop events therefore arrive while the source still considers the drag in progress.
    void run(QWidget*, const QUuid& id, const StackDragPicture& picture) override
    {
        runs->push_back(id);
        if (shown)
            *shown = picture;
        if (during)
            during();
    }
};

TEST(StackDragSourceTest, PressAndMoveStartOneDragPastThreePoints)
{
    // The row spans x 12 to 212. The rightmost 28 points, from 184, are excluded, as is any point
    // below the row.
    const QRectF row(12, 0, 200, 50);
    EXPECT_TRUE(StackDragSource::hitTest(row, QPointF(100, 20)));
    EXPECT_FALSE(StackDragSource::hitTest(row, QPointF(184, 20)));  // the right edge minus 28
    EXPECT_FALSE(StackDragSource::hitTest(row, QPointF(200, 20)));
    EXPECT_FALSE(StackDragSource::hitTest(row, QPointF(100, 60)));

    std::vector<QUuid> runs;
    std::vector<QString> calls;
    StackDragSource source(std::make_unique<FakeSession>(&runs));
    source.begin = [&](const QUuid&) { calls.push_back(QStringLiteral("begin")); };
    source.end = [&] { calls.push_back(QStringLiteral("end")); };
    const QUuid id = QUuid::createUuid();

    // A release ends the press, so a later move starts nothing however far it goes.
    source.press(id, QPointF(50, 20));
    source.release();
    EXPECT_FALSE(source.move(QPointF(90, 20), nullptr, {})) << "a click without movement starts nothing";

    source.press(id, QPointF(50, 20));
    // The pointer must move strictly more than 3 points from the press: 3 exactly does not start a
    // drag, 3.01 does.
    EXPECT_FALSE(source.move(QPointF(53, 20), nullptr, {})) << "exactly 3 points is not a drag";
    EXPECT_TRUE(source.move(QPointF(53.01, 20), nullptr, {}));
    // Once a press has started a drag, further moves return false; the session ran once, with
    // `begin` before it and `end` after it.
    EXPECT_FALSE(source.move(QPointF(80, 20), nullptr, {})) << "one press starts one drag";
    EXPECT_EQ(runs, std::vector<QUuid>{id});
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("begin"), QStringLiteral("end")}));

    // The drag text is the clip's UUID in upper-case hex, without braces.
    const QString text = StackDragSession::dragText(id);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

class StackFixture : public InterfaceFixture {
protected:
    // Stores one text clip per string and selects them all, in the given order. `m_clips` keeps
    // the clips so tests can use their ids.
    void stack(const std::vector<QString>& texts)
    {
        std::vector<Clip> clips;
        OrderedSelection selection;
        for (const QString& text : texts) {
            clips.push_back(textClip(text));
            selection.ids.push_back(clips.back().id);
        }
        m_store->setClips(clips);
        m_store->setSelection(selection);
        m_clips = std::move(clips);
    }
    // Titles of the selected clips in the store's selection order.
    std::vector<QString> order() const
    {
        std::vector<QString> titles;
        for (const Clip* clip : m_store->selected())
            titles.push_back(clip->title());
        return titles;
    }
    std::vector<Clip> m_clips;
};

using StackDropTest = StackFixture;

TEST_F(StackDropTest, DropsMoveTheDraggedRowToTheGap)
{
    // Each call rebuilds a fresh A-D stack, marks row `from` as dragged and drops onto row `onto`.
    // If `y` is given it is the hover position within that row. A drop must succeed and clear both
    // `dragging` and `insertion`.
    const auto drag = [&](int from, int onto, std::optional<qreal> y) {
        stack({"A", "B", "C", "D"});
        StackDragState state;
        state.dragging = m_clips[size_t(from)].id;
        StackDrop drop(m_store.get(), onto, state);
        if (y)
            drop.dropUpdated(*y);
        EXPECT_TRUE(drop.performDrop());
        EXPECT_FALSE(state.dragging || state.insertion);
        return order();
    };
    using Order = std::vector<QString>;
    // With A dragged, y 40 falls in row 2's lower half, giving gap 3: A moves between C and D.
    EXPECT_EQ(drag(0, 2, 40), (Order{"B", "C", "A", "D"})) << "lower half of row 2 is gap 3";
    EXPECT_EQ(drag(0, 0, 10), (Order{"A", "B", "C", "D"})) << "onto itself nothing moves";
    EXPECT_EQ(drag(0, 0, 30), (Order{"A", "B", "C", "D"}));
    // With D dragged, y 25 falls in row 1's upper half, giving gap 1: D lands between A and B.
    // Without any hover the gap before the row is used, with the same result.
    EXPECT_EQ(drag(3, 1, 25), (Order{"A", "D", "B", "C"})) << "25 is the upper half";
    EXPECT_EQ(drag(3, 1, std::nullopt), (Order{"A", "D", "B", "C"})) << "no hover: the gap before the row";
}

// With no dragged id the drop is invalid, though hovering still records a gap: y 40 on row 1 gives
// 2. Leaving clears it, and a refused drop clears a gap set by hand and leaves the order alone.
TEST_F(StackDropTest, ADragFromElsewhereIsRefused)
{
    stack({"A", "B"});
    StackDragState state;
    StackDrop drop(m_store.get(), 1, state);
    EXPECT_FALSE(drop.validateDrop());
    drop.dropUpdated(40);
    EXPECT_EQ(state.insertion, 2);
    drop.dropExited();
    EXPECT_FALSE(state.insertion);
    state.insertion = 1;
    EXPECT_FALSE(drop.performDrop());
    EXPECT_FALSE(state.insertion);
    EXPECT_EQ(order(), (std::vector<QString>{"A", "B"}));
}

class StackViewTest : public StackFixture {
protected:
    // The session copies its picture into `m_picture` and runs `during` as the drop. Every
    // `shelvesUpdateRequested` emission increments `m_shelves`.
    void build(std::function<void()> during = {})
    {
        m_view = std::make_unique<StackView>(m_store.get(),
                                             std::make_unique<FakeSession>(&m_runs, std::move(during), &m_picture));
        QObject::connect(m_view.get(), &StackView::shelvesUpdateRequested, [this] { ++m_shelves; });
        m_view->resize(225, 460);
        m_view->ensurePolished();
        settle();
        QCoreApplication::sendPostedEvents();
    }
    StackListView& list() const { return *m_view->list(); }
    // The event's button is always the left button, while `buttons` gives the held state, so a
    // release passes NoButton.
    void mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, list().viewport()->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &event);
    }
    // Sends a drag of our own mime text to the list at `point`.
    bool dropAt(QPoint point, bool hover = true)
    {
        QMimeData data;
        data.setText(QStringLiteral("x"));
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &enter);
        if (hover) {
            QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list().viewport(), &move);
        }
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &drop);
        return drop.isAccepted();
    }
    // Lists the menu's action texts for `row`, with disabled ones suffixed " (disabled)" so
    // enabled state is compared too.
    QStringList menu(int row)
    {
        QMenu menu;
        list().fillContextMenu(menu, row);
        QStringList items;
        for (QAction* action : menu.actions())
            items << action->text() + (action->isEnabled() ? "" : " (disabled)");
        return items;
    }
    // Fills a fresh menu for `row` and triggers its action at position `item`.
    void trigger(int row, int item)
    {
        QMenu menu;
        list().fillContextMenu(menu, row);
        menu.actions().at(item)->trigger();
    }

    std::unique_ptr<StackView> m_view;
    std::vector<QUuid> m_runs;
    StackDragPicture m_picture;
    int m_shelves = 0;
};

TEST_F(StackViewTest, AnEmptyStackShowsZeroAndCannotBeCopied)
{
    build();
    EXPECT_EQ(m_view->countText(), QStringLiteral("0"));
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_FALSE(m_view->copyButton()->isEnabled());
    EXPECT_EQ(m_view->copyButton()->text(), QStringLiteral("Copy stack"));
}

// A row is 50 points tall, while the model index's visual rect is 51, one taller. With a single
// row both moves are disabled.
TEST_F(StackViewTest, RowsAreFiftyPointsAndTheMenuMovesThem)
{
    stack({"A"});
    build();
    EXPECT_EQ(list().rowRect(0).height(), 50);
    EXPECT_EQ(list().visualRect(list().model()->index(0, 0)).height(), 51);
    EXPECT_EQ(menu(0), (QStringList{"Move up (disabled)", "Move down (disabled)"}));

    // The stack is replaced under the existing view; `settle` lets the list refresh before the
    // count and menu are read.
    stack({"A", "B", "C"});
    settle();
    EXPECT_EQ(m_view->countText(), QStringLiteral("3"));
    EXPECT_EQ(menu(0), (QStringList{"Move up (disabled)", "Move down"}));
    // Move down on row 0 gives B A C. Move up on row 2, which is then A, gives B C A.
    trigger(0, 1);
    EXPECT_EQ(order(), (std::vector<QString>{"B", "A", "C"}));
    trigger(2, 0);
    EXPECT_EQ(order(), (std::vector<QString>{"B", "C", "A"}));
}

TEST_F(StackViewTest, RemoveClearAndSeparatorChangeTheStore)
{
    stack({"A", "B", "C"});
    build();
    const QRect remove = list().removeRect(1);
    // A press and release inside the remove rectangle take B out of the selection only. It is one
    // shelves request, and no drag starts.
    mouse(QEvent::MouseButtonPress, remove.center(), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, remove.center(), Qt::NoButton);
    EXPECT_EQ(order(), (std::vector<QString>{"A", "C"}));
    EXPECT_EQ(m_store->clips().size(), 3u) << "the clip stays in the history";
    EXPECT_EQ(m_shelves, 1);
    EXPECT_TRUE(m_runs.empty()) << "the remove button's column starts no drag";

    // Each separator is set on the picker and announced through `picked`, and must be written to
    // the store's preferences; entry 3's value is two newlines.
    for (const auto& [title, value] : StackView::separators()) {
        m_view->picker()->setValue(value);
        emit m_view->picker()->picked(value);
        EXPECT_EQ(m_store->prefs().separator, value) << title.toStdString();
    }
    EXPECT_EQ(StackView::separators()[3].second, QStringLiteral("\n\n"));

    // An anchor is set first so the test can show that Clear empties both the ids and the anchor;
    // this is the second shelves request.
    OrderedSelection selection = m_store->selection();
    selection.anchor = m_clips[0].id;
    m_store->setSelection(selection);
    m_view->clearButton()->click();
    EXPECT_TRUE(m_store->selection().ids.empty());
    EXPECT_FALSE(m_store->selection().anchor);
    EXPECT_EQ(m_shelves, 2);
}

TEST_F(StackViewTest, CopyingDisablesTheButtonUntilTheCopyEnds)
{
    stack({"A", "B"});
    build();
    EXPECT_TRUE(m_view->copyButton()->isEnabled());
    // While a copy runs, the button reads "Copying…" and is disabled; after `settle` its label is
    // back.
    m_view->copyButton()->click();
    EXPECT_EQ(m_view->copyButton()->text(), QStringLiteral("Copying…"));
    EXPECT_FALSE(m_view->copyButton()->isEnabled());
    settle();
    EXPECT_EQ(m_view->copyButton()->text(), QStringLiteral("Copy stack"));
}

TEST_F(StackViewTest, DraggingARowOntoTheLowerHalfOfAnotherReordersTheStack)
{
    stack({"A", "B", "C", "D"});
    std::optional<bool> accepted;
    std::optional<int> shownGap;
    // This runs inside the session, so the drop happens while row 0 is being dragged. It hovers 40
    // points into row 2, records the gap and checks that auto-scroll is active, then drops.
    build([&] {
        const QRect target = list().rowRect(2);
        QMimeData data;
        data.setText(QStringLiteral("x"));
        const QPoint point(target.center().x(), target.top() + 40);
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &move);
        shownGap = list().dragState().insertion;
        EXPECT_TRUE(list().probe()->isActive()) << "auto-scroll runs while a row is dragged";
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &drop);
        accepted = drop.isAccepted();
    });
    // A 10-point move passes the 3-point threshold and starts exactly one drag of row 0.
    const QPoint start = list().rowRect(0).center();
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, start + QPoint(0, 10), Qt::LeftButton);
    ASSERT_EQ(m_runs.size(), 1u);
    EXPECT_EQ(m_runs[0], m_clips[0].id);
    // The lower half of row 2 showed gap 3, and the accepted drop moves A there. Afterwards the
    // drag state is cleared and auto-scroll has stopped.
    EXPECT_EQ(shownGap, 3);
    EXPECT_EQ(accepted, true);
    EXPECT_EQ(order(), (std::vector<QString>{"B", "C", "A", "D"}));
    EXPECT_FALSE(list().dragState().dragging || list().dragState().insertion);
    EXPECT_FALSE(list().probe()->isActive());
    EXPECT_NE(list().probe()->enclosingScrollView(), nullptr);
}

// Pressed 2 points above row 0's lower edge, the pointer is over row 1's
// divider and then row 1 by the time the drag starts: the picture stays row 0's,
// row-shaped and held where it was pressed.
TEST_F(StackViewTest, TheDragPictureIsThePressedRowWhereItWasGrabbed)
{
    stack({"A", "B", "C"});
    build();
    m_view->show();  // laid out as on screen
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    const QRect row = list().rowRect(0);
    // QRect's bottom() is top + height - 1, so this press is 2 points above row 0's lower edge.
    const QPoint start(row.left() + 30, row.bottom() - 1);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, start + QPoint(0, 8), Qt::LeftButton);
    ASSERT_EQ(m_runs, std::vector<QUuid>{m_clips[0].id});
    // The picture has the row's size in device-independent points, and its hot spot is the press
    // offset within the row.
    EXPECT_EQ(m_picture.pixmap.deviceIndependentSize().toSize(), row.size());
    EXPECT_EQ(m_picture.hotSpot, start - row.topLeft());
    // Grabs the view's own painting of row `index`, mapped from viewport to view coordinates, to
    // compare with the drag picture.
    const auto shown = [this](int index) {
        const QRect rect = list().rowRect(index);
        return m_view->grab(QRect(list().viewport()->mapTo(m_view.get(), rect.topLeft()), rect.size())).toImage();
    };
    EXPECT_EQ(m_picture.pixmap.toImage(), shown(0));
    EXPECT_NE(m_picture.pixmap.toImage(), shown(1));
}

// Screen readers see each painted row with its title, its two move actions and
// its remove button, and the actions follow the row through a reorder.
TEST_F(StackViewTest, RowsExposeTheirMoveActionsAndRemoveButtonToScreenReaders)
{
    stack({"A", "B", "C"});
    build();
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&list());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->childCount(), 3);
    const auto row = [&](int index) {
        QAccessibleInterface* item = rows->child(index);
        EXPECT_TRUE(item && item->actionInterface());
        return item;
    };
    // `b` is kept across the reorders below to show that an element stays bound to its row, not
    // its index.
    QAccessibleInterface* b = row(1);
    EXPECT_EQ(b->role(), QAccessible::ListItem);
    EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("B"));
    EXPECT_EQ(b->parent(), rows);
    EXPECT_EQ(rows->indexOfChild(b), 1);
    EXPECT_EQ(b->actionInterface()->actionNames(), (QStringList{"Move up", "Move down"}));
    ASSERT_EQ(b->childCount(), 1);
    EXPECT_EQ(b->child(0)->role(), QAccessible::Button);
    EXPECT_EQ(b->child(0)->text(QAccessible::Name), QStringLiteral("Remove B"));
    // The remove button's accessible rect is the list's remove rectangle in global coordinates.
    EXPECT_EQ(b->child(0)->rect(), QRect(list().viewport()->mapToGlobal(list().removeRect(1).topLeft()),
                                         list().removeRect(1).size()));

    // After Move up and a settle, B is child 0. Move up on the first row and Move down on the last
    // leave the order unchanged.
    b->actionInterface()->doAction(QStringLiteral("Move up"));
    EXPECT_EQ(order(), (std::vector<QString>{"B", "A", "C"}));
    settle();
    EXPECT_EQ(rows->indexOfChild(b), 0) << "the element follows its row";
    b->actionInterface()->doAction(QStringLiteral("Move up"));
    EXPECT_EQ(order(), (std::vector<QString>{"B", "A", "C"})) << "at the top nothing moves";
    row(2)->actionInterface()->doAction(QStringLiteral("Move down"));
    EXPECT_EQ(order(), (std::vector<QString>{"B", "A", "C"})) << "at the bottom nothing moves";
    row(1)->actionInterface()->doAction(QStringLiteral("Move down"));
    EXPECT_EQ(order(), (std::vector<QString>{"B", "C", "A"}));
    settle();

    // Pressing B's remove element removes B from the stack only. After a settle the rows renumber,
    // and row 0's button is named after C.
    b->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(order(), (std::vector<QString>{"C", "A"}));
    EXPECT_EQ(m_store->clips().size(), 3u) << "the clip stays in the history";
    settle();
    EXPECT_EQ(rows->childCount(), 2);
    EXPECT_EQ(row(0)->child(0)->text(QAccessible::Name), QStringLiteral("Remove C"));
}

TEST_F(StackViewTest, AForeignDragIsRefusedAndMovesNothing)
{
    stack({"A", "B"});
    build();
    // The drop at row 1's centre must be refused and leave A B as they were.
    EXPECT_FALSE(dropAt(list().rowRect(1).center()));
    EXPECT_EQ(order(), (std::vector<QString>{"A", "B"}));
}

TEST_F(StackViewTest, AProbeStepScrollsALongStackNearTheBottomEdge)
{
    std::vector<QString> texts;
    // Forty rows make the list scroll far enough for the probe to move it.
    for (int i = 0; i < 40; ++i)
        texts.push_back(QString::number(i));
    stack(texts);
    build();
    m_view->show();
    QCoreApplication::processEvents();
    QWidget* viewport = list().viewport();
    QScrollBar* bar = list().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    // The pointer is 10 above the viewport's bottom, inside the 28-point band, so one step scrolls
    // down 12 from 0.
    list().probe()->setPointer([&] { return viewport->mapToGlobal(QPoint(50, viewport->height() - 10)); });
    list().probe()->step();
    EXPECT_EQ(bar->value(), 12);
    // 20 points right of the viewport is beyond the 8-point reach of `isBeside`, so the step
    // leaves the scroll bar at 12.
    list().probe()->setPointer([&] { return viewport->mapToGlobal(QPoint(viewport->width() + 20, viewport->height() - 10)); });
    list().probe()->step();
    EXPECT_EQ(bar->value(), 12) << "beside the list nothing scrolls";
}

}  // namespace
}  // namespace tz
