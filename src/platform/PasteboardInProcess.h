/*
 * Declares the in-memory pasteboard: a fixed name, and items and a count behind a mutable mutex
 * that the const readers lock.
 */
#pragma once

#include "Pasteboard.h"

#include <mutex>

namespace tz {

// A pasteboard that lives in this process only.
class PasteboardInProcess final : public Pasteboard {
public:
    explicit PasteboardInProcess(QString name);

    QString name() const override;
    qint64 changeCount() const override;
    std::optional<std::vector<PasteboardItem>> items() const override;
    tl::expected<void, Failure> write(const std::vector<PasteboardItem>& items) override;

private:
    const QString m_name;
    mutable std::mutex m_mutex;
    std::vector<PasteboardItem> m_items;
    // Starts at 0; each write raises it by one.
    qint64 m_changeCount = 0;
};

}  // namespace tz
