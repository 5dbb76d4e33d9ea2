#pragma once

#include "RichText.h"

#include <QStringList>

namespace tz::RtfdFileNames {

// The name of an RTFD's text file.
inline const QString textFile = QStringLiteral("TXT.rtf");

// A name that stays inside a package folder: one path component without
// "/", control characters or blanks at either end; never "", ".", "..",
// a hidden name, "TXT.rtf" or a "__@" name (those become "image." + the
// extension of the detected type); at most 200 bytes of UTF-8.
QString safeName(const QString& given, const std::optional<QByteArray>& bytes);

// One safe name per attachment of `text`, in text order, unique ignoring case
// ("image.png", "image 1.png", …).
QStringList forAttachments(const RichText& text);

// True when `name` is a single entry name that a reader may look up in a
// package folder: not empty, no "/", not "." or "..".
bool isSingleComponent(const QString& name);

}  // namespace tz::RtfdFileNames
