#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QSettings;

namespace tz {

// A user-defaults domain: typed values under string keys, kept in an INI file.
// The standard domain is <config>/Tezmorin/Tezmorin.conf; a suite named N is
// <config>/Tezmorin/suites/N.conf. Main thread.
// Only a regular file of the user's own of at most maxFileBytes is read or
// written, at the path or at the end of a link there (the file it ends at is
// replaced, so the link stays a link). Anything else (a FIFO, folder, device,
// another user's file, a larger file, a link to one of these or to nothing) and a
// file that cannot be opened are never opened again nor replaced: the domain then
// starts empty and keeps its values in memory until the process ends, and
// refusal() says so.
class Defaults {
public:
    static constexpr qint64 maxFileBytes = 1 << 20;

    // The application's own domain.
    static std::shared_ptr<Defaults> standard();
    // The suite with this name; none when the name cannot name a file
    // (empty, or other characters than letters, digits, '.', '-' and '_').
    static std::shared_ptr<Defaults> suite(const QString& name);
    // Deletes the suite's file (the persistent domain); nothing when there is none.
    static void removeSuite(const QString& name);

    explicit Defaults(const QString& filePath);
    ~Defaults();

    QString filePath() const;
    // Why the file is not used, as a sentence for the user; empty while it is.
    QString refusal() const { return m_refusal; }

    // The integer under `key`; none when absent or not an integer. A whole
    // number with a zero fraction ("5000.0") counts as that integer.
    std::optional<qint64> integer(const QString& key) const;
    // The bytes under `key`; none when absent or not data.
    std::optional<QByteArray> data(const QString& key) const;
    // The flag under `key`; none when absent or not a boolean.
    std::optional<bool> boolean(const QString& key) const;
    // The text under `key`; none when absent or not text.
    std::optional<QString> string(const QString& key) const;
    bool contains(const QString& key) const;

    void setInteger(const QString& key, qint64 value);
    void setData(const QString& key, const QByteArray& value);
    void setBoolean(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void remove(const QString& key);

private:
    // Before each write: the folder and the file owner-only. False when the file
    // may not be written (then the values stay in memory).
    bool prepareFile();
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // From now on the values live in memory only; `reason` tells why.
    void refuse(const QString& reason);

    QString m_path;
    // The file the values are read from and written to: m_path, or where a link there ends.
    QString m_file;
    // None once the file is refused; m_memory holds the values then.
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_memory;
    QString m_refusal;
};

}  // namespace tz
