#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace tz {

// The private pasteboard type that carries the parts of a composition.
inline const QString CompositionType = QStringLiteral("com.nalto.tezmorin.composition.v1");

// One pasteboard item of a clip: every type identifier it offered, with its bytes.
// Immutable; copies share the data.
class Payload {
public:
    using Representations = QMap<QString, QByteArray>;

    Payload();
    // Decodes the parts of a composition from the CompositionType entry, if any.
    explicit Payload(Representations representations);

    const Representations& representations() const;
    // The parts of a composition; none unless the CompositionType entry decodes.
    const std::optional<std::vector<Payload>>& decodedParts() const;
    bool isComposition() const { return decodedParts().has_value(); }

    std::optional<QByteArray> data(const QString& type) const;

    // Derived members; recomputed on every read.
    std::optional<QString> text() const;
    std::optional<QByteArray> imageData() const;
    std::optional<QUrl> fileURL() const;
    bool composable() const;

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
