#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tz::RtfVocabulary {

// The control words and names the RTF reader knows beyond formatting.

// True for destinations whose text is never shown (\info, \stylesheet, headers…).
bool isSkippedDestination(QByteArrayView word);

// The character a word stands for (\par "\n", \line U+2028, \tab, \emdash…);
// none for other words.
std::optional<char16_t> specialCharacter(QByteArrayView word);

// The target of a HYPERLINK field instruction; empty for other fields.
QString hyperlinkTarget(const QString& instruction);

// A font table name as a family: trimmed, and empty for the other platform's
// private names of its system font (".AppleSystemUIFont", ".SFNS…").
QString normalisedFamily(const QString& name);

// Lone surrogates cannot be stored; they become U+FFFD.
void repairSurrogates(QString& text);

}  // namespace tz::RtfVocabulary
