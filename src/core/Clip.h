#pragma once

#include "Payload.h"
#include "SharedStrings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUuid>

#include <span>
#include <utility>
#include <vector>

namespace tz {

// Seconds since 2001-01-01 00:00:00 UTC, the time base of the history file.
using ReferenceTime = double;
ReferenceTime referenceNow();

// One entry of the history. A large history holds a million of them, so the texts
// are kept compact behind accessors: the search text as UTF-8, sharing the bytes
// of the plain-text payload when it equals them; a title that is the start of
// that text as a length only; source, kind and metadata as shared texts.
struct Clip {
public:
    QUuid id = QUuid::createUuid();
    ReferenceTime date = referenceNow();
    PayloadList payloads;

    Clip() = default;
    // Without a fresh id and a clock reading, for readers that set both.
    Clip(const QUuid& clipId, ReferenceTime clipDate) : id(clipId), date(clipDate) {}

    const QString& source() const { return m_labels.source(); }
    void setSource(const QString& source) { m_labels = ClipLabels(source, kind(), metadata()); }
    QString title() const;
    void setTitle(const QString& title);
    const QString& kind() const { return m_labels.kind(); }
    void setKind(const QString& kind) { m_labels = ClipLabels(source(), kind, metadata()); }
    QString searchableText() const;
    // Set the payloads first: a text equal to the plain-text payload shares its bytes.
    void setSearchableText(const QString& text);
    const QString& metadata() const { return m_labels.metadata(); }
    void setMetadata(const QString& metadata) { m_labels = ClipLabels(source(), kind(), metadata); }
    // Source, kind and metadata at once.
    void setLabels(ClipLabels labels) { m_labels = std::move(labels); }

    // The title and the search text as valid UTF-8, as a history file holds them.
    void setTitleAndTextUtf8(QByteArrayView title, QByteArrayView text);

    // The search text in UTF-8, or, when `isTextUtf16()`, its UTF-16 units (a text
    // with an unpaired surrogate, which UTF-8 cannot hold).
    const QByteArray& textBytes() const { return m_text; }
    bool isTextUtf16() const { return m_flags & TextUtf16; }
    // True when the title is the start of the search text, line breaks made spaces.
    bool isTitleFromText() const { return m_flags & TitleFromText; }
    // The start of textBytes() that the title is made of, when isTitleFromText().
    QByteArrayView titleTextBytes() const { return QByteArrayView(m_text).first(m_titleLength); }

    // Builds a captured clip: payloads with their parts, kind, title, search text
    // and metadata line. Safe on any thread.
    static Clip make(std::vector<Payload> payloads, const QString& source);
    // The text a search looks in: each payload's text, one per line.
    static QString searchableTextOf(std::span<const Payload> payloads);

    // True when every payload can be combined into a stack; false without payloads.
    bool isComposable() const;
    // The parts of compositions in place of the compositions themselves.
    std::vector<Payload> displayPayloads() const;
    // Second line of a history row: metadata (or kind) · source.
    QString rowMetadata() const;

    friend bool operator==(const Clip& a, const Clip& b);

private:
    enum Flag : quint8 { TextUtf16 = 1, TitleFromText = 2 };

    void setTextBytes(QByteArray bytes, bool utf16);
    // Keeps `title` as a length of the search text when it is the start of it.
    bool deriveTitle(QByteArrayView utf8);

    QByteArray m_text;
    ClipLabels m_labels;
    SharedText m_title;  // empty when the title comes from the text
    quint32 m_titleLength = 0;
    quint8 m_flags = 0;
};

}  // namespace tz
