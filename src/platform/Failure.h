#pragma once

#include <QLoggingCategory>
#include <QString>

#include <tl/expected.hpp>

namespace tz {

// Why an operation at a module edge failed: a kind the caller acts on and the
// system's own report. Fallible writes return `tl::expected<T, Failure>`.
struct Failure {
    enum class Kind {
        unsupported,  // nothing can be done with this input
        encoding,     // the content could not be encoded as asked
        source,       // what was to be read or copied is gone or unreadable
        system,       // the file system refused; `detail` holds its report
        refused,      // the target declined, or writing would lose data
    };
    Kind kind;
    QString detail;

    static Failure unsupported() { return {Kind::unsupported, {}}; }
    static Failure encoding() { return {Kind::encoding, {}}; }
    static Failure source() { return {Kind::source, {}}; }
    static Failure system(const QString& report) { return {Kind::system, report}; }
    static Failure refused(const QString& report = {}) { return {Kind::refused, report}; }

    friend bool operator==(const Failure&, const Failure&) = default;
};

inline tl::unexpected<Failure> failed(Failure failure) { return tl::unexpected<Failure>(std::move(failure)); }

// Failure reports of the core. Silent unless turned on, for example with
// QT_LOGGING_RULES="tezmorin.*.info=true": the program writes no log in normal use.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

// Sends `failure` with what was being done to `category`, at info level.
void logFailure(const QLoggingCategory& category, const QString& action, const Failure& failure);

}  // namespace tz
