/*
 * Gives each test a transient store on a pasteboard named with a fresh UUID, so no two tests share
 * one, and releases that pasteboard once the store is gone. settle lets background work and queued
 * events reach the widgets.
 */
#include "InterfaceFixture.h"
#include "TestImages.h"

#include "platform/Defaults.h"
#include "platform/Pasteboard.h"

#include <QCoreApplication>
#include <QUuid>

namespace tz {

InterfaceFixture::InterfaceFixture()
    : m_pasteboardName(QStringLiteral("Tezmorin.InterfaceTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_store(std::make_unique<Store>(Store::Mode::Transient, Pasteboard::withName(m_pasteboardName), Defaults::standard(), std::nullopt))
{
}

InterfaceFixture::~InterfaceFixture()
{
    m_store.reset();
    Pasteboard::releaseGlobally(m_pasteboardName);
}

QByteArray InterfaceFixture::png(const QImage& image) { return TestImages::encoded(image, "png"); }

void InterfaceFixture::settle()
{
    // Several rounds, because an event delivered in one round can queue more background work or
    // more events for the next.
    for (int round = 0; round < 3; ++round) {
        m_store->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace tz
