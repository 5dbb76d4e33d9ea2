#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tz {

// Our stand-in for the other platform's file wrappers: a directory of named
// entries or a regular file, as the flat RTFD format stores them.
struct FileWrapper {
    enum class Kind : quint8 { Directory, RegularFile };

    Kind kind = Kind::Directory;
    QString name;                       // its name in the parent directory's table
    QByteArray contents;                // a regular file's bytes
    std::vector<FileWrapper> children;  // a directory's entries, in stored order
    QString preferredName;              // empty when none was stored

    bool isDirectory() const { return kind == Kind::Directory; }

    // The first entry with this exact name; none when there is no such entry.
    const FileWrapper* child(const QString& entryName) const
    {
        for (const FileWrapper& entry : children)
            if (entry.name == entryName)
                return &entry;
        return nullptr;
    }
};

}  // namespace tz
