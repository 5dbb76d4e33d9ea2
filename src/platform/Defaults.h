#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace tz {

// A user-defaults domain: typed values under string keys, kept in an INI file.
// The standard domain is <config>/Tezmorin/Tezmorin.conf; a suite named N is
// <config>/Tezmorin/suites/N.conf. Main thread.
class Defaults {
public:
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

    // The integer under `key`; none when absent or not an integer.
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
    // Before each write: the folder and the file owner-only.
    void prepareFile();

    std::unique_ptr<QSettings> m_settings;
};

}  // namespace tz
