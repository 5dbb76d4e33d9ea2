#include "SharedStrings.h"

#include <QSet>

#include <mutex>

namespace tz::SharedStrings {
namespace {

// Only short texts repeat across clips; the cap bounds what a stream of distinct
// ones (a metadata line per image size) can pin in memory.
constexpr qsizetype longestShared = 64;
constexpr qsizetype capacity = 4096;

}  // namespace

QString shared(const QString& text)
{
    if (text.size() > longestShared || text.isEmpty())
        return text;
    static std::mutex mutex;
    static QSet<QString> pool;
    std::lock_guard lock(mutex);
    if (const auto found = pool.constFind(text); found != pool.constEnd())
        return *found;
    if (pool.size() < capacity)
        pool.insert(text);
    return text;
}

}  // namespace tz::SharedStrings
