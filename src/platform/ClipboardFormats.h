#pragma once

#include "Pasteboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tz {

// How pasteboard items travel as X11 selection targets and back: the type
// identifiers of the first-class types map onto their usual MIME targets, every
// other identifier travels under its own name, byte for byte. Pure functions.
namespace ClipboardFormats {

// The bytes the owner gives for one target; none when it refuses the target.
using Fetch = std::function<std::optional<QByteArray>(const QString& target)>;
// One X11 target with its bytes.
using Target = std::pair<QString, QByteArray>;

// The items that the offered `targets` make, fetching only the targets that are
// used. An empty list when no target yields data.
std::vector<PasteboardItem> itemsFromTargets(const QStringList& targets, const Fetch& fetch);

// The targets, in order, that carry `items` to other programs. An empty list
// for no items.
std::vector<Target> targetsFromItems(const std::vector<PasteboardItem>& items);

// True when the owner marks the contents as a password: it lists the target
// x-kde-passwordManagerHint, whatever its value. Then nothing may be read.
bool isSecret(const QStringList& targets);

}  // namespace ClipboardFormats
}  // namespace tz
