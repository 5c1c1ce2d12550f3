#include "helpers/log_helper.h"

#include "helpers/private_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <execinfo.h>
#include <stdexcept>

namespace quelby {

namespace {

QString &logDirectoryRef()
{
    static QString directory;
    return directory;
}

QMutex &directoryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Parts of a key that mark an object as a guest's record: a phone, an
// address or a birth date. An e-mail alone does not: the staff's own session
// carries one, and its name is what the log shows of it.
const QStringList &personalParts()
{
    static const QStringList parts {
        QStringLiteral("address"), QStringLiteral("phone"), QStringLiteral("dob")};
    return parts;
}

// Parts of a key that mark its value as a secret or as a customer's personal
// data, wherever they stand in the key ("access_token", "newPin", "phone2").
const QStringList &redactedParts()
{
    static const QStringList parts {QStringLiteral("token"), QStringLiteral("sid"), QStringLiteral("pin"),
        QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("pwd"), QStringLiteral("secret"),
        QStringLiteral("address"), QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("dob")};
    return parts;
}

// Whole keys of guests' personal data whose parts alone say nothing, as
// their parts joined by "_" ("clientName" is "client_name"): the customer
// record, its delivery address, the fiscal identity a fiscal receipt request
// sends (all of "fiscal_data", and its tax number and document number), and
// the customer and address a server order carries.
const QStringList &redactedKeys()
{
    static const QStringList keys {QStringLiteral("tax_id"), QStringLiteral("first_name"),
        QStringLiteral("last_name"), QStringLiteral("fiscal_name"), QStringLiteral("fiscal_doc_number"),
        QStringLiteral("fiscal_zip"), QStringLiteral("fiscal_data"), QStringLiteral("nif"),
        QStringLiteral("doc_number"), QStringLiteral("client_name"), QStringLiteral("customer_name"),
        QStringLiteral("client"), QStringLiteral("customer"), QStringLiteral("client_address"),
        QStringLiteral("gender"), QStringLiteral("zip"), QStringLiteral("city"), QStringLiteral("latitude"),
        QStringLiteral("longitude")};
    return keys;
}

// Keys that say who someone is only beside a person's data: the "name",
// "comment", "state" or "country" of a reservation, an address or a fiscal
// identity, but not of a dish or a table.
const QStringList &personContextKeys()
{
    static const QStringList keys {QStringLiteral("name"), QStringLiteral("comment"), QStringLiteral("state"),
        QStringLiteral("country")};
    return keys;
}

// The key's parts, lower case: split at every character that is no letter or
// digit, where a lower-case letter or digit meets an upper-case one, and
// between letters and digits ("address1" is "address", "1").
QStringList keyParts(QStringView key)
{
    QStringList parts;
    QString part;
    QChar previous;
    for (const QChar c : key) {
        if (!c.isLetterOrNumber()) {
            if (!part.isEmpty())
                parts.append(part);
            part.clear();
        } else {
            const bool newWord = (c.isUpper() && (previous.isLower() || previous.isDigit()))
                || (c.isDigit() != previous.isDigit());
            if (newWord && !part.isEmpty()) {
                parts.append(part);
                part.clear();
            }
            part += c.toLower();
        }
        previous = c;
    }
    if (!part.isEmpty())
        parts.append(part);
    return parts;
}

bool isPersonContextKey(QStringView key)
{
    return personContextKeys().contains(keyParts(key).join(u'_'));
}

JsonValue redactValue(const JsonValue &value, int depth);

// JSON text inside a string (a row's nested list, a payload carried as text)
// is redacted as JSON; other text is left as it is.
QString redactText(const QString &text, int depth)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty() || (trimmed.front() != u'{' && trimmed.front() != u'['))
        return text;
    try {
        const JsonValue parsed = json::parse(text.toUtf8());
        return QString::fromUtf8(json::serialize(redactValue(parsed, depth + 1)));
    } catch (const std::exception &) {
        return text;
    }
}

JsonValue redactValue(const JsonValue &value, int depth)
{
    // Deeper than any record goes: shown as a mark, not searched further.
    if (depth > 64)
        return JsonValue(QStringLiteral("..."));
    if (value.isMap()) {
        JsonObject out;
        const JsonObject map = value.toMap();
        bool person = false;
        for (auto it = map.constBegin(); it != map.constEnd() && !person; ++it)
            person = isPersonalKey(it.key().toString());
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const QString key = it.key().toString();
            if (!isRedactedKey(key) && !(person && isPersonContextKey(key)))
                out.insert(key, redactValue(it.value(), depth + 1));
        }
        return out;
    }
    if (value.isArray()) {
        JsonArray items;
        for (const JsonValue &item : value.toArray())
            items.append(redactValue(item, depth + 1));
        return items;
    }
    if (value.isString())
        return JsonValue(redactText(value.toString(), depth));
    return value;
}

