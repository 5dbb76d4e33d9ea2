#pragma once

#include "platform/Failure.h"

#include <QString>

namespace tz {

// The hidden item ".tezmorin-export-<UUID>[suffix]" that an export builds beside
// its destination, so that the destination only ever changes by one rename.
// Whatever is left at the path (a failed copy, or the item it replaced) is
// removed when this object goes away.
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

private:
    QString m_destination;
    QString m_path;
};

}  // namespace tz
