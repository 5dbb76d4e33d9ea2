/*
 * Keeps items and a change count in memory; one mutex makes each write replace the items and raise
 * the count as one step.
 */
#include "PasteboardInProcess.h"

namespace tz {

PasteboardInProcess::PasteboardInProcess(QString name) : m_name(std::move(name)) {}

QString PasteboardInProcess::name() const { return m_name; }

qint64 PasteboardInProcess::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}

std::optional<std::vector<PasteboardItem>> PasteboardInProcess::items() const
{
    std::lock_guard lock(m_mutex);
    // Always an engaged optional, empty before the first write.
    return m_items;
}

tl::expected<void, Failure> PasteboardInProcess::write(const std::vector<PasteboardItem>& items)
{
    std::lock_guard lock(m_mutex);
    m_items = items;
    ++m_changeCount;
    return {};
}

}  // namespace tz
