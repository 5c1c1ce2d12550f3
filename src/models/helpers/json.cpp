#include "models/helpers/json.h"

#include "models/helpers/model_error.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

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

class Parser
{
public:
    explicit Parser(const QByteArray &text)
        : _p(text.constData())
        , _end(text.constData() + text.size())
    {
    }

    JsonValue document()
    {
        JsonValue v = value(0);
        skipSpace();
        if (_p != _end)
            error("trailing characters");
        return v;
    }

private:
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

    JsonValue value(int depth)
    {
        if (depth > 512)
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
            return JsonValue(string());
        case 't':
            if (literal("true"))
                return JsonValue(true);
            break;
        case 'f':
            if (literal("false"))
                return JsonValue(false);
            break;
        case 'n':
            if (literal("null"))
                return JsonValue(nullptr);
            break;
        default:
            if (*_p == '-' || (*_p >= '0' && *_p <= '9'))
                return number();
        }
        error("unexpected character");
    }

    JsonValue object(int depth)
    {
        ++_p;
        JsonObject out;
        if (consume('}'))
            return out;
        do {
            skipSpace();
            if (_p == _end || *_p != '"')
                error("expected a key");
            const QString key = string();
            if (!consume(':'))
                error("expected ':'");
            out.insert(key, value(depth + 1));
        } while (consume(','));
        if (!consume('}'))
            error("expected '}'");
        return out;
    }

    JsonValue array(int depth)
    {
        ++_p;
        JsonArray out;
        if (consume(']'))
            return out;
        do {
            out.append(value(depth + 1));
        } while (consume(','));
        if (!consume(']'))
            error("expected ']'");
        return out;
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

    QString string()
    {
        ++_p; // opening quote
        QString out;
        const char *run = _p;
        while (true) {
            if (_p == _end)
                error("unterminated string");
            const char c = *_p;
            if (c == '"') {
                out += QString::fromUtf8(run, _p - run);
                ++_p;
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                error("control character in string");
            if (c != '\\') {
                ++_p;
                continue;
            }
            out += QString::fromUtf8(run, _p - run);
            ++_p;
            if (_p == _end)
                error("unterminated escape");
            const char e = *_p++;
            switch (e) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': out += QChar(unit()); break;
            default: error("bad escape");
            }
            run = _p;
        }
    }

    JsonValue number()
    {
        const char *start = _p;
        bool real = false;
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
            real = true;
            ++_p;
            if (!digits())
                error("bad fraction");
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            real = true;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (!digits())
                error("bad exponent");
        }
        const QByteArray text(start, _p - start);
        if (!real) {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            if (ok)
                return JsonValue(n);
        }
        return JsonValue(text.toDouble());
    }

    const char *_p;
    const char *_end;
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
    if (value.isInteger())
        return double(value.toInteger());
    if (!value.isDouble())
        fail(value, key, "number");
    return value.toDouble();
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
