#pragma once

#include <QObject>

#include <optional>

namespace tz {

// Whether the desktop shows dark windows, for cards whose appearance is
// "system". Qt 6.4 has no colour-scheme query, so the application palette's
// window colour decides; a renderer can pin the answer.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    static SystemAppearance& instance();

    bool isDark() const;
    // Pins the answer (none: follow the desktop again) and announces the change.
    void setOverride(std::optional<bool> dark);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SystemAppearance();
    std::optional<bool> m_override;
};

}  // namespace tz
