#pragma once

#include "Payload.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace tz {

// Seconds since 2001-01-01 00:00:00 UTC, the time base of the history file.
using ReferenceTime = double;
ReferenceTime referenceNow();

// One entry of the history.
struct Clip {
    QUuid id = QUuid::createUuid();
    ReferenceTime date = referenceNow();
    QString source;
    std::vector<Payload> payloads;
    QString title;
    QString kind;
    QString searchableText;
    QString metadata;

    // Builds a captured clip: payloads with their parts, kind, title, search text
    // and metadata line. Safe on any thread.
    static Clip make(std::vector<Payload> payloads, const QString& source);
    // The text a search looks in: each payload's text, one per line.
    static QString searchableTextOf(const std::vector<Payload>& payloads);

    // True when every payload can be combined into a stack; false without payloads.
    bool isComposable() const;
    // The parts of compositions in place of the compositions themselves.
    std::vector<Payload> displayPayloads() const;
    // Second line of a history row: metadata (or kind) · source.
    QString rowMetadata() const;

    friend bool operator==(const Clip& a, const Clip& b);
};

}  // namespace tz
