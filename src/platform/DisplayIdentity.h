#pragma once

#include <QString>

#include <memory>

class QScreen;

namespace tz {

// What the display system knows of one screen beyond Qt's geometry.
struct DisplayDescription {
    // A stable identity: EDID-based where the display reports EDID.
    QString id;
    // The pixel size of the current mode.
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// Identifies the attached displays. The RandR backend is used on X11 (installed
// through PlatformBackends); elsewhere, and for an output RandR does not know,
// every screen gets the fallback.
class DisplayIdentity {
public:
    virtual ~DisplayIdentity() = default;

    // Never fails: without EDID the id is the fallback one.
    virtual DisplayDescription describe(const QScreen& screen) const = 0;

    // The backend for the running platform, chosen here once.
    static std::shared_ptr<DisplayIdentity> system();
    // Qt's facts only: "output-" + the output name + its geometry, and the
    // geometry times the device pixel ratio.
    static DisplayDescription fallback(const QScreen& screen);
};

}  // namespace tz
