#pragma once

#include <QWidget>

namespace tz {

// The empty card a window shows until its view is built: the window's light or
// dark appearance, with rounded corners.
class ContentPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ContentPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tz
