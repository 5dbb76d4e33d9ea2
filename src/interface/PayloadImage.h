#pragma once

#include "platform/BackgroundWork.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>

class QTimer;

namespace tz {

// The picture of an image payload, decoded off the GUI thread to at most 1024
// pixels on its longer side (within PictureBudget::shelf) and shown across the
// width with its proportions, with rounded corners. A spinner shows while it
// decodes; bytes that give no picture, or one beyond the budget, show "Preview
// unavailable" in its place rather than spinning on.
class PayloadImage : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int maxPixelSize = 1024;
    static constexpr int spinnerHeight = 100;
    static constexpr qreal cornerRadius = 10;

    enum class State { Decoding, Shown, Unavailable };

    explicit PayloadImage(const QByteArray& data, QWidget* parent = nullptr);

    // The picture for the shelf; null when the bytes give none. Any thread.
    static QImage decode(const QByteArray& data);
    // The shelf's content width in points: pictures are also scaled for it off the GUI thread.
    static constexpr int shelfWidth = 193;
    static QString unavailableText() { return QStringLiteral("Preview unavailable"); }

    State state() const { return m_state; }
    const QImage& image() const { return m_image; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void decoded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSpinner(QPainter& painter);
    // The picture at the size it is drawn, scaled once per size rather than per paint.
    const QImage& display(QSize pixels);

    State m_state = State::Decoding;
    QImage m_image;
    QImage m_display;
    QTimer* m_spin = nullptr;
    int m_phase = 0;
    BackgroundWork m_work{this};
};

}  // namespace tz
