#pragma once

#include <QWidget>

namespace tz {

// A full-width rule of height 1 in the card's `line` colour.
class Separator : public QWidget {
    Q_OBJECT
public:
    explicit Separator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tz
