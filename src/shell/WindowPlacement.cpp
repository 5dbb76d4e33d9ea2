/*
 * Chooses and remembers where the main window goes for each set of displays. Positions live in a
 * map keyed by the display set's key; the map is loaded from the defaults at construction and
 * rewritten in full as compact JSON by save. resolve uses a saved position for the current set if
 * there is one. Otherwise it places the window near the top of the preferred display on a first
 * placement, or keeps the previous frame on its best display. Every path except an unchanged,
 * reachable saved position ends in constrain.
 */
#include "WindowPlacement.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace tz {
namespace {

// The title strip: the upper 57 points of the window between x = 90 and
// x = width - 62, where the drag region answers.
ScreenRect titleStrip(const ScreenRect& frame)
{
    // Example: a frame at x 100, 800 wide, with its top (maxY) at 900 gives a strip from x 190 and
    // y 843 that is 648 wide and 57 tall. The width stays at least 1 for narrow frames.
    return {frame.minX() + 90, frame.maxY() - 57, std::max(frame.width - 152, 1.0), 57};
}

std::optional<QPointF> decodePoint(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    // Exactly two numbers are needed; anything else, including a missing value, is rejected.
    if (!value.isArray() || array.size() != 2 || !array[0].isDouble() || !array[1].isDouble())
        return std::nullopt;
    return QPointF(array[0].toDouble(), array[1].toDouble());
}

std::optional<SavedWindowPosition> decodePosition(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto origin = decodePoint(object.value(QStringLiteral("origin")));
    // displayID and origin are required. visibleFrame may be absent or null, but if present it
    // must be a pair of two-number pairs, or the whole entry fails.
    if (!value.isObject() || !object.value(QStringLiteral("displayID")).isString() || !origin)
        return std::nullopt;
    SavedWindowPosition position{object.value(QStringLiteral("displayID")).toString(), *origin, std::nullopt};
    const QJsonValue visible = object.value(QStringLiteral("visibleFrame"));
    if (visible.isUndefined() || visible.isNull())
        return position;
    const QJsonArray parts = visible.toArray();
    const auto corner = parts.size() == 2 ? decodePoint(parts[0]) : std::nullopt;
    const auto size = parts.size() == 2 ? decodePoint(parts[1]) : std::nullopt;
    if (!corner || !size)
        return std::nullopt;
    position.visibleFrame = ScreenRect{corner->x(), corner->y(), size->x(), size->y()};
    return position;
}

bool isFinite(const SavedWindowPosition& position)
{
    return std::isfinite(position.origin.x()) && std::isfinite(position.origin.y())
           && (!position.visibleFrame || position.visibleFrame->isFinite());
}

}  // namespace

const QString WindowPlacement::defaultsKey = QStringLiteral("windowPositions.v1");

WindowPlacement::WindowPlacement(std::shared_ptr<Defaults> defaults) : m_defaults(std::move(defaults))
{
    // Without a defaults store the map starts empty, and so does a record that does not decode.
    if (const auto data = m_defaults ? m_defaults->data(defaultsKey) : std::nullopt)
        m_positions = decode(*data).value_or(Positions{});
}

bool WindowPlacement::hasPosition(const std::vector<DisplayConfiguration>& screens) const
{
    return m_positions.count(DisplayConfiguration::key(screens)) > 0;
}

std::optional<DisplayConfiguration> WindowPlacement::bestScreen(const ScreenRect& rect,
                                                                const std::vector<DisplayConfiguration>& screens)
{
    std::optional<DisplayConfiguration> best;
    double bestScore = 0;
    for (const DisplayConfiguration& screen : screens) {
        const ScreenRect overlap = rect.intersected(screen.visibleFrame);
        // Any overlap scores 1e12 plus its area, so it beats every display without overlap, whose
        // score is minus its centre distance. Example: an overlap of 100 by 50 scores 1e12 + 5000,
        // while a display 300 away scores -300.
        const double score = !overlap.isEmpty()
                                 ? overlap.width * overlap.height + 1e12
                                 : -std::hypot(rect.midX() - screen.visibleFrame.midX(),
                                               rect.midY() - screen.visibleFrame.midY());
        // Only a strictly higher score replaces the earlier display.
        if (!best || score > bestScore) {
            best = screen;
            bestScore = score;
        }
    }
    return best;
}

ScreenRect WindowPlacement::constrain(const ScreenRect& rect, const ScreenRect& area)
{
    ScreenRect result = rect;
    // x is clamped to [area.minX, area.maxX - width]. When the rect is wider than the area, the
    // upper bound falls back to minX, so the left edges line up.
    result.x = std::min(std::max(rect.minX(), area.minX()), std::max(area.minX(), area.maxX() - rect.width));
    // Too tall to fit: the top edge, with the title strip, stays on screen.
    result.y = rect.height > area.height ? area.maxY() - rect.height
                                         : std::min(std::max(rect.minY(), area.minY()), area.maxY() - rect.height);
    return result;
}

