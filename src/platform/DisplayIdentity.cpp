#include "DisplayIdentity.h"

#include "PlatformBackends.h"

#include <QScreen>

#include <cmath>

namespace tz {
namespace {

class QtOnlyIdentity final : public DisplayIdentity {
public:
    DisplayDescription describe(const QScreen& screen) const override { return fallback(screen); }
};

}  // namespace

std::shared_ptr<DisplayIdentity> DisplayIdentity::system()
{
    if (const auto& backend = PlatformBackends::current().displayIdentity)
        if (auto identity = backend())
            return identity;
    return std::make_shared<QtOnlyIdentity>();
}

DisplayDescription DisplayIdentity::fallback(const QScreen& screen)
{
    // Without EDID there is no serial number to tell two displays apart, so the
    // connector and where it sits stand in: stable while the arrangement is.
    const QRect g = screen.geometry();
    const QString id = QStringLiteral("output-%1-%2x%3+%4+%5")
                           .arg(screen.name())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(g.x())
                           .arg(g.y());
    const double scale = screen.devicePixelRatio();
    return {id, int(std::lround(g.width() * scale)), int(std::lround(g.height() * scale))};
}

}  // namespace tz
