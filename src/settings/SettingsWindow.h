#pragma once

#include "interface/FramelessWindow.h"
#include "interface/WindowMover.h"

namespace tz {

class SettingsView;
class WindowButton;

// The fixed 710 × 570 settings window. X11 window managers frame a window
// outside its client area, so the window is frameless and its content (the
// settings view) covers all of it, with its own round close, minimize and zoom
// buttons over the sidebar; the top strip moves the window. Closing only hides
// it. Translucent where a compositor runs, else cut to the card's outline.
class SettingsWindow : public FramelessWindow {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{710, 570};
    // The strip at the top that moves the window, as a title bar would.
    static constexpr int dragStripHeight = 52;
    // The window buttons' position and pitch.
    static constexpr QPoint buttonsOrigin{20, 20};
    static constexpr int buttonPitch = 18;

    explicit SettingsWindow(SettingsView* view);

    // The plain container that fills the window: the view and the buttons.
    QWidget* contentView() const { return m_content; }
    SettingsView* view() const { return m_view; }
    // "close", "minimize" or "zoom"; null for another name.
    WindowButton* windowButton(const QString& name) const;
protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_content;
    SettingsView* m_view;
    WindowMover m_mover;
};

}  // namespace tz
