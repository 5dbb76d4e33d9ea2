#pragma once

#include <QString>

#include <utility>

namespace tz {

// Texts that many clips repeat (type identifiers, source names, kinds, metadata
// lines) kept once: equal texts come back sharing one buffer, so a large history
// holds each of them a single time. Safe on any thread.
namespace SharedStrings {

// An equal string that shares its buffer with earlier equal ones; long texts and
// texts beyond the pool's capacity come back as given.
QString shared(const QString& text);

// The one pointer of a shared text or labels: its node is either pooled for good
// (never counted nor freed) or counted and freed with its last holder.
template <typename Node>
class Handle {
public:
    Handle() = default;
    explicit Handle(Node* node) : m_node(node) {}
    Handle(const Handle& other);
    Handle(Handle&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}
    Handle& operator=(Handle other) noexcept
    {
        std::swap(m_node, other.m_node);
        return *this;
    }
    ~Handle();

    Node* get() const { return m_node; }

private:
    Node* m_node = nullptr;
};

}  // namespace SharedStrings

// An immutable text in the space of one pointer: a short text that many clips
// repeat is one pooled entry that lives as long as the program; any other has a
// node of its own, freed with its last holder. The empty text holds nothing.
// Copies are safe on any thread.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(const QString& text);

    const QString& text() const;
    // A shared text stands wherever its text would.
    operator const QString&() const { return text(); }
    bool isEmpty() const { return m_node.get() == nullptr; }

    friend bool operator==(const SharedText& a, const SharedText& b)
    {
        return a.m_node.get() == b.m_node.get() || a.text() == b.text();
    }
    friend bool operator==(const SharedText& a, const QString& b) { return a.text() == b; }

private:
    struct Node;
    friend QString SharedStrings::shared(const QString& text);
    // The pool's node for `text`, made on first use; null for a text the pool does not take.
    static Node* pooled(const QString& text);

    SharedStrings::Handle<Node> m_node;
};

// A clip's source, kind and metadata line in the space of one pointer: a few
// combinations recur over a whole history, so each is one pooled entry that
// lives as long as the program; any other has a node of its own, freed with its
// last holder. Copies are safe on any thread.
class ClipLabels {
public:
    ClipLabels() = default;
    ClipLabels(const QString& source, const QString& kind, const QString& metadata);

    const QString& source() const;
    const QString& kind() const;
    const QString& metadata() const;

    friend bool operator==(const ClipLabels& a, const ClipLabels& b)
    {
        return a.m_node.get() == b.m_node.get()
            || (a.source() == b.source() && a.kind() == b.kind() && a.metadata() == b.metadata());
    }

private:
    struct Node;
    static Node* pooled(const QString& source, const QString& kind, const QString& metadata);

    SharedStrings::Handle<Node> m_node;
};

}  // namespace tz
