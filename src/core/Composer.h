#pragma once

#include "Clip.h"
#include "platform/Failure.h"

#include <QString>

#include <vector>

namespace tz {

// Combines the stacked clips, in stack order and with the separator, into what
// "Copy stack" puts on the clipboard. Stateless; safe on any thread.
namespace Composer {

// The user-visible text of a composition's failure: `unsupported` when the clips
// cannot be combined, `encoding` when their rich content could not be encoded.
QString text(const Failure& failure);

using Outcome = tl::expected<std::vector<Payload>, Failure>;

// One clip: its payloads unchanged. Two or more: one composition payload with
// plain text, flat RTFD, HTML with PNG data URIs, RTF when nothing is lost, and
// the parts under CompositionType. Fails `unsupported` for no clips or a clip that
// cannot be combined, `encoding` when a part cannot be written.
Outcome compose(const std::vector<Clip>& clips, const QString& separator);

}  // namespace Composer
}  // namespace tz
