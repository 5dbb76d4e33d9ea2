/*
 * Answers whether windows should be dark, and emits changed when the application palette changes
 * or the override is set. A pinned override wins; otherwise the palette's window colour decides.
 */
#include "SystemAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tz {

SystemAppearance::SystemAppearance() { qGuiApp->installEventFilter(this); }

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        emit changed();
    return QObject::eventFilter(watched, event);
}

SystemAppearance& SystemAppearance::instance()
{
    static auto* appearance = new SystemAppearance;  // lives as long as the application
    return *appearance;
}

bool SystemAppearance::isDark() const
{
    if (m_override)
        return *m_override;
    // Lightness runs from 0 to 255, so a window colour of lightness 40 reads as dark and 200 as
    // light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void SystemAppearance::setOverride(std::optional<bool> dark)
{
    m_override = dark;
    emit changed();
}

}  // namespace tz
