#include "Defaults.h"

#include "Paths.h"
#include "PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tz {
namespace {

QString suitePath(const QString& name)
{
    return Paths::settingsFolder() + QStringLiteral("/suites/") + name + QStringLiteral(".conf");
}

bool isUsableSuiteName(const QString& name)
{
    // \A and \z: "$" would also match before a final line break.
    static const QRegularExpression allowed(QStringLiteral("\\A[A-Za-z0-9_-][A-Za-z0-9._-]*\\z"));
    return allowed.match(name).hasMatch();
}

}  // namespace

std::shared_ptr<Defaults> Defaults::standard()
{
    return std::make_shared<Defaults>(Paths::settingsFolder() + QStringLiteral("/Tezmorin.conf"));
}

std::shared_ptr<Defaults> Defaults::suite(const QString& name)
{
    if (!isUsableSuiteName(name))
        return nullptr;
    return std::make_shared<Defaults>(suitePath(name));
}

void Defaults::removeSuite(const QString& name)
{
    if (isUsableSuiteName(name))
        QFile::remove(suitePath(name));
}

Defaults::Defaults(const QString& filePath) : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

Defaults::~Defaults() = default;

QString Defaults::filePath() const { return m_settings->fileName(); }

void Defaults::prepareFile()
{
    // Settings are written by replacing the file with one that keeps the old
    // file's mode, so a file made owner-only here stays so.
    const QString path = filePath();
    if (!PrivateFolder::prepare(QFileInfo(path).path()).isEmpty())
        return;  // QSettings then fails to write and keeps the values in memory
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    ::close(fd);
}

std::optional<qint64> Defaults::integer(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    // INI keeps no types: an integer reads back as its decimal text.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok && !value.toString().contains(QLatin1Char('+')) && !value.toString().contains(QLatin1Char(' ')))
            return number;
    }
    return std::nullopt;
}

std::optional<QByteArray> Defaults::data(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<bool> Defaults::boolean(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        if (value.toString() == QLatin1String("true"))
            return true;
        if (value.toString() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<QString> Defaults::string(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool Defaults::contains(const QString& key) const { return m_settings->contains(key); }

void Defaults::setInteger(const QString& key, qint64 value)
{
    prepareFile();
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Defaults::setData(const QString& key, const QByteArray& value)
{
    prepareFile();
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Defaults::setBoolean(const QString& key, bool value)
{
    prepareFile();
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Defaults::setString(const QString& key, const QString& value)
{
    prepareFile();
    m_settings->setValue(key, value);
    m_settings->sync();
}

void Defaults::remove(const QString& key)
{
    prepareFile();
    m_settings->remove(key);
    m_settings->sync();
}

}  // namespace tz
