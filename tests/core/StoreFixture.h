#pragma once

#include "core/Clip.h"
#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace tz {

// Each test gets its own history folder, settings suite and named pasteboard.
class StoreFixture : public ::testing::Test {
protected:
    StoreFixture();
    ~StoreFixture() override;

    std::unique_ptr<Store> persistentStore(Store::LaunchRead read = Store::LaunchRead::Whole) const;
    std::unique_ptr<Store> transientStore() const;

    // Writes the history file as a previous run would have left it.
    void writeHistory(const QByteArray& bytes) const;
    void writeHistory(const std::vector<Clip>& clips) const;
    // The store's clips in a vector, to compare with one.
    static std::vector<Clip> listed(const Store& store);
    // The history file decoded; none when it is missing or does not decode.
    std::optional<std::vector<Clip>> savedHistory() const;

    // What tells a rewrite (a new file moved in) from a file left alone.
    struct FileState {
        ino_t inode = 0;
        QByteArray bytes;
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    static std::optional<FileState> fileState(const QString& path);

    QTemporaryDir folder;
    QString historyFolder;
    QString historyPath;
    QString suiteName;
    std::shared_ptr<Defaults> defaults;
    std::shared_ptr<Pasteboard> pasteboard;
};

}  // namespace tz
