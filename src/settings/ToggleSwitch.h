#pragma once

#include <QAbstractButton>

namespace tz {

// The small two-state switch of the settings rows: a capsule in the theme's
// accent when on, with a white knob. Showing a value (setChecked) is silent;
// only the user's click or Space emits `toggledByUser`.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize switchSize{32, 18};

    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override { return switchSize; }

signals:
    void toggledByUser(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
};

}  // namespace tz
