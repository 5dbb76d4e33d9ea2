#pragma once

#include "MessageTimeout.h"

#include <QPointer>
#include <QWidget>

namespace tz {

class Store;

// The store's message floating over the bottom of the main window: shown while
// the message is not empty, 48 above the bottom edge, cleared 5 seconds after
// each new text or at once by a click. Long texts wrap within the card's width.
class MessageBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 12;
    static constexpr int bottomPadding = 48;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal shadowRadius = 8;

    explicit MessageBanner(Store* store, QWidget* parent, MessageTimeout::Scheduler scheduler = {});

    MessageTimeout& timeout() { return *m_timeout; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    QRectF textRect() const;

    QPointer<Store> m_store;
    MessageTimeout* m_timeout;
    QWidget* m_shadow;
};

}  // namespace tz
