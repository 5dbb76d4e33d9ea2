#pragma once

#include <QPushButton>

namespace tz {

// A push button drawn in the card's theme: the default one filled with the
// accent, the others on the soft fill with the theme's line; destructive text
// in the destructive red. Its frame leaves `ringMargin` around the body for the
// focus ring.
class CardButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int ringMargin = 3;
    static constexpr int standardBodyHeight = 28;

    CardButton(const QString& text, bool destructive, QWidget* parent = nullptr,
               int bodyHeight = standardBodyHeight);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_destructive;
    int m_bodyHeight;
};

}  // namespace tz
