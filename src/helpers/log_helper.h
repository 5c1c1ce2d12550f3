#pragma once

#include "models/helpers/json.h"
#include <QElapsedTimer>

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
    // The size the log file (and the copy waiting for upload) is kept
    // within: past it the oldest records go, so that half of it is left.
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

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
    // Writes the pending records, then moves the log to the end of `copy`
    // (the file waiting for upload, kept from an upload the server did not
    // keep) and starts a new log; the copy is bounded as the log is. Safe on
    // any thread. False when the copy holds nothing afterwards.
    bool moveTo(const QString &copy);
    // Drops the oldest records of the file at `path` when it is larger than
    // `maxBytes`, keeping the newest half of it from a line's start.
    static void keepNewest(const QString &path, qint64 maxBytes = kMaxFileBytes);

    // The lines of one record, as the file receives them (without the final
    // line feeds): error text, stack frames, time line, message.
    static QStringList formatRecord(
        const QString &timeLine, const QString &message, const QString &error, const QString &stack);
    static QString currentStack();

    ~LogHelper() override;

private:
    LogHelper();
    void scheduleFlush();
    void writePending(const QStringList &lines);
    // flush() with _mutex held.
    void flushLocked();
    void printToConsole(LogLevel level, const QStringList &lines);

    QMutex _mutex;
    QStringList _pending; // lines not yet written
    int _pendingRecords = 0;
    QString _filePath; // empty while the file logger is absent
    QTimer *_timer = nullptr;
    QElapsedTimer _sinceStart;
};

// The body of logd: an info-level record to the console only.
void logDebug(const QString &message);
void logi(const QString &message);
void loge(const QString &message, const QString &error = {}, const QString &stack = {});
void loge(const QString &message, const std::exception &error);

// The text as one JSON string literal, with JSON escapes.
QString toPrettyJson(const QString &text);

// The one place that takes secrets and personal data out of what a log line
// shows, at any depth (objects in lists, lists in lists, and JSON text held
// in a string): every key with a part (split at "_", "-" and case changes)
// "token", "sid", "pin", "password" or "secret", a part "address", "phone",
// "email" or "dob", the keys of a guest's names, fiscal identity (the whole
// "fiscal_data" of a fiscal receipt request) and delivery address, and the
// "name", "comment", "state" and "country" of an object that holds a
// person's data.
bool isRedactedKey(QStringView key);
// A key of a person's data (contact, address, names, fiscal identity): an
// object holding one is a person's record, whose "name", "comment", "state"
// and "country" are redacted too.
bool isPersonalKey(QStringView key);
JsonObject redactForLog(const JsonObject &object);
QVariantMap redactForLog(const QVariantMap &map);
// Text from outside (an answer's body) as a log line or an error's details
// may show it: JSON text is redacted as JSON; in any other text, or in JSON
// that does not parse (cut short, broken), the value after every redacted key
// ("key": value, key=value, key: value) is replaced by "***".
QString redactOutsideText(const QString &text);
// The JSON text of an object or a row as a log line shows it, redacted.
QString logJson(const JsonObject &object);
QString logJson(const QJsonObject &object);
QString logJson(const QVariantMap &row);

} // namespace quelby

// A debug line: console only, in development builds. In a release build the
// message is not even built (its text often serialises whole records), only
// checked by the compiler.
#ifdef QUELBY_DEV_BUILD
#define logd(...) ::quelby::logDebug(__VA_ARGS__)
#else
#define logd(...) static_cast<void>(sizeof((__VA_ARGS__)))
#endif