QVariant redactVariant(const QVariant &value, int depth)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap map = value.toMap();
        const bool person = std::any_of(
            map.keyBegin(), map.keyEnd(), [](const QString &key) { return isPersonalKey(key); });
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!isRedactedKey(it.key()) && !(person && isPersonContextKey(it.key())))
                out.insert(it.key(), redactVariant(*it, depth + 1));
        }
        return out;
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant &item : value.toList())
            out.append(redactVariant(item, depth + 1));
        return out;
    }
    case QMetaType::QString:
        return redactText(value.toString(), depth);
    default:
        return value;
    }
}

QString fileTimeLine()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Console records only (a development build).
[[maybe_unused]] QString elapsedText(qint64 nsecs)
{
    const qint64 totalMicros = nsecs / 1000;
    const qint64 hours = totalMicros / 3600000000LL;
    const qint64 minutes = (totalMicros / 60000000LL) % 60;
    const qint64 seconds = (totalMicros / 1000000LL) % 60;
    const qint64 micros = totalMicros % 1000000LL;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

} // namespace

LogHelper &LogHelper::instance()
{
    static LogHelper helper;
    return helper;
}

LogHelper::LogHelper()
{
    _sinceStart.start();
    _filePath = getFilePath();
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(kFlushIntervalMs);
    connect(_timer, &QTimer::timeout, this, &LogHelper::flush);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LogHelper::flush);
}

LogHelper::~LogHelper()
{
    // Records still buffered at exit are written, not lost.
    flush();
}

void LogHelper::setLogDirectory(const QString &directory)
{
    {
        QMutexLocker lock(&directoryMutex());
        logDirectoryRef() = directory;
    }
    // Records from now on, those still buffered included, go to the new
    // folder: one kept from the logger's first record would be written
    // (and made again) long after it was given up.
    LogHelper &helper = instance();
    const QString path = getFilePath();
    QMutexLocker lock(&helper._mutex);
    helper._filePath = path;
}

QString LogHelper::logDirectory()
{
    QMutexLocker lock(&directoryMutex());
    return logDirectoryRef();
}

QString LogHelper::getFilePath()
{
    QString dir = logDirectory();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(dir).filePath(QStringLiteral("quelby_logs.txt"));
}

QString LogHelper::currentStack()
{
    void *frames[kMaxStackFrames + 16];
    const int count = backtrace(frames, kMaxStackFrames + 16);
    // Looking a frame's symbol up takes milliseconds in a large library, and
    // errors come again and again from the same places (a failing request
    // every sync round): each address is looked up once.
    static QMutex namesMutex;
    static QHash<quintptr, QString> names;
    QStringList lines;
    QMutexLocker lock(&namesMutex);
    if (names.size() > 4096)
        names.clear();
    for (int i = 0; i < count; ++i) {
        const quintptr address = reinterpret_cast<quintptr>(frames[i]);
        auto known = names.constFind(address);
        if (known == names.cend()) {
            char **symbol = backtrace_symbols(frames + i, 1);
            known = names.insert(address, symbol ? QString::fromLocal8Bit(symbol[0]) : QString());
            free(symbol);
        }
        lines.append(*known);
    }
    return lines.join(u'\n');
}

QStringList LogHelper::formatRecord(
    const QString &timeLine, const QString &message, const QString &error, const QString &stack)
{
    QStringList lines;
    if (!error.isEmpty()) {
        lines.append(error.split(u'\n'));
        int position = 0;
        const QStringList frames = (stack.isEmpty() ? currentStack() : stack).split(u'\n');
        for (QString frame : frames) {
            frame = frame.trimmed();
            if (frame.isEmpty() || frame.contains(QLatin1String("LogHelper"))
                || frame.contains(QLatin1String("log_helper")) || frame.contains(QLatin1String("loge")))
                continue;
            // A frame's own leading number ("#3", "3") is replaced by ours.
            static const QRegularExpression leadingNumber(QStringLiteral("^#?\\d+\\s+"));
            frame.remove(leadingNumber);
            lines.append(QStringLiteral("#%1   %2").arg(position).arg(frame));
            if (++position == kMaxStackFrames)
                break;
        }
    }
    lines.append(timeLine);
    lines.append(message.split(u'\n'));
    return lines;
}

