/*
 * Builds one 45-byte line of UTF-8 words as a single plain-text payload, with a source picked from
 * five names and a date set by index. Every pick comes from the caller's generator, so a generator
 * seeded the same way yields the same clips.
 */
#pragma once

#include "core/Clip.h"

#include <QByteArray>
#include <QString>

#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace tz {

// A 45-byte line of words, as most copies are; the history benchmarks' common clip.
inline Clip shortClip(std::mt19937& random, int index)
{
    static const char* const words[] = {"see", "the", "notes", "for", "Tuesday", "café", "deploy", "link",
                                        "invoice", "number", "review", "please", "branch", "Größe", "42"};
    static const QString sources[] = {QStringLiteral("Web Browser"), QStringLiteral("Text Editor"),
                                      QStringLiteral("Terminal"), QStringLiteral("Mail"), QStringLiteral("Chat")};
    QByteArray text;
    // Whole words are added until the line reaches 45 bytes, so it usually runs past 45 before the
    // cut below.
    while (text.size() < 45)
        text += QByteArray(words[random() % std::size(words)]) + ' ';
    text.truncate(45);
    if ((text.back() & 0xc0) == 0x80 || (text.back() & 0xc0) == 0xc0)  // never end inside a character
        text.back() = 'x';
    std::vector<Payload> payloads;
    payloads.emplace_back(Payload::Representations{{QStringLiteral("public.utf8-plain-text"), text}});
    Clip clip = Clip::make(std::move(payloads), sources[random() % std::size(sources)]);
    // Clips are 37.25 seconds apart; for example, index 2 gives 800000074.5.
    clip.date = 800000000.0 + index * 37.25;
    return clip;
}

}  // namespace tz
