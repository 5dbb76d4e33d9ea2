#pragma once

#include "interface/FramelessWindow.h"
#include "interface/WindowMover.h"

namespace tz {

class SettingsView;
class WindowButton;

// The 710 × 570 settings window; on a screen whose visible frame is shorter it
// is as high as that frame (its page scrolls), never lower than `leastHeight`.
// X11 window managers frame a window
// outside its client area, so the window is frameless and its content (the
// settings view) covers all of it, with its own round close, minimize and zoom
// buttons over the sidebar; the top strip moves the window. Closing only hides
// it. Translucent where a compositor runs, else cut to the card's outline.
class SettingsWindow : public FramelessWindow {
    Q_OBJECT
public:
    static constexpr QSize fullSize{710, 570};
    // Room for the sidebar's mark and tabs and for a page's title and first rows.
    static constexpr int leastHeight = 360;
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

    // The height for a visible frame `available` high.
    static int fittedHeight(int available);
    void setHeight(int height);
    // Fits the window to `available` (a screen's visible frame): its height,
    // then its position, moved only as far as it must to lie inside.
    void fitInto(const QRect& available);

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
