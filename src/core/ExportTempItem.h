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
    // records; an export still running (its record locked) is left alone, and so is
    // anything in the records folder that is not a record of ours. A records folder
    // that is a link, or not the user's alone, is not cleaned, and exports then run
    // without a record. For the one running instance, at its start.
    static void removeAbandoned();

private:
    // Removes the record and lets go of its folder.
    void dropRecord();

    QString m_destination;
    QString m_path;
    QByteArray m_recordName;
    int m_folderFd = -1;
    int m_recordFd = -1;
};

}  // namespace tz
