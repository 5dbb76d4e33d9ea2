#include "Failure.h"

namespace tz {

// Warnings and above only: the failure reports are logged at info level.
Q_LOGGING_CATEGORY(lcCore, "tezmorin.core", QtWarningMsg)

void logFailure(const QLoggingCategory& category, const QString& action, const Failure& failure)
{
    static const char* const kinds[] = {"unsupported", "encoding", "source", "system", "refused"};
    qCInfo(category).noquote() << action << "failed:" << kinds[int(failure.kind)] << failure.detail;
}

}  // namespace tz
