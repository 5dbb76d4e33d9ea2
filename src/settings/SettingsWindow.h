#pragma once

#include "interface/WindowMover.h"

#include <QWidget>

#include <functional>

namespace tz {

class SettingsView;
class WindowButton;

// The fixed 710 × 570 settings window. X11 window managers frame a window
// outside its client area, so the window is frameless and its content (the
// settings view) covers all of it, with its own round close, minimize and zoom
// buttons over the sidebar; the top strip moves the window. Closing only hides
// it. Translucent where a compositor runs, else cut to the card's outline.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{710, 570};
    static constexpr int normalLevel = 0;
    static constexpr int floatingLevel = 3;
    // The strip at the top that moves the window, as a title bar would.
    static constexpr int dragStripHeight = 52;
    // The window buttons' position and pitch.
    static constexpr QPoint buttonsOrigin{20, 20};
    static constexpr int buttonPitch = 18;
    enum class Appearance { System, Light, Dark };

    explicit SettingsWindow(SettingsView* view);

    // The plain container that fills the window: the view and the buttons.
    QWidget* contentView() const { return m_content; }
    SettingsView* view() const { return m_view; }
    // "close", "minimize" or "zoom"; null for another name.
    WindowButton* windowButton(const QString& name) const;
    int level() const;
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    static Appearance appearanceFor(const QString& preference);

    // Asked whenever the window is asked to close; false keeps it open.
    std::function<bool()> shouldClose;

signals:
    // The window became, or stopped being, the active window.
    void activationChanged();
    void appearanceChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    QWidget* m_content;
    SettingsView* m_view;
    Appearance m_appearance = Appearance::System;
    WindowMover m_mover;
};

}  // namespace tz
