#include "Composer.h"

#include <algorithm>

namespace tz::Composer {

QString text(Failure failure)
{
    switch (failure) {
    case Failure::unsupported:
        return QStringLiteral("These items cannot be combined. Your selection is preserved.");
    case Failure::encoding:
        return QStringLiteral("Could not encode rich content. Your selection is preserved.");
    }
    return {};
}

Outcome compose(const std::vector<Clip>& clips, const QString& separator)
{
    (void)separator;
    if (clips.empty())
        return {{}, Failure::unsupported};
    if (clips.size() == 1)
        return {clips.front().payloads, std::nullopt};
    for (const Clip& clip : clips)
        if (clip.payloads.empty()
            || !std::all_of(clip.payloads.begin(), clip.payloads.end(), [](const Payload& p) { return p.composable(); }))
            return {{}, Failure::unsupported};
    // FIXME: combining needs the rich-text layer.
    return {{}, Failure::encoding};
}

}  // namespace tz::Composer
