#include "models/helpers/json.h"

#include "models/helpers/model_error.h"
#include "models/helpers/round_double.h"

#include <QCborParserError>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace quelby::json {

namespace {

QString typeName(const JsonValue &value)
{
    if (value.isInteger())
        return QStringLiteral("integer");
    if (value.isDouble())
        return QStringLiteral("real");
    if (value.isString())
        return QStringLiteral("string");
    if (value.isBool())
        return QStringLiteral("boolean");
    if (value.isArray())
        return QStringLiteral("array");
    if (value.isMap())
        return QStringLiteral("object");
    if (value.isNull())
        return QStringLiteral("null");
    return QStringLiteral("undefined");
}

[[noreturn]] void fail(const JsonValue &value, const QString &key, const char *expected)
{
    throw ModelError(QStringLiteral("\"%1\": expected %2, got %3")
                         .arg(key, QString::fromLatin1(expected), typeName(value)));
}

// Reads JSON text straight into CBOR bytes, which Qt's CBOR decoder turns into
// the value tree in one pass. Building the tree with QCborMap::insert would
// search the map for every key, so an object of n keys would take n² steps.
class Parser
{
public:
    explicit Parser(const QByteArray &text)
        : _p(text.constData())
        , _end(text.constData() + text.size())
    {
        _out.reserve(text.size());
    }

    JsonValue document()
    {
        value(0);
        skipSpace();
        if (_p != _end)
            error("trailing characters");
        QCborParserError parseError;
        JsonValue result = JsonValue::fromCbor(_out, &parseError);
        if (parseError.error != QCborError::NoError)
            throw ModelError(QStringLiteral("malformed JSON: ") + parseError.errorString());
        return result;
    }

private:
    static constexpr int kMaxDepth = 512;

    [[noreturn]] void error(const char *what) const
    {
        throw ModelError(QStringLiteral("malformed JSON: %1").arg(QString::fromLatin1(what)));
    }

    void skipSpace()
    {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
    }

    bool consume(char c)
    {
        skipSpace();
        if (_p != _end && *_p == c) {
            ++_p;
            return true;
        }
        return false;
    }

    bool literal(const char *word)
    {
        const char *q = _p;
        for (; *word; ++word, ++q) {
            if (q == _end || *q != *word)
                return false;
        }
        _p = q;
        return true;
    }

    // ---- CBOR output

    void head(quint8 major, quint64 argument)
    {
        const char type = char(major << 5);
        if (argument < 24) {
            _out += char(type | char(argument));
        } else if (argument <= 0xff) {
            _out += char(type | 24);
            _out += char(argument);
        } else if (argument <= 0xffff) {
            _out += char(type | 25);
            bigEndian(argument, 2);
        } else if (argument <= 0xffffffffULL) {
            _out += char(type | 26);
            bigEndian(argument, 4);
        } else {
            _out += char(type | 27);
            bigEndian(argument, 8);
        }
    }

    void bigEndian(quint64 v, int bytes)
    {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            _out += char((v >> shift) & 0xff);
    }

    void integer(qint64 n)
    {
        if (n >= 0)
            head(0, quint64(n));
        else
            head(1, quint64(-1 - n));
    }

    void real(double d)
    {
        quint64 bits;
        static_assert(sizeof bits == sizeof d);
        std::memcpy(&bits, &d, sizeof d);
        _out += char(0xfb);
        bigEndian(bits, 8);
    }

    void text(const QByteArray &utf8)
    {
        head(3, quint64(utf8.size()));
        _out += utf8;
    }

    // ---- JSON input

    void value(int depth)
    {
        if (depth > kMaxDepth)
            error("nesting too deep");
        skipSpace();
        if (_p == _end)
            error("unexpected end");
        switch (*_p) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"':
            return text(string());
        case 't':
            if (literal("true")) {
                _out += char(0xf5);
                return;
            }
            break;
        case 'f':
            if (literal("false")) {
                _out += char(0xf4);
                return;
            }
            break;
        case 'n':
            if (literal("null")) {
                _out += char(0xf6);
                return;
            }
            break;
        default:
            if (*_p == '-' || (*_p >= '0' && *_p <= '9'))
                return number();
        }
        error("unexpected character");
    }

    // One key and its value, as bytes of the output.
    struct Entry
    {
        QByteArray key;
        qsizetype begin;
        qsizetype end;
        bool dropped = false;
    };

