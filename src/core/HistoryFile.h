#pragma once

#include "Clip.h"

#include <QString>

#include <optional>
#include <vector>

namespace tz {

// The saved history: one JSON array of clip records, owner-only.
// Every function runs on the persistence queue, never on the GUI thread.
namespace HistoryFile {

enum class LoadStatus { Loaded, Missing, Unreadable };

struct LoadResult {
    LoadStatus status = LoadStatus::Missing;
    std::vector<Clip> clips;
    // Where an unreadable file was moved; empty when nothing was moved.
    QString movedAsidePath;
};

// Reads and decodes `path`. A file that exists but cannot be read or decoded is
// moved aside as "<path>.unreadable-<UTC time>" so that no later save overwrites it.
LoadResult load(const QString& path);

// Creates the missing folders owner-only (0700), writes `json` atomically and
// leaves the file owner read/write only (0600). Returns an error text, empty on success.
QString save(const QString& path, const QByteArray& json);

}  // namespace HistoryFile
}  // namespace tz