bool WindowPlacement::isTitleStripReachable(const ScreenRect& frame, const std::vector<DisplayConfiguration>& screens)
{
    const ScreenRect strip = titleStrip(frame);
    return std::any_of(screens.begin(), screens.end(), [&](const DisplayConfiguration& screen) {
        const ScreenRect overlap = strip.intersected(screen.visibleFrame);
        return !overlap.isEmpty() && overlap.width >= 40 && overlap.height >= 20;
    });
}

std::optional<ScreenRect> WindowPlacement::resolve(const QSizeF& size, const std::vector<DisplayConfiguration>& screens,
                                                   const std::optional<QString>& preferredID,
                                                   const std::optional<ScreenRect>& previousFrame) const
{
    if (screens.empty())
        return std::nullopt;
    const auto entry = m_positions.find(DisplayConfiguration::key(screens));
    if (entry != m_positions.end()) {
        const SavedWindowPosition& saved = entry->second;
        std::vector<DisplayConfiguration> candidates;
        std::copy_if(screens.begin(), screens.end(), std::back_inserter(candidates),
                     [&](const DisplayConfiguration& screen) { return screen.id == saved.displayID; });
        const ScreenRect rect{saved.origin.x(), saved.origin.y(), size.width(), size.height()};
        // Only displays with the saved ID are candidates, or all displays when none matches.
        // screens is non-empty here, so bestScreen always returns a display.
        const DisplayConfiguration best = *bestScreen(rect, candidates.empty() ? screens : candidates);
        // The saved origin is kept untouched only when its title strip is still reachable on some
        // display and the chosen display's visible frame equals the saved one. Otherwise the rect
        // is moved into that display.
        if (isTitleStripReachable(rect, screens) && saved.visibleFrame == best.visibleFrame)
            return rect;
        return constrain(rect, best.visibleFrame);
    }
    if (!previousFrame) {
        auto screen = std::find_if(screens.begin(), screens.end(),
                                   [&](const DisplayConfiguration& s) { return preferredID && s.id == *preferredID; });
        const ScreenRect visible = (screen != screens.end() ? *screen : screens.front()).visibleFrame;
        // First placement: centred horizontally, with the top edge 54 points below the top of the
        // visible frame (y-up, so y is the bottom edge).
        const ScreenRect rect{visible.midX() - size.width() * 0.5, visible.maxY() - 54 - size.height(), size.width(),
                              size.height()};
        return constrain(rect, visible);
    }
    // The display set changed while the window was up: keep it near where it was;
    // nothing is saved, so other display sets keep their positions.
    const DisplayConfiguration best = *bestScreen(*previousFrame, screens);
    // The previous origin is kept with the new size and then constrained to the display that frame
    // mostly lies on.
    return constrain({previousFrame->x, previousFrame->y, size.width(), size.height()}, best.visibleFrame);
}

void WindowPlacement::save(const ScreenRect& frame, const std::vector<DisplayConfiguration>& screens)
{
    // With no screens the frame has no display to belong to, and nothing is saved.
    const auto best = bestScreen(frame, screens);
    if (!best)
        return;
    // The entry for this display set is replaced. Only the origin is stored, since resolve takes
    // the size from its caller.
    m_positions[DisplayConfiguration::key(screens)] = {best->id, QPointF(frame.x, frame.y), best->visibleFrame};
    if (!m_defaults)
        return;
    // A map that cannot be encoded removes the stored record from the defaults, while the
    // in-memory map keeps the new entry.
    if (const auto data = encode(m_positions))
        m_defaults->setData(defaultsKey, *data);
    else
        m_defaults->remove(defaultsKey);
}

std::optional<WindowPlacement::Positions> WindowPlacement::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // The top level must parse as a JSON object; a parse error or any other value gives none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Positions positions;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        const auto position = decodePosition(member.value());
        // One bad entry rejects the whole record.
        if (!position)
            return std::nullopt;
        positions[member.key()] = *position;
    }
    return positions;
}

std::optional<QByteArray> WindowPlacement::encode(const Positions& positions)
{
    QJsonObject object;
    for (const auto& [key, position] : positions) {
        // JSON has no infinities or NaN: such a record cannot be written.
        if (!isFinite(position))
            return std::nullopt;
        QJsonObject entry{{QStringLiteral("displayID"), position.displayID},
                          {QStringLiteral("origin"), QJsonArray{position.origin.x(), position.origin.y()}}};
        if (const auto& v = position.visibleFrame)
            entry.insert(QStringLiteral("visibleFrame"), QJsonArray{QJsonArray{v->x, v->y}, QJsonArray{v->width, v->height}});
        object.insert(key, entry);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace tz