    void object(int depth)
    {
        ++_p;
        _out += char(0xbf); // a map of indefinite length
        if (!consume('}')) {
            // A repeated key keeps its last value, as an insert into a map
            // would; the earlier entry is cut out of the output at the end.
            std::vector<Entry> entries;
            QHash<QByteArray, qsizetype> index; // used once the object grows
            bool repeated = false;
            do {
                skipSpace();
                if (_p == _end || *_p != '"')
                    error("expected a key");
                Entry entry {string(), _out.size(), 0};
                text(entry.key);
                if (!consume(':'))
                    error("expected ':'");
                value(depth + 1);
                entry.end = _out.size();
                std::optional<qsizetype> earlier;
                if (entries.size() < kLinearKeys) {
                    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
                        if (!entries[size_t(i)].dropped && entries[size_t(i)].key == entry.key)
                            earlier = i;
                    }
                } else {
                    if (index.isEmpty()) {
                        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
                            if (!entries[size_t(i)].dropped)
                                index.insert(entries[size_t(i)].key, i);
                        }
                    }
                    const auto found = index.constFind(entry.key);
                    if (found != index.constEnd())
                        earlier = *found;
                    index.insert(entry.key, qsizetype(entries.size()));
                }
                if (earlier) {
                    entries[size_t(*earlier)].dropped = true;
                    repeated = true;
                }
                entries.push_back(std::move(entry));
            } while (consume(','));
            if (!consume('}'))
                error("expected '}'");
            if (repeated)
                dropEntries(entries);
        }
        _out += char(0xff);
    }

    // Cuts the dropped entries out of the output in one pass.
    void dropEntries(const std::vector<Entry> &entries)
    {
        qsizetype write = -1;
        for (const Entry &entry : entries) {
            if (entry.dropped) {
                if (write < 0)
                    write = entry.begin;
                continue;
            }
            if (write < 0)
                continue;
            const qsizetype length = entry.end - entry.begin;
            std::memmove(_out.data() + write, _out.constData() + entry.begin, size_t(length));
            write += length;
        }
        if (write >= 0)
            _out.truncate(write);
    }

    void array(int depth)
    {
        ++_p;
        _out += char(0x9f); // an array of indefinite length
        if (!consume(']')) {
            do {
                value(depth + 1);
            } while (consume(','));
            if (!consume(']'))
                error("expected ']'");
        }
        _out += char(0xff);
    }

    static int hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    char16_t unit()
    {
        if (_end - _p < 4)
            error("short \\u escape");
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(_p[i]);
            if (h < 0)
                error("bad \\u escape");
            v = v * 16 + h;
        }
        _p += 4;
        return char16_t(v);
    }

    // Appends a run of raw bytes; bytes that are not UTF-8 become U+FFFD.
    static void appendRun(QByteArray &out, const char *begin, const char *end, bool plain)
    {
        if (plain)
            out.append(begin, end - begin);
        else
            out += QString::fromUtf8(begin, end - begin).toUtf8();
    }

    // The string's content as UTF-8.
    QByteArray string()
    {
        ++_p; // opening quote
        QByteArray out;
        const char *run = _p;
        bool plain = true; // the run holds ASCII only
        QString escaped; // UTF-16 units of consecutive escapes, to pair surrogates
        auto flushEscaped = [&] {
            if (!escaped.isEmpty()) {
                out += escaped.toUtf8();
                escaped.clear();
            }
        };
        while (true) {
            if (_p == _end)
                error("unterminated string");
            const char c = *_p;
            if (c == '"') {
                if (_p != run)
                    flushEscaped();
                appendRun(out, run, _p, plain);
                flushEscaped();
                ++_p;
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                error("control character in string");
            if (c != '\\') {
                if (static_cast<unsigned char>(c) >= 0x80)
                    plain = false;
                ++_p;
                continue;
            }
            if (_p != run) {
                flushEscaped();
                appendRun(out, run, _p, plain);
            }
            plain = true;
            ++_p;
            if (_p == _end)
                error("unterminated escape");
            const char e = *_p++;
            switch (e) {
            case '"':
                escaped += u'"';
                break;
            case '\\':
                escaped += u'\\';
                break;
            case '/':
                escaped += u'/';
                break;
            case 'b':
                escaped += u'\b';
                break;
            case 'f':
                escaped += u'\f';
                break;
            case 'n':
                escaped += u'\n';
                break;
            case 'r':
                escaped += u'\r';
                break;
            case 't':
                escaped += u'\t';
                break;
            case 'u':
                escaped += QChar(unit());
                break;
            default: error("bad escape");
            }
            run = _p;
        }
    }

    void number()
    {
        const char *start = _p;
        bool isReal = false;
        if (*_p == '-')
            ++_p;
        auto digits = [this] {
            const char *s = _p;
            while (_p != _end && *_p >= '0' && *_p <= '9')
                ++_p;
            return _p != s;
        };
        if (!digits())
            error("bad number");
        if (_p != _end && *_p == '.') {
            isReal = true;
            ++_p;
            if (!digits())
                error("bad fraction");
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            isReal = true;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (!digits())
                error("bad exponent");
        }
        const QByteArray digitsText(start, _p - start);
        bool ok = false;
        if (!isReal) {
            const qint64 n = digitsText.toLongLong(&ok);
            if (ok)
                return integer(n);
        }
        // A number beyond the range of a double (either way) is no number a
        // record can hold; reading it as 0 or infinity would pass a wrong
        // amount on.
        const double d = digitsText.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            error("number out of range");
        real(d);
    }

    static constexpr size_t kLinearKeys = 8;

    const char *_p;
    const char *_end;
    QByteArray _out;
};

