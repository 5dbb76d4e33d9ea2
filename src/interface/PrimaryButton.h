#pragma once

#include <QAbstractButton>

namespace tz {

// The accent button of the shelves: its label, a flexible gap and an arrow,
// white on the accent colour; 37 high, as wide as its parent gives it.
class PrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int fixedHeight = 37;
    static constexpr qreal disabledOpacity = 0.45;

    explicit PrimaryButton(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tz
