#pragma once

#include "core/Preferences.h"

#include <QPointer>
#include <QWidget>

namespace tz {

class Surface;

// A top-level window without a window manager's frame whose content draws its
// own card (a Surface). Translucent where a compositor composes it, else cut to
// the card's outline; closing only hides it, or is refused where the owner says
// so. The owner learns of close requests and activation by signals.
class FramelessWindow : public QWidget {
    Q_OBJECT
public:
    // Window levels: normal windows, and those kept above them.
    static constexpr int normalLevel = 0;
    static constexpr int floatingLevel = 3;

    FramelessWindow(Qt::WindowFlags flags, QSize size);

    int level() const;
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    // False keeps the window open when it is asked to close; `closeRequested`
    // is emitted either way.
    void setClosable(bool closable) { m_closable = closable; }
    bool isClosable() const { return m_closable; }

    // Translucency is chosen when the native window is made: a hidden window is
    // made anew when a compositor started or stopped since it was made.
    void followCompositor();

signals:
    // The window system or the user asked the window to close.
    void closeRequested();
    // The window became, or stopped being, the active window.
    void activationChanged();
    void appearanceChanged();

protected:
    // The card whose outline cuts the window where nothing composes it.
    void setCard(Surface* card);
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    QPointer<Surface> m_card;
    Appearance m_appearance = Appearance::System;
    bool m_closable = true;
};

}  // namespace tz
