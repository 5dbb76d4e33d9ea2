#pragma once

#include "DisplayConfiguration.h"

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace tz {

class Defaults;

// Where the main window was for one set of displays.
struct SavedWindowPosition {
    // The display the window was mostly on, and that display's visible frame then.
    QString displayID;
    QPointF origin;
    std::optional<ScreenRect> visibleFrame;

    bool operator==(const SavedWindowPosition&) const = default;
};

// The main window's remembered positions, one per set of displays, kept in a
// defaults domain under "windowPositions.v1" as one JSON object. All geometry is
// in y-up screen coordinates.
class WindowPlacement {
public:
    using Positions = std::map<QString, SavedWindowPosition>;
    static const QString defaultsKey;

    // Reads the stored record; one that does not decode counts as empty (and is
    // left alone until the next save overwrites it).
    explicit WindowPlacement(std::shared_ptr<Defaults> defaults);

    const Positions& positions() const { return m_positions; }
    bool hasPosition(const std::vector<DisplayConfiguration>& screens) const;

    // The frame for a window of `size` on `screens`; none without screens.
    // `preferredID` names the display for a first placement; `previousFrame` is
    // the window's frame when it was already placed for another set of displays.
    std::optional<ScreenRect> resolve(const QSizeF& size, const std::vector<DisplayConfiguration>& screens,
                                      const std::optional<QString>& preferredID,
                                      const std::optional<ScreenRect>& previousFrame) const;
    // Remembers `frame` for `screens` and writes the whole record.
    void save(const ScreenRect& frame, const std::vector<DisplayConfiguration>& screens);

    // The display `rect` belongs to: the largest overlap with a visible frame,
    // else the nearest centre; ties keep the earlier display.
    static std::optional<DisplayConfiguration> bestScreen(const ScreenRect& rect,
                                                          const std::vector<DisplayConfiguration>& screens);
    // `rect` moved (never resized) into `area`, its top edge first.
    static ScreenRect constrain(const ScreenRect& rect, const ScreenRect& area);

    // The stored record's form: none for bytes that are not a valid record, or
    // (encoding) for positions holding a number JSON cannot carry.
    static std::optional<Positions> decode(const QByteArray& data);
    static std::optional<QByteArray> encode(const Positions& positions);

private:
    static bool isTitleStripReachable(const ScreenRect& frame, const std::vector<DisplayConfiguration>& screens);

    std::shared_ptr<Defaults> m_defaults;
    Positions m_positions;
};

}  // namespace tz
