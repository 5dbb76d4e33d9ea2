#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QWindow;

namespace tz {

class DisplayIdentity;
struct PlatformBackends;

// The X11 backends of the platform services, over Qt's own X connection.
namespace PlatformX11 {

// The one place that chooses the real backends: installs the X11 ones when Qt
// runs on xcb and leaves the headless ones on any other platform. Main thread,
// once the QGuiApplication exists and before any service is used.
void installWhenOnX11();

}  // namespace PlatformX11

// RandR on Qt's own X connection; null when there is none.
std::shared_ptr<DisplayIdentity> randrDisplayIdentity();

namespace FrontmostApplicationX11 {
// The class of the window that _NET_ACTIVE_WINDOW names (or of its client when
// that is a frame); empty when there is none.
QString activeWindowClass();
// The class, else the program, of the CLIPBOARD owner; empty when it cannot be
// told or the owner is ours.
QString clipboardOwnerClass();
}  // namespace FrontmostApplicationX11

namespace WindowSystemX11 {
// Puts the window-system answers of X11 into `backends`. Answers for a display
// without a connection are those of a composing platform without stacking, as
// WindowSystem documents.
void install(PlatformBackends& backends);
}  // namespace WindowSystemX11

namespace SystemTrayX11 {
std::optional<QColor> foreground();
std::optional<QRect> panelAround(const QRect& icon);
}  // namespace SystemTrayX11

}  // namespace tz
