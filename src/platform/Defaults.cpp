#include "Defaults.h"

#include "Paths.h"
#include "PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tz {
namespace {

// Why the item at `name`, taken without following a link, may not hold settings,
// as a clause; empty when it may, or when there is none yet. Only a regular file
// of the user's own is opened, to see that it can be read: a FIFO would block the
// reader and opening a device may act on it.
QString fileProblem(const QByteArray& name)
{
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT ? QString()
                               : QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("is not a regular file");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    if (info.st_size > Defaults::maxFileBytes)
        return QStringLiteral("is larger than 1 MB");
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return {};
}

// Where the settings at `path` are read and written: the path itself, or the file
// that a link there ends at, as dotfiles managers make them. Writing that file
// keeps the link a link.
struct SettingsFile {
    QString path;
    // Why it may not serve, as a sentence's end; empty when it may.
    QString problem;
};

SettingsFile settingsFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        const QString problem = fileProblem(name);
        return {path, problem.isEmpty() ? problem : QStringLiteral("it ") + problem};
    }
    // A link that leads nowhere is not followed to make a file wherever it points.
    char* const real = ::realpath(name.constData(), nullptr);
    if (!real)
        return {path, errno == ENOENT ? QStringLiteral("it is a link that leads to no file")
                                      : QStringLiteral("it is a link that cannot be followed: ")
                                            + QString::fromLocal8Bit(std::strerror(errno))};
    const QByteArray target(real);
    std::free(real);
    const QString targetPath = QFile::decodeName(target);
    if (const QString problem = fileProblem(target); !problem.isEmpty())
        return {targetPath, QStringLiteral("it is a link to “%1”, which %2").arg(targetPath, problem)};
    return {targetPath, {}};
}

QString refusalText(const QString& path, const QString& reason)
{
    return QStringLiteral("Tezmorin does not use the settings file “%1”: %2. Settings changed now last until Tezmorin quits.")
        .arg(path, reason);
}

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

Defaults::Defaults(const QString& filePath) : m_path(filePath)
{
    const SettingsFile file = settingsFile(filePath);
    if (!file.problem.isEmpty()) {
        m_refusal = refusalText(filePath, file.problem);
        return;
    }
    m_file = file.path;
    m_settings = std::make_unique<QSettings>(m_file, QSettings::IniFormat);
}

Defaults::~Defaults() = default;

QString Defaults::filePath() const { return m_path; }

void Defaults::refuse(const QString& reason)
{
    if (!m_settings)
        return;
    for (const QString& key : m_settings->allKeys())
        m_memory.insert(key, m_settings->value(key));
    m_settings.reset();
    m_refusal = refusalText(m_path, reason);
}

bool Defaults::prepareFile()
{
    if (!m_settings)
        return false;
    // Settings are written by replacing the file with one that keeps the old
    // file's mode, so a file made owner-only here stays so.
    if (!PrivateFolder::prepare(QFileInfo(m_path).path()).isEmpty())
        return true;  // QSettings then fails to write and keeps the values in memory
    // Something put at the path since it was read, or a link turned to another
    // file, is neither opened nor replaced.
    const SettingsFile file = settingsFile(m_path);
    if (!file.problem.isEmpty() || file.path != m_file) {
        refuse(file.problem.isEmpty() ? QStringLiteral("it now leads to another file") : file.problem);
        return false;
    }
    const QByteArray name = QFile::encodeName(m_file);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

QVariant Defaults::value(const QString& key) const { return m_settings ? m_settings->value(key) : m_memory.value(key); }

void Defaults::setValue(const QString& key, const QVariant& value)
{
    if (!prepareFile()) {
        m_memory.insert(key, value);
        return;
    }
    m_settings->setValue(key, value);
    m_settings->sync();
}

std::optional<qint64> Defaults::integer(const QString& key) const
{
    const QVariant value = this->value(key);
    // INI keeps no types: an integer reads back as its decimal text.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        QString text = value.toString();
        // A whole number written with a zero fraction, as some editors save it.
        static const QRegularExpression zeroFraction(QStringLiteral("\\.0+\\z"));
        if (const QRegularExpressionMatch match = zeroFraction.match(text); match.hasMatch() && match.capturedStart() > 0)
            text.truncate(match.capturedStart());
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (ok && !text.contains(QLatin1Char('+')) && !text.contains(QLatin1Char(' ')))
            return number;
    }
    return std::nullopt;
}

std::optional<QByteArray> Defaults::data(const QString& key) const
{
    const QVariant value = this->value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<bool> Defaults::boolean(const QString& key) const
{
    const QVariant value = this->value(key);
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
    const QVariant value = this->value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool Defaults::contains(const QString& key) const { return m_settings ? m_settings->contains(key) : m_memory.contains(key); }

void Defaults::setInteger(const QString& key, qint64 value) { setValue(key, value); }

void Defaults::setData(const QString& key, const QByteArray& value) { setValue(key, value); }

void Defaults::setBoolean(const QString& key, bool value) { setValue(key, value); }

void Defaults::setString(const QString& key, const QString& value) { setValue(key, value); }

void Defaults::remove(const QString& key)
{
    if (!prepareFile()) {
        m_memory.remove(key);
        return;
    }
    m_settings->remove(key);
    m_settings->sync();
}

}  // namespace tz
