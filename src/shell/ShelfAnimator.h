#pragma once

#include "ShelfGeometry.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <functional>

class QVariantAnimation;

namespace tz {

class ClipWindow;

// Slides the stack and preview shelves out from behind the main window and back.
// Each layout advances a generation; a hide that finishes after a newer layout
// finds a newer generation and leaves the shelf to that layout.
class ShelfAnimator : public QObject {
    Q_OBJECT
public:
    static constexpr int showMilliseconds = 220;
    static constexpr int hideMilliseconds = 180;

    struct Wanted {
        bool stack = false;
        bool preview = false;
        // The preview shelf on the right and the stack on the left, or the reverse.
        bool previewRight = true;
    };

    ShelfAnimator(ClipWindow& main, ClipWindow& stack, ClipWindow& preview, QObject* parent = nullptr);

    // Lays both shelves out for the main window's current frame; nothing (and no
    // new generation) while the main window is hidden.
    void update(const Wanted& wanted, bool animate);
    int generation() const { return m_generation; }
    // Puts the shown shelves back directly below the main window, which the
    // window manager raises on its own when it is activated.
    void restack();
    // Ease in and out, for sliding out.
    static QEasingCurve showCurve();
    // The platform's default animation timing, for sliding back.
    static QEasingCurve hideCurve();

private:
    struct Shelf {
        QPointer<ClipWindow> window;
        QPointer<QVariantAnimation> animation;
    };

    void show(Shelf& shelf, const ScreenRect& target, const ScreenRect& tucked, bool animate);
    void hide(Shelf& shelf, const ScreenRect& tucked, bool animate);
    void animate(Shelf& shelf, const ScreenRect& to, double alpha, int milliseconds, const QEasingCurve& curve,
                 std::function<void()> finished);
    static void stop(Shelf& shelf);

    QPointer<ClipWindow> m_main;
    Shelf m_stack;
    Shelf m_preview;
    int m_generation = 0;
};

}  // namespace tz
