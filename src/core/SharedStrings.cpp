#include "SharedStrings.h"

#include <QHash>

#include <atomic>
#include <mutex>

namespace tz {

struct SharedText::Node {
    explicit Node(const QString& value, bool inPool) : pooled(inPool), text(value) {}

    // Pooled nodes are never freed, so their count is left alone.
    std::atomic<int> refs{1};
    const bool pooled;
    const QString text;
};

namespace {

// Only short texts repeat across clips; the cap bounds what a stream of distinct
// ones (a metadata line per image size) can pin in memory.
constexpr qsizetype longestShared = 64;
constexpr qsizetype capacity = 4096;

}  // namespace

SharedText::Node* SharedText::pooled(const QString& text)
{
    if (text.size() > longestShared || text.isEmpty())
        return nullptr;
    static std::mutex mutex;
    static QHash<QString, Node*> pool;
    std::lock_guard lock(mutex);
    if (Node* const found = pool.value(text))
        return found;
    if (pool.size() >= capacity)
        return nullptr;
    auto* node = new Node(text, true);
    pool.insert(node->text, node);
    return node;
}

QString SharedStrings::shared(const QString& text)
{
    const SharedText::Node* node = SharedText::pooled(text);
    return node ? node->text : text;
}

SharedText::SharedText(const QString& text)
{
    if (text.isEmpty())
        return;
    m_node = pooled(text);
    if (!m_node)
        m_node = new Node(text, false);
}

SharedText::SharedText(const SharedText& other) : m_node(other.m_node)
{
    if (m_node && !m_node->pooled)
        m_node->refs.fetch_add(1, std::memory_order_relaxed);
}

SharedText& SharedText::operator=(const SharedText& other)
{
    SharedText copy(other);
    std::swap(m_node, copy.m_node);
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept
{
    std::swap(m_node, other.m_node);
    return *this;
}

void SharedText::release()
{
    if (m_node && !m_node->pooled && m_node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_node;
    m_node = nullptr;
}

const QString& SharedText::text() const
{
    static const QString empty;
    return m_node ? m_node->text : empty;
}

}  // namespace tz
