#pragma once

#include "DocumentView.h"
#include "platform/BackgroundWork.h"

#include <QByteArray>

#include <optional>

namespace tz {

// The bytes of an RTFD payload as read-only rich text with its pictures, in a
// view that scrolls itself. The bytes are decoded off the GUI thread; a result
// that a newer update has made stale is dropped.
class RichPreview : public DocumentView {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 220;

    explicit RichPreview(const QByteArray& data, QWidget* parent = nullptr);

    // Shows new bytes; equal bytes decode nothing again.
    void updateData(const QByteArray& data);

signals:
    // A decoded text was shown.
    void shown();

private:
    std::optional<QByteArray> m_previous;
    BackgroundWork m_work{this};
};

}  // namespace tz