void LogHelper::writeLog(
    LogLevel level, const QString &message, const QString &error, const QString &stack, bool save)
{
    const QString time = fileTimeLine();
    // The stack of an error is read once for the file and the console: its
    // symbols take tens of milliseconds to look up.
    const QString trace = error.isEmpty() || !stack.isEmpty() ? stack : currentStack();
    if (save) {
        const QStringList lines = formatRecord(time, message, error, trace);
        bool now = false;
        bool schedule = false;
        {
            QMutexLocker lock(&_mutex);
            if (!_filePath.isEmpty()) {
                _pending.append(lines);
                ++_pendingRecords;
                now = level == LogLevel::error || _pendingRecords > kMaxPending;
                schedule = !now;
            }
        }
        if (now)
            flush();
        else if (schedule)
            scheduleFlush();
    }
#ifdef QUELBY_DEV_BUILD
    const QString consoleTime = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))
        + QStringLiteral(" (+") + elapsedText(_sinceStart.nsecsElapsed()) + u')';
    printToConsole(level, formatRecord(consoleTime, message, error, trace));
#else
    Q_UNUSED(level)
#endif
}

void LogHelper::printToConsole(LogLevel level, const QStringList &lines)
{
    const char *colour = "\033[0m";
    switch (level) {
    case LogLevel::debug:
        colour = "\033[90m";
        break;
    case LogLevel::info:
        colour = "\033[0m";
        break;
    case LogLevel::warning:
        colour = "\033[33m";
        break;
    case LogLevel::error:
        colour = "\033[31m";
        break;
    }
    const QByteArray text = lines.join(u'\n').toLocal8Bit();
    std::fprintf(stderr, "%s%s\033[0m\n", colour, text.constData());
}

void LogHelper::scheduleFlush()
{
    // The timer lives on the thread that made the logger; other threads ask it.
    if (QThread::currentThread() == thread()) {
        if (!_timer->isActive())
            _timer->start();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_timer->isActive())
                _timer->start();
        },
        Qt::QueuedConnection);
}

void LogHelper::flush()
{
    QMutexLocker lock(&_mutex);
    flushLocked();
}

void LogHelper::flushLocked()
{
    QStringList lines;
    lines.swap(_pending);
    _pendingRecords = 0;
    const QString path = _filePath;
    if (lines.isEmpty() || path.isEmpty())
        return;
    QFile file(path);
    makePrivateFolder(QFileInfo(path).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        std::fprintf(stderr, "LogHelper: cannot write %s\n", qPrintable(path));
        return;
    }
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    const qint64 size = file.size();
    file.close();
    if (size > kMaxFileBytes)
        keepNewest(path);
}

void LogHelper::keepNewest(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    const qint64 size = file.size();
    if (size <= maxBytes || !file.open(QIODevice::ReadOnly))
        return;
    const qint64 keep = maxBytes / 2;
    file.seek(size - keep);
    QByteArray tail = file.read(keep);
    file.close();
    // From the start of the first whole line kept.
    const qsizetype newline = tail.indexOf('\n');
    tail = newline < 0 ? QByteArray() : tail.mid(newline + 1);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "LogHelper: cannot shorten %s\n", qPrintable(path));
        return;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(
        QStringLiteral("LogHelper: %1 bytes of older records dropped\n").arg(size - tail.size()).toUtf8());
    out.write(tail);
    if (!out.commit())
        std::fprintf(stderr, "LogHelper: cannot shorten %s\n", qPrintable(path));
}

bool LogHelper::moveTo(const QString &copy)
{
    QMutexLocker lock(&_mutex);
    flushLocked();
    const QString log = _filePath.isEmpty() ? getFilePath() : _filePath;
    makePrivateFolder(QFileInfo(copy).absolutePath());
    if (QFileInfo(log).size() > 0) {
        if (!QFile::exists(copy)) {
            if (!QFile::rename(log, copy))
                throw std::runtime_error("cannot move the log aside");
        } else {
            // Read in pieces: the log is bounded, but never held whole twice.
            QFile from(log);
            QFile to(copy);
            if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::Append))
                throw std::runtime_error("cannot move the log aside");
            while (!from.atEnd()) {
                const QByteArray piece = from.read(256 * 1024);
                if (piece.isEmpty() || to.write(piece) != piece.size())
                    throw std::runtime_error("cannot move the log aside");
            }
            if (!to.flush())
                throw std::runtime_error("cannot move the log aside");
            from.close();
            to.close();
            QFile::remove(log);
        }
    }
    keepNewest(copy);
    return QFileInfo(copy).size() > 0;
}

void LogHelper::cleanFile()
{
    QMutexLocker lock(&_mutex);
    flushLocked();
    if (!_filePath.isEmpty() && QFile::exists(_filePath) && !QFile::remove(_filePath))
        std::fprintf(stderr, "LogHelper cleanFile failed: %s\n", qPrintable(_filePath));
    _filePath = getFilePath();
}

