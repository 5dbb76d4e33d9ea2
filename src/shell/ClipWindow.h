#pragma once

#include "WindowDragRegion.h"
#include "interface/FramelessWindow.h"
#include "interface/WindowMover.h"
#include "platform/ScreenRect.h"

#include <memory>
#include <optional>

namespace tz {

// The borderless window that holds the interface: the main window and the two
// shelves beside it. The content draws its own card, so the window itself is
// translucent where a compositor composes it.
class ClipWindow : public FramelessWindow {
    Q_OBJECT
public:
    enum class Kind { Main, Shelf };

    static constexpr QSize mainSize{476, 560};
    static constexpr QSize shelfSize{225, 460};

    // The one factory of these windows: the delegate makes its windows with it and
    // the window checks make their double with it, so both see the same flags.
    static std::unique_ptr<ClipWindow> make(Kind kind);

    Kind kind() const { return m_kind; }
    bool isMovable() const { return m_movable; }
    bool isMovableByWindowBackground() const { return m_movableByBackground; }
    // The header band that moves the main window; none for a shelf.
    const WindowDragRegion* dragRegion() const { return m_dragRegion ? &*m_dragRegion : nullptr; }

    // The frame in y-up screen coordinates.
    ScreenRect frame() const;
    void setFrame(const ScreenRect& frame);
    // The window's opacity as we asked for it; the window system shows it where it can.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    // The main window's height for a visible frame `available` high: its full
    // height, or less on a shorter screen, but never below what its content needs.
    int fittedHeight(double available) const;
    void setHeight(int height) { setFixedHeight(height); }

    // Hosts `content` (the window takes it) in place of the previous content.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Shows the window in front without activating it.
    void showRaised();
    // Shows the window in front on the desktop the user is on and activates it.
    void showActivated();

signals:
    // The user cancelled in the window (Escape); the key goes no further.
    void escape();
    // The user dragged the window by its drag region (also a click without movement).
    void userDidDrag();
    void moved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    explicit ClipWindow(Kind kind);
    bool startsDrag(const QPointF& point) const;

    Kind m_kind;
    bool m_movable = true;
    bool m_movableByBackground = false;
    std::optional<WindowDragRegion> m_dragRegion;
    WindowMover m_mover;
    QWidget* m_content = nullptr;
    double m_alpha = 1;
};

}  // namespace tz
