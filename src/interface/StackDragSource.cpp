/*
 * Turns a press and a long enough move on a stack row into exactly one drag. StackDragSource holds
 * the pressed row until the pointer has moved past the threshold. It then asks for the picture,
 * calls begin, and runs the session, which blocks for the length of the drag. end is called
 * afterwards. The session is swappable; the platform one wraps QDrag and carries the clip id as
 * text.
 */
#include "StackDragSource.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <cmath>

namespace tz {
namespace {

class PlatformDrag : public StackDragSession {
public:
    void run(QWidget* source, const QUuid& id, const StackDragPicture& picture) override
    {
        auto* drag = new QDrag(source);
        // QDrag takes ownership of the mime data once it is set.
        auto* data = new QMimeData;
        data->setText(dragText(id));
        drag->setMimeData(data);
        if (!picture.pixmap.isNull()) {
            drag->setPixmap(picture.pixmap);
            drag->setHotSpot(picture.hotSpot);
        }
        // Blocks in the platform's drag loop until the drop or the cancel.
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    }
};

}  // namespace

std::unique_ptr<StackDragSession> StackDragSession::platform() { return std::make_unique<PlatformDrag>(); }

QString StackDragSession::dragText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

StackDragSource::StackDragSource(std::unique_ptr<StackDragSession> session)
    : m_session(std::move(session))
{
}

bool StackDragSource::hitTest(const QRectF& row, QPointF point)
{
    // Presses in the remove-button column are refused: for a row spanning x 0–300, the column
    // starts at 272, so x 280 is not a drag press.
    return row.contains(point) && point.x() < row.right() - buttonColumn;
}

void StackDragSource::press(const QUuid& id, QPointF point) { m_press = Press{id, point}; }

bool StackDragSource::move(QPointF point, QWidget* source,
                           const std::function<StackDragPicture(QPointF pressed)>& picture)
{
    if (!m_press)
        return false;
    const QPointF delta = point - m_press->point;
    // The distance is straight-line: a move of (2, 2) is 2.83 and keeps waiting, while (3, 1) is
    // 3.16 and starts the drag.
    if (std::hypot(delta.x(), delta.y()) <= threshold)
        return false;
    // The press is copied because the reset on the next line destroys it.
    const Press pressed = *m_press;
    // One press starts at most one drag.
    m_press.reset();
    const StackDragPicture shown = picture ? picture(pressed.point) : StackDragPicture();
    if (begin)
        begin(pressed.id);
    // run returns only once the drag is over, so end always follows it.
    m_session->run(source, pressed.id, shown);
    if (end)
        end();
    return true;
}

}  // namespace tz