void logDebug(const QString &message)
{
    LogHelper::instance().writeLog(LogLevel::info, message);
}

void logi(const QString &message)
{
    LogHelper::instance().writeLog(LogLevel::info, message, {}, {}, true);
}

void loge(const QString &message, const QString &error, const QString &stack)
{
    // An error record always carries an error text, so that its stack is shown.
    LogHelper::instance().writeLog(
        LogLevel::error, message, error.isEmpty() ? QStringLiteral("Error") : error, stack, true);
}

void loge(const QString &message, const std::exception &error)
{
    loge(message, QString::fromUtf8(error.what()));
}

QString toPrettyJson(const QString &text)
{
    QJsonArray holder {text};
    const QByteArray json = QJsonDocument(holder).toJson(QJsonDocument::Compact);
    // "[" + literal + "]"
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

namespace {

// A whole key of a guest's data, or a key with one of `parts`.
bool keyMarked(QStringView key, const QStringList &parts)
{
    const QStringList own = keyParts(key);
    if (redactedKeys().contains(own.join(u'_')))
        return true;
    return std::any_of(
        own.cbegin(), own.cend(), [&parts](const QString &part) { return parts.contains(part); });
}

} // namespace

bool isRedactedKey(QStringView key)
{
    return keyMarked(key, redactedParts());
}

bool isPersonalKey(QStringView key)
{
    return keyMarked(key, personalParts());
}

JsonObject redactForLog(const JsonObject &object)
{
    return redactValue(JsonValue(object), 0).toMap();
}

QVariantMap redactForLog(const QVariantMap &map)
{
    return redactVariant(QVariant(map), 0).toMap();
}

namespace {

// The value after each redacted key in text that is no JSON: a quoted or a
// bare key, then ":" or "=", then a quoted value (with its escapes) or a bare
// one up to the next separator.
QString maskKeyedValues(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-') {
            out += c;
            ++i;
            continue;
        }
        // A word: a possible key.
        const qsizetype start = i;
        while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_' || text.at(i) == u'-'))
            ++i;
        const QStringView key = QStringView(text).mid(start, i - start);
        out += key;
        // Past a closing quote and blanks to the separator.
        qsizetype j = i;
        if (j < n && (text.at(j) == u'"' || text.at(j) == u'\''))
            ++j;
        while (j < n && text.at(j) == u' ')
            ++j;
        if (j >= n || (text.at(j) != u':' && text.at(j) != u'=') || !isRedactedKey(key))
            continue;
        ++j;
        while (j < n && text.at(j) == u' ')
            ++j;
        out += QStringView(text).mid(i, j - i);
        // The value: quoted to its closing quote, else to a separator.
        if (j < n && (text.at(j) == u'"' || text.at(j) == u'\'')) {
            const QChar quote = text.at(j);
            qsizetype k = j + 1;
            while (k < n && text.at(k) != quote) {
                if (text.at(k) == u'\\')
                    ++k;
                ++k;
            }
            out += quote + QStringLiteral("***") + quote;
            i = std::min(k + 1, n);
        } else if (j < n && (text.at(j) == u'{' || text.at(j) == u'[')) {
            // A nested value, whole, to its closing bracket.
            int depth = 0;
            qsizetype k = j;
            for (; k < n; ++k) {
                if (text.at(k) == u'{' || text.at(k) == u'[')
                    ++depth;
                else if ((text.at(k) == u'}' || text.at(k) == u']') && --depth == 0)
                    break;
            }
            out += QStringLiteral("***");
            i = std::min(k + 1, n);
        } else {
            qsizetype k = j;
            while (k < n && !text.at(k).isSpace() && text.at(k) != u'&' && text.at(k) != u','
                && text.at(k) != u';' && text.at(k) != u'}' && text.at(k) != u']')
                ++k;
            out += QStringLiteral("***");
            i = k;
        }
    }
    return out;
}

} // namespace

QString redactOutsideText(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (!trimmed.isEmpty() && (trimmed.front() == u'{' || trimmed.front() == u'[')) {
        try {
            const JsonValue parsed = json::parse(text.toUtf8());
            return QString::fromUtf8(json::serialize(redactValue(parsed, 0)));
        } catch (const std::exception &) {
            // Cut short or broken: masked by its keys below.
        }
    }
    return maskKeyedValues(text);
}

QString logJson(const JsonObject &object)
{
    return QString::fromUtf8(json::serialize(redactForLog(object)));
}

QString logJson(const QJsonObject &object)
{
    return logJson(json::fromQJson(object));
}

QString logJson(const QVariantMap &row)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(redactForLog(row))).toJson(QJsonDocument::Compact));
}

} // namespace quelby
