#pragma once

#include "SharedStrings.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tz {

// The private pasteboard type that carries the parts of a composition.
inline const QString CompositionType = QStringLiteral("com.nalto.tezmorin.composition.v1");

// One pasteboard item of a clip: every type identifier it offered, with its bytes.
// Immutable; copies share the data.
class Payload {
public:
    using Representations = QMap<QString, QByteArray>;
    // One representation; a payload holds them flat, in ascending identifier order.
    using Entry = std::pair<QString, QByteArray>;
    // How a payload holds a representation: the identifier shared with every
    // payload that has it.
    using HeldEntry = std::pair<SharedText, QByteArray>;

    Payload() = default;
    Payload(const Payload& other);
    Payload(Payload&& other) noexcept : d(std::exchange(other.d, nullptr)) {}
    Payload& operator=(const Payload& other);
    Payload& operator=(Payload&& other) noexcept;
    ~Payload();
    // Decodes the parts of a composition from the CompositionType entry, if any.
    explicit Payload(const Representations& representations);
    // The same from (type, bytes) pairs; a type listed twice keeps its first bytes.
    explicit Payload(std::initializer_list<Entry> entries);
    // The same from identifiers already shared, in any order; a type listed twice
    // keeps its last bytes, as a map that each pair is inserted into. For readers
    // of many payloads: no map is made and no identifier looked up.
    explicit Payload(std::vector<HeldEntry> entries);

    // The representations as a map, made on each call: loops over every type use `entries()`.
    Representations representations() const;
    std::span<const HeldEntry> entries() const;
    // The parts of a composition; null unless the CompositionType entry decodes.
    const std::vector<Payload>* decodedParts() const;
    bool isComposition() const { return decodedParts() != nullptr; }

    std::optional<QByteArray> data(const QString& type) const;

    // Derived members; recomputed on every read.
    std::optional<QString> text() const;
    std::optional<QByteArray> imageData() const;
    std::optional<QUrl> fileURL() const;
    bool isComposable() const;

    // The same payload, or, for rich text with pictures, one that also carries
    // its parts (text, image, text…) under CompositionType.
    Payload preservingComposition() const;

    // Equal when the representations are equal; the parts are not compared.
    friend bool operator==(const Payload& a, const Payload& b);

private:
    friend class PayloadList;
    struct Data;
    // One block per payload, its entries in it, shared by the copies; null when empty.
    Data* d = nullptr;
};

// The payloads of a clip, read as a vector, in the space of one pointer. Most
// clips have one, which is held in place; any other number is held in a vector
// of its own.
class PayloadList {
public:
    PayloadList() : m_one() {}
    PayloadList(std::vector<Payload> payloads) : m_one() { assign(std::move(payloads)); }
    PayloadList(std::initializer_list<Payload> payloads) : PayloadList(std::span<const Payload>(payloads)) {}
    explicit PayloadList(std::span<const Payload> payloads);
    PayloadList(const PayloadList& other);
    PayloadList(PayloadList&& other) noexcept;
    PayloadList& operator=(const PayloadList& other);
    PayloadList& operator=(PayloadList&& other) noexcept;
    ~PayloadList();

    operator std::vector<Payload>() const { return {begin(), end()}; }

    const Payload* begin() const { return isMany() ? many()->data() : &m_one; }
    const Payload* end() const { return begin() + size(); }
    const Payload* data() const { return begin(); }
    size_t size() const { return isMany() ? many()->size() : m_one.d ? 1 : 0; }
    bool empty() const { return size() == 0; }
    const Payload& operator[](size_t index) const { return begin()[index]; }
    const Payload& at(size_t index) const;
    const Payload& front() const { return *begin(); }
    const Payload& back() const { return end()[-1]; }

    void push_back(Payload payload);
    template<typename... Arguments>
    void emplace_back(Arguments&&... arguments) { push_back(Payload(std::forward<Arguments>(arguments)...)); }
    void clear() { *this = PayloadList(); }

    friend bool operator==(const PayloadList& a, const PayloadList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void assign(std::vector<Payload> payloads);
    // The vector's pointer is told from a payload's block by its lowest bit, which
    // no block's has (blocks are aligned).
    quintptr bits() const
    {
        quintptr value;
        std::memcpy(&value, static_cast<const void*>(this), sizeof value);
        return value;
    }
    bool isMany() const { return bits() & 1; }
    std::vector<Payload>* many() const { return reinterpret_cast<std::vector<Payload>*>(bits() & ~quintptr(1)); }
    // Holds `payloads` in place of an empty payload.
    void setMany(std::vector<Payload>* payloads);

    union {
        Payload m_one;  // the only payload, when it is not empty
        quintptr m_many;  // every other case
    };
};

}  // namespace tz
