#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tz {

// What a row drag shows: the pressed row as drawn, held where it was grabbed
// (`hotSpot` is the press point inside the row).
struct StackDragPicture {
    QPixmap pixmap;
    QPoint hotSpot;
};

// Runs one drag of a stack row carrying the clip id as plain text, offering
// the move operation only, and returns when the drag has ended. The real one
// is a platform drag; tests hand in one that drops where they say.
class StackDragSession {
public:
    virtual ~StackDragSession() = default;
    virtual void run(QWidget* source, const QUuid& id, const StackDragPicture& picture) = 0;

    // The platform drag (QDrag), whose run returns after the drop.
    static std::unique_ptr<StackDragSession> platform();
    // The text a row drag carries: the id in upper case with dashes, 36 characters.
    static QString dragText(const QUuid& id);
};

// Turns a press and a move of more than 3 points on a stack row into one drag
// of that row. The rightmost 28 points of a row are left to its remove button.
class StackDragSource {
public:
    static constexpr qreal threshold = 3;
    static constexpr qreal buttonColumn = 28;

    explicit StackDragSource(std::unique_ptr<StackDragSession> session);

    // Called with the row's clip id when its drag starts.
    std::function<void(const QUuid&)> begin;
    // Called when the drag has ended, however it ended.
    std::function<void()> end;

    // Whether a press at `point` on the row `row` is the drag source's.
    static bool hitTest(const QRectF& row, QPointF point);

    void press(const QUuid& id, QPointF point);
    // Starts the drag once the press has moved far enough; true when a drag ran.
    // `picture` is asked for only then, with the point that was pressed.
    bool move(QPointF point, QWidget* source, const std::function<StackDragPicture(QPointF pressed)>& picture);
    void release() { m_press.reset(); }
    bool isPressed() const { return m_press.has_value(); }

private:
    struct Press {
        QUuid id;
        QPointF point;
    };
    std::unique_ptr<StackDragSession> m_session;
    std::optional<Press> m_press;
};

}  // namespace tz
