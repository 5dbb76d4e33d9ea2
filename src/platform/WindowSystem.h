#pragma once

class QWindow;

namespace tz {

// What the window system offers our borderless windows beyond Qt's own calls.
// On X11 it talks to the server over Qt's connection; elsewhere (the offscreen
// platform) it answers as a composing platform without stacking of its own.
namespace WindowSystem {

// True when translucent windows are composed over what lies behind them (a
// compositing manager runs on X11); true where the platform composes itself.
bool hasCompositor();
// Restacks `window` directly below `sibling`'s top-level frame, so a shelf stays
// behind the main window; nothing where the platform does no stacking.
void placeBelow(QWindow* window, QWindow* sibling);
// True when a window's opacity can be set (X11: shown where a compositor runs).
bool canSetWindowOpacity();
// True when windows may bypass the window manager (X11 override-redirect).
bool canBypassWindowManager();
// Keeps `window` out of the taskbar or puts it back (_NET_WM_STATE_SKIP_TASKBAR);
// before the window is mapped the state is written for the window manager to
// read, afterwards it is asked for. Nothing where there is no taskbar.
void setSkipTaskbar(QWindow* window, bool skip);
// Whether `window` is marked to skip the taskbar; false where there is none.
bool skipsTaskbar(QWindow* window);
// Puts `window` on the virtual desktop the user is on (_NET_WM_DESKTOP), so that
// showing it brings it there; before the window is mapped the desktop is written
// for the window manager to read, afterwards it is asked for. A window on every
// desktop stays there; nothing where there are no desktops.
void moveToCurrentDesktop(QWindow* window);
// True when the window system's keyboard focus is in one of our windows (X11:
// the server's input focus, which Qt learns of only later); where the platform
// keeps no focus of its own, whether Qt has a focus window.
bool holdsInputFocus();

}  // namespace WindowSystem
}  // namespace tz
