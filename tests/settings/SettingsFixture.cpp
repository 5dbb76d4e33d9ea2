/*
 * Builds and takes down the settings fixture: one random name names both the settings suite and
 * the pasteboard, and a store, a shortcut manager on in-process hot keys and a login setting on an
 * in-memory item are built over them. The store and manager are destroyed before the pasteboard
 * and the suite are released.
 */
#include "SettingsFixture.h"

#include "platform/Defaults.h"
#include "platform/Pasteboard.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QUuid>
#include <QWidget>

namespace tz {

SettingsFixture::SettingsFixture()
    : m_name(QStringLiteral("Tezmorin.SettingsTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_defaults(Defaults::suite(m_name))
    , m_store(std::make_unique<Store>(Store::Mode::Transient, Pasteboard::withName(m_name), m_defaults))
    , m_shortcut(std::make_unique<ShortcutManager>(m_defaults, true, m_hotKeys))
    , m_login(std::make_unique<LoginSetting>(m_loginItem))
{
}

SettingsFixture::~SettingsFixture()
{
    m_store.reset();
    m_shortcut.reset();
    Pasteboard::releaseGlobally(m_name);
    Defaults::removeSuite(m_name);
}

void SettingsFixture::makePersistentStore()
{
    m_store.reset();
    // The history file goes into the temporary folder under the fixture's name, so every run gets
    // a file of its own.
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/') + m_name + QStringLiteral(".json");
    m_store = std::make_unique<Store>(Store::Mode::Persistent, Pasteboard::withName(m_name), m_defaults, path);
    settle();
}

void SettingsFixture::settle()
{
    // Three rounds, since background work can post events, and handling those events can queue
    // more work.
    for (int round = 0; round < 3; ++round) {
        m_store->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QImage SettingsFixture::render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

}  // namespace tz