void write(QByteArray &out, const JsonValue &value);

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            out += QStringView(text).mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char *escape = nullptr;
        switch (c) {
        case u'"': escape = "\\\""; break;
        case u'\\': escape = "\\\\"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        case u'\t': escape = "\\t"; break;
        case u'\b': escape = "\\b"; break;
        case u'\f': escape = "\\f"; break;
        default: break;
        }
        if (!escape && c >= 0x20)
            continue; // part of the run; surrogate pairs stay together
        flushRun(i);
        if (escape)
            out += escape;
        else
            out += QByteArray("\\u00") + QByteArray::number(c, 16).rightJustified(2, '0');
        runStart = i + 1;
    }
    flushRun(text.size());
    out += '"';
}

void write(QByteArray &out, const JsonValue &value)
{
    if (value.isMap()) {
        out += '{';
        bool first = true;
        const QCborMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeString(out, it.key().toString());
            out += ':';
            write(out, it.value());
        }
        out += '}';
    } else if (value.isArray()) {
        out += '[';
        bool first = true;
        for (const JsonValue &item : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            write(out, item);
        }
        out += ']';
    } else if (value.isString()) {
        writeString(out, value.toString());
    } else if (value.isInteger()) {
        out += QByteArray::number(value.toInteger());
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            out += "null";
            return;
        }
        // Shortest form that reads back as the same double.
        QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan"))
            text += ".0";
        out += text;
    } else if (value.isTrue()) {
        out += "true";
    } else if (value.isFalse()) {
        out += "false";
    } else {
        out += "null";
    }
}

} // namespace

JsonValue parse(const QByteArray &text)
{
    return Parser(text).document();
}

JsonObject parseObject(const QByteArray &text)
{
    const JsonValue v = parse(text);
    if (!v.isMap())
        throw ModelError(QStringLiteral("malformed JSON: expected an object"));
    return v.toMap();
}

QByteArray serialize(const JsonValue &value)
{
    QByteArray out;
    write(out, value);
    return out;
}

QJsonObject toQJson(const JsonObject &object)
{
    return QJsonDocument::fromJson(serialize(object)).object();
}

JsonObject fromQJson(const QJsonObject &object)
{
    return parseObject(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool isNullish(const JsonValue &value)
{
    return value.isUndefined() || value.isNull() || value.isInvalid();
}

QString toText(const JsonValue &value, const QString &key)
{
    if (!value.isString())
        fail(value, key, "string");
    return value.toString();
}

qint64 toInteger(const JsonValue &value, const QString &key)
{
    if (!value.isInteger())
        fail(value, key, "integer");
    return value.toInteger();
}

double toReal(const JsonValue &value, const QString &key)
{
    if (!value.isInteger() && !value.isDouble())
        fail(value, key, "number");
    const double d = value.isInteger() ? double(value.toInteger()) : value.toDouble();
    // Every real a record holds is an amount, a rate or a coordinate; one
    // beyond the range of cent rounding is a broken value, not a price.
    if (!isAmountInRange(d))
        throw ModelError(QStringLiteral("\"%1\": number out of range").arg(key));
    return d;
}

bool toStrictBool(const JsonValue &value, const QString &key)
{
    if (!value.isBool())
        fail(value, key, "boolean");
    return value.isTrue();
}

JsonObject toObject(const JsonValue &value, const QString &key)
{
    if (!value.isMap())
        fail(value, key, "object");
    return value.toMap();
}

JsonArray toArray(const JsonValue &value, const QString &key)
{
    if (!value.isArray())
        fail(value, key, "array");
    return value.toArray();
}

} // namespace quelby::json
