#pragma once

#include <QAbstractButton>

namespace tz {

// One of the three round window buttons in a card's header: a circle of 11
// in the colour of its role (close, minimize, zoom/keep-centred).
class WindowButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Role { Red, Yellow, Green };
    static constexpr int diameter = 11;

    WindowButton(Role role, const QString& accessibleLabel, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    static QColor colorFor(Role role);
    QSize sizeHint() const override { return QSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role m_role;
};

}  // namespace tz
