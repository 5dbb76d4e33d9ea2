/*
 * Gives GoogleTest readable printers for the Qt strings, byte arrays, ids and sizes that the tests
 * compare, so a failed expectation shows their contents.
 */
#pragma once

// Readable GoogleTest failure messages for the Qt values the tests compare.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QUuid>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    // Byte arrays over 200 bytes print only their size, so a large encoded history does not flood
    // the failure output.
    if (bytes.size() > 200)
        *out << bytes.size() << " bytes";
    else
        *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QUuid& id, std::ostream* out) { *out << id.toString().toStdString(); }

inline void PrintTo(QSize size, std::ostream* out) { *out << size.width() << " × " << size.height(); }
