#pragma once

#include "DocumentView.h"
#include "ViewWork.h"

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
    int generation() const { return m_generation; }

signals:
    // A decoded text was shown.
    void shown();

private:
    std::optional<QByteArray> m_previous;
    int m_generation = 0;
    ViewWork m_work{this};
};

}  // namespace tz
