#pragma once

#include "Clip.h"

#include <QString>

#include <optional>
#include <vector>

namespace tz {

// Combines the stacked clips, in stack order and with the separator, into what
// "Copy stack" puts on the clipboard. Stateless; safe on any thread.
namespace Composer {

enum class Failure { unsupported, encoding };

// The user-visible text of a failure.
QString text(Failure failure);

struct Outcome {
    std::vector<Payload> payloads;
    std::optional<Failure> failure;
};

// One clip: its payloads unchanged. Two or more: one composition payload with
// plain text, flat RTFD, HTML with PNG data URIs, RTF when nothing is lost, and
// the parts under CompositionType.
Outcome compose(const std::vector<Clip>& clips, const QString& separator);

}  // namespace Composer
}  // namespace tz
