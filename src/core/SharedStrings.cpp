#include "SharedStrings.h"

#include <QHash>

#include <atomic>
#include <tuple>
#include <unordered_map>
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
    // Never destroyed: pooled nodes live as long as the process, and a pool torn
    // down at exit would leave them unreferenced for the leak checker.
    static auto* const pool = new QHash<QString, Node*>;
    std::lock_guard lock(mutex);
    if (Node* const found = pool->value(text))
        return found;
    if (pool->size() >= capacity)
        return nullptr;
    auto* node = new Node(text, true);
    pool->insert(node->text, node);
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
    Node* node = pooled(text);
    m_node = SharedStrings::Handle<Node>(node ? node : new Node(text, false));
}

const QString& SharedText::text() const
{
    static const QString empty;
    return m_node.get() ? m_node.get()->text : empty;
}

struct ClipLabels::Node {
    Node(const QString& sourceText, const QString& kindText, const QString& metadataText, bool inPool)
        : pooled(inPool), source(sourceText), kind(kindText), metadata(metadataText)
    {
    }

    // Pooled nodes are never freed, so their count is left alone.
    std::atomic<int> refs{1};
    const bool pooled;
    const QString source;
    const QString kind;
    const QString metadata;
};

ClipLabels::Node* ClipLabels::pooled(const QString& source, const QString& kind, const QString& metadata)
{
    if (source.size() > longestShared || kind.size() > longestShared || metadata.size() > longestShared)
        return nullptr;
    using Key = std::tuple<QString, QString, QString>;
    struct Hash {
        size_t operator()(const Key& key) const
        {
            return qHashMulti(0, std::get<0>(key), std::get<1>(key), std::get<2>(key));
        }
    };
    static std::mutex mutex;
    // Never destroyed, as the text pool above.
    static auto* const pool = new std::unordered_map<Key, Node*, Hash>;
    std::lock_guard lock(mutex);
    const Key key{source, kind, metadata};
    if (const auto found = pool->find(key); found != pool->end())
        return found->second;
    if (qsizetype(pool->size()) >= capacity)
        return nullptr;
    auto* node = new Node(source, kind, metadata, true);
    pool->emplace(key, node);
    return node;
}

ClipLabels::ClipLabels(const QString& source, const QString& kind, const QString& metadata)
{
    if (source.isEmpty() && kind.isEmpty() && metadata.isEmpty())
        return;
    Node* node = pooled(source, kind, metadata);
    m_node = SharedStrings::Handle<Node>(node ? node : new Node(source, kind, metadata, false));
}

namespace {
const QString noLabel;
}  // namespace

const QString& ClipLabels::source() const { return m_node.get() ? m_node.get()->source : noLabel; }
const QString& ClipLabels::kind() const { return m_node.get() ? m_node.get()->kind : noLabel; }
const QString& ClipLabels::metadata() const { return m_node.get() ? m_node.get()->metadata : noLabel; }

template <typename Node>
SharedStrings::Handle<Node>::Handle(const Handle& other) : m_node(other.m_node)
{
    if (m_node && !m_node->pooled)
        m_node->refs.fetch_add(1, std::memory_order_relaxed);
}

template <typename Node>
SharedStrings::Handle<Node>::~Handle()
{
    if (m_node && !m_node->pooled && m_node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_node;
}

template class SharedStrings::Handle<SharedText::Node>;
template class SharedStrings::Handle<ClipLabels::Node>;

}  // namespace tz
