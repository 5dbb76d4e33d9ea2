#pragma once

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The shared entry of the benchmark programs: Qt on its offscreen platform unless
// told otherwise, and home, data, config and cache folders in a scratch folder,
// so that nothing reaches the user's own history or settings. `setup` gets the
// scratch folder once the application exists and registers or prepares cases.
template<typename Application, typename Setup>
int runBenchmarks(int argc, char** argv, Setup&& setup)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, QFile::encodeName(scratch.path() + QLatin1Char('/') + QLatin1String(variable)));
    Application application(argc, argv);
    setup(scratch.path());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A memory figure of this process from /proc/self/status ("VmRSS:", "VmHWM:"…), in bytes; 0 when unknown.
inline qint64 processStatusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}
