#pragma once

#include "core/Clip.h"
#include "core/Store.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tz {

// A transient store on a pasteboard of its own, with clips made the way capture makes them.
class InterfaceFixture : public ::testing::Test {
protected:
    InterfaceFixture();
    ~InterfaceFixture() override;

    static QByteArray png(const QImage& image);
    // Lets queued calls (model snapshots, thumbnails) arrive.
    void settle();

    QString m_pasteboardName;
    std::unique_ptr<Store> m_store;
};

}  // namespace tz
