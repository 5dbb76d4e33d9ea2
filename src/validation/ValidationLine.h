#pragma once

#include <QString>

namespace tz {

// The output of the validation modes: "PASS: …" per passed check on standard
// output; the first failure ends the process with "FAIL: …" on standard error.
class ValidationLine {
public:
    // Prints "PASS: text" and counts it.
    static void pass(const QString& text);
    // Prints "FAIL: text" and aborts the process.
    [[noreturn]] static void fail(const QString& text);
    // A fatal error with a text of its own (no "FAIL: " prefix).
    [[noreturn]] static void fatal(const QString& text);
    // `condition` ? pass(text) : fail(text).
    static void check(bool condition, const QString& text);
    // An information line ("CAPABILITY: …", "MEASURE: …", "GEOMETRY: …").
    static void info(const QString& line);
    // Prints a line as it is.
    static void plain(const QString& line);

    // PASS lines printed since the last reset.
    static int count();
    static void resetCount();
};

}  // namespace tz
