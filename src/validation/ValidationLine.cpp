/*
 * Prints validation results as UTF-8 lines, counts passes in one file-level counter, and aborts
 * the process on the first failure.
 */
#include "ValidationLine.h"

#include <cstdio>
#include <cstdlib>

namespace tz {
namespace {
int passed = 0;

void printLine(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}
}  // namespace

void ValidationLine::pass(const QString& text)
{
    printLine(stdout, QStringLiteral("PASS: ") + text);
    ++passed;
}

void ValidationLine::fail(const QString& text) { fatal(QStringLiteral("FAIL: ") + text); }

void ValidationLine::fatal(const QString& text)
{
    // Flushing standard output first keeps the PASS lines already printed ahead of the error when
    // both streams share one destination.
    std::fflush(stdout);
    printLine(stderr, text);
    std::fflush(stderr);
    std::abort();
}

void ValidationLine::check(bool condition, const QString& text)
{
    // fail never returns, so pass runs only when the condition holds.
    if (!condition)
        fail(text);
    pass(text);
}

void ValidationLine::info(const QString& line) { printLine(stdout, line); }

void ValidationLine::plain(const QString& line) { printLine(stdout, line); }

int ValidationLine::count() { return passed; }

void ValidationLine::resetCount() { passed = 0; }

}  // namespace tz
