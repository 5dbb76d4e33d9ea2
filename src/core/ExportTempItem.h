#pragma once

#include "platform/Failure.h"

#include <QString>

namespace tz {

// The hidden item ".tezmorin-export-<UUID>[suffix]" that an export builds beside
// its destination, so that the destination only ever changes by one rename.
// Whatever is left at the path (a failed copy, or the item it replaced) is
// removed when this object goes away. While it lives, a record of the item in
// the data folder, locked, lets a later start remove what an export stopped
// midway (the process killed) left behind.
class ExportTempItem {
public:
    // Names a new item in the folder of `destination`; nothing is created yet.
    ExportTempItem(const QString& destination, const QString& suffix);
    ~ExportTempItem();
    ExportTempItem(const ExportTempItem&) = delete;
    ExportTempItem& operator=(const ExportTempItem&) = delete;

    QString path() const { return m_path; }

    // Puts the finished item at the destination, replacing what is there.
    // On failure the destination is as it was.
    tl::expected<void, Failure> moveIntoPlace();

    static QString namePrefix();

    // Removes the items of exports that ended without removing them, and their
    // records; an export still running (its record locked) is left alone. For the
    // one running instance, at its start.
    static void removeAbandoned();

private:
    QString m_destination;
    QString m_path;
    QString m_record;
    int m_recordFd = -1;
};

}  // namespace tz
