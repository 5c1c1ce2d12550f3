#pragma once

// The built program started on its own, as the start-up test and the start-up
// benchmark run it: without a display, in a home of its own, closing once its
// first screen is painted.

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace quelby::test {

inline QProcessEnvironment programEnvironment(const QTemporaryDir &home)
{
    using namespace Qt::StringLiterals;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, home.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QUELBY_CLOSE_AFTER_FIRST_SCREEN"_s, u"1"_s);
    // Its server stays on this machine, though a start calls none.
    environment.insert(u"QUELBY_SERVER_URL"_s, u"http://127.0.0.1:9"_s);
    environment.insert(u"QUELBY_DIRECT_SERVER_URL"_s, u"http://127.0.0.1:9"_s);
    return environment;
}

// The moment (monotonic clock, nanoseconds) the program wrote that its first
// screen was painted; none when it did not write it.
inline std::optional<qint64> firstScreenPaintedAt(const QByteArray &output)
{
    using namespace Qt::StringLiterals;
    static const QRegularExpression painted(
        u"^first screen painted at (\\d+)$"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = painted.match(QString::fromUtf8(output));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

} // namespace quelby::test
