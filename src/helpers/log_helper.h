#pragma once

#include <QElapsedTimer>
#include "models/helpers/json.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>

class QTimer;

namespace quelby {

enum class LogLevel { debug, info, warning, error };

// The process-wide logger: a console logger that prints only in development
// builds, and a file logger that appends to "quelby_logs.txt" in the log
// directory. File records are buffered and written every 2 seconds, at once for
// an error or when more than 2000 wait, and when the process quits.
class LogHelper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFlushIntervalMs = 2000;
    static constexpr int kMaxPending = 2000;
    static constexpr int kMaxStackFrames = 8;

    static LogHelper &instance();

    // Set by the application entry to the documents directory before the
    // first record is logged.
    static void setLogDirectory(const QString &directory);
    static QString logDirectory();
    static QString getFilePath();

    void writeLog(LogLevel level, const QString &message, const QString &error = {},
                  const QString &stack = {}, bool save = false);

    // Writes out the buffer, deletes the file and starts a new, empty one.
    void cleanFile();
    // Writes every pending record now.
    void flush();

    // The lines of one record, as the file receives them (without the final
    // line feeds): error text, stack frames, time line, message.
    static QStringList formatRecord(const QString &timeLine, const QString &message,
                                    const QString &error, const QString &stack);
    static QString currentStack();

    ~LogHelper() override;

private:
    LogHelper();
    void scheduleFlush();
    void writePending(const QStringList &lines);
    void printToConsole(LogLevel level, const QStringList &lines);

    QMutex _mutex;
    QStringList _pending; // lines not yet written
    int _pendingRecords = 0;
    QString _filePath;    // empty while the file logger is absent
    QTimer *_timer = nullptr;
    QElapsedTimer _sinceStart;
};

void logd(const QString &message);
void logi(const QString &message);
void loge(const QString &message, const QString &error = {}, const QString &stack = {});
void loge(const QString &message, const std::exception &error);

// The text as one JSON string literal, with JSON escapes.
QString toPrettyJson(const QString &text);

// The one place that takes secrets and personal data out of what a log line
// shows: "token", "sid", "pin", "password", and a customer's "address" and
// "tax_id", at any depth.
JsonObject redactForLog(const JsonObject &object);
QVariantMap redactForLog(const QVariantMap &map);
// The JSON text of an object or a row as a log line shows it, redacted.
QString logJson(const JsonObject &object);
QString logJson(const QJsonObject &object);
QString logJson(const QVariantMap &row);

} // namespace quelby
