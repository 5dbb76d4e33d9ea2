#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <memory>
#include <optional>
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

    Payload();
    // Decodes the parts of a composition from the CompositionType entry, if any.
    explicit Payload(const Representations& representations);
    // The same from (type, bytes) pairs; a type listed twice keeps its first bytes.
    explicit Payload(std::initializer_list<Entry> entries);

    // The representations as a map, made on each call: loops over every type use `entries()`.
    Representations representations() const;
    const std::vector<Entry>& entries() const;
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
    struct Data;
    std::shared_ptr<const Data> d;
};

}  // namespace tz
