#include "models/helpers/json.h"

#include "models/helpers/model_error.h"
#include "models/helpers/round_double.h"

#include <QCborParserError>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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
// the value tree. Building the tree with QCborMap::insert would search the
// map for every key, so an object of n keys would take n² steps.
//
// A large document is never held three times over (text, CBOR and tree): a
// container whose bytes pass kSubtreeBytes is decoded as soon as it ends,
// and a long array's finished elements every kSpliceBytes; each leaves a
// tagged placeholder behind, which the end puts the decoded values back in
// place of. With a text the parser owns alone, the pages already read are
// given back to the system as it goes.
//
// What the values will take is counted as the text is read, from what Qt's
// value tree spends on each: an element of 16 bytes in its container, a
// container's own block, its lists, and each text's bytes (ASCII kept as it
// is, any other text in UTF-16). Past kMaxValueBytes plus kMaxValueFactor
// times the text read so far, the document is refused before more is made:
// millions of empty containers would otherwise take 40 times their text.
class Parser
{
public:
    Parser(QByteArray text, bool release)
        : _text(std::move(text))
        , _p(_text.constData())
        , _end(_text.constData() + _text.size())
        , _released(_p)
        , _release(release && _text.isDetached() && _text.size() >= kReleaseBytes)
    {
        _out.reserve(std::min<qsizetype>(_text.size() + 16, kSpliceBytes * 2));
    }

    JsonValue document()
    {
        value(0);
        skipSpace();
        if (_p != _end)
            error("trailing characters");
        JsonValue result = decode(_out, false);
        _out = QByteArray();
        if (_placeholders > 0)
            resolve(result);
        return result;
    }

private:
    static constexpr int kMaxDepth = 512;
    static constexpr qsizetype kSubtreeBytes = 64 * 1024;
    static constexpr qsizetype kSpliceBytes = 256 * 1024;
    static constexpr qsizetype kReleaseBytes = 8 * 1024 * 1024;
    static constexpr qsizetype kReleaseStep = 1024 * 1024;
    // Tags of the placeholders; JSON text yields no tags of its own.
    static constexpr quint64 kSubtreeTag = 0x7175'0001;
    static constexpr quint64 kSpliceTag = 0x7175'0002;
    // What the value tree spends, measured on Qt 6.4 with the system's
    // allocator (its own header included).
    static constexpr qint64 kElementCost = 16;
    static constexpr qint64 kContainerCost = 96;
    static constexpr qint64 kListCost = 32; // a container's list of elements
    static constexpr qint64 kDataCost = 32; // a container's block of texts

    void spend(qint64 bytes)
    {
        _cost += bytes;
        if (_cost > kMaxValueBytes + kMaxValueFactor * qint64(_p - _text.constData()))
            throw TooCostly(QStringLiteral("the values of a JSON text of %1 bytes would take more than %2 "
                                           "bytes after %3 bytes of it")
                                .arg(_text.size())
                                .arg(_cost)
                                .arg(_p - _text.constData()));
    }

    static qint64 textCost(const QByteArray &utf8)
    {
        if (utf8.isEmpty())
            return 0;
        const bool ascii = std::all_of(
            utf8.cbegin(), utf8.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Its length, then its bytes, to a multiple of 8.
        return (8 + (ascii ? utf8.size() : 2 * utf8.size()) + 7) & ~qint64(7);
    }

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

    // Gives the whole pages of text already read back to the system; called
    // between values only, when nothing points into them.
    void releaseRead()
    {
#if defined(__linux__)
        if (!_release || _p - _released < kReleaseStep)
            return;
        static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
        const quintptr from = (quintptr(_released) + page - 1) & ~(page - 1);
        const quintptr to = quintptr(_p) & ~(page - 1);
        if (to > from)
            madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_DONTNEED);
        _released = _p;
#endif
    }

    // ---- CBOR output

    static void head(QByteArray &out, quint8 major, quint64 argument)
    {
        const char type = char(major << 5);
        if (argument < 24) {
            out += char(type | char(argument));
        } else if (argument <= 0xff) {
            out += char(type | 24);
            out += char(argument);
        } else if (argument <= 0xffff) {
            out += char(type | 25);
            bigEndian(out, argument, 2);
        } else if (argument <= 0xffffffffULL) {
            out += char(type | 26);
            bigEndian(out, argument, 4);
        } else {
            out += char(type | 27);
            bigEndian(out, argument, 8);
        }
    }
    void head(quint8 major, quint64 argument)
    {
        head(_out, major, argument);
    }

    static void bigEndian(QByteArray &out, quint64 v, int bytes)
    {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xff);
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
        bigEndian(_out, bits, 8);
    }

    void text(const QByteArray &utf8)
    {
        spend(textCost(utf8));
        head(3, quint64(utf8.size()));
        _out += utf8;
    }

    // ---- Decoding early

    JsonValue decode(const QByteArray &cbor, bool inner) const
    {
        QCborParserError parseError;
        JsonValue value = JsonValue::fromCbor(cbor, &parseError);
        if (parseError.error != QCborError::NoError || (inner && parseError.offset != cbor.size()))
            throw ModelError(QStringLiteral("malformed JSON: ") + parseError.errorString());
        return value;
    }

    // Decodes the items in the output from `from` to `to` as one container
    // of `count` items (its head of known length, so that the tree is made
    // to size), cuts the output back to `begin` and leaves a placeholder
    // with `tag` there.
    void placePart(qsizetype begin, qsizetype from, qsizetype to, quint8 major, quint64 count,
        bool hasPlaceholders, quint64 tag)
    {
        QByteArray cbor;
        cbor.reserve(to - from + 9);
        head(cbor, major, count);
        cbor.append(_out.constData() + from, to - from);
        JsonValue value = decode(cbor, true);
        cbor = QByteArray();
        if (hasPlaceholders)
            resolve(value);
        _out.truncate(begin);
        placeholder(tag, std::move(value));
    }

    void placeholder(quint64 tag, JsonValue value)
    {
        head(6, tag);
        head(0, quint64(_parts.size()));
        _parts.push_back(std::move(value));
        ++_placeholders;
    }

    JsonValue takePart(const JsonValue &tagged)
    {
        const qint64 index = tagged.taggedValue().toInteger(-1);
        if (index < 0 || index >= qint64(_parts.size()))
            error("lost part");
        return std::exchange(_parts[size_t(index)], JsonValue());
    }

    // A value that is a container of its own (a tag is one too), which can
    // be taken out of its parent without copying the parent.
    static bool isNested(QCborValue::Type type)
    {
        return type == QCborValue::Array || type == QCborValue::Map || type == QCborValue::Tag;
    }

    static bool isTag(const JsonValue &value, quint64 tag)
    {
        return value.isTag() && quint64(value.tag()) == tag;
    }

    // Puts the decoded values back in place of their placeholders, in
    // `value` and the containers it holds. Each container is taken out of
    // its parent while it is changed, so that it is changed in place and
    // never copied.
    void resolve(JsonValue &value)
    {
        if (isTag(value, kSubtreeTag)) {
            value = takePart(value);
            return;
        }
        if (value.isArray()) {
            QCborArray array = value.toArray();
            value = JsonValue();
            bool spliced = false;
            for (qsizetype i = 0; i < array.size() && !spliced; ++i)
                spliced = isTag(array.at(i), kSpliceTag);
            if (spliced) {
                QCborArray joined;
                for (qsizetype i = 0; i < array.size(); ++i) {
                    if (!isNested(array.at(i).type())) {
                        // A string read here shares the array: taking it out
                        // would copy the whole array.
                        joined.append(array.at(i));
                        continue;
                    }
                    JsonValue item = array.at(i);
                    array[i] = JsonValue();
                    if (isTag(item, kSpliceTag)) {
                        const QCborArray part = takePart(item).toArray();
                        item = JsonValue();
                        for (const JsonValue &inner : part)
                            joined.append(inner);
                        continue;
                    }
                    resolve(item);
                    joined.append(std::move(item));
                }
                array = std::move(joined);
            } else {
                for (qsizetype i = 0; i < array.size(); ++i) {
                    if (!isNested(array.at(i).type()))
                        continue;
                    JsonValue item = array.at(i);
                    array[i] = JsonValue();
                    resolve(item);
                    array[i] = std::move(item);
                }
            }
            value = JsonValue(std::move(array));
        } else if (value.isMap()) {
            QCborMap map = value.toMap();
            value = JsonValue();
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (!isNested(it.value().type()))
                    continue;
                JsonValue item = it.value();
                it.value() = JsonValue();
                resolve(item);
                it.value() = std::move(item);
            }
            value = JsonValue(std::move(map));
        }
    }

    // ---- JSON input

    void value(int depth)
    {
        if (depth > kMaxDepth)
            error("nesting too deep");
        spend(kElementCost);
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
        const qsizetype begin = _out.size();
        const qsizetype placeholdersBefore = _placeholders;
        _out += char(0xbf); // a map of indefinite length, until its end
        quint64 count = 0;
        spend(kContainerCost);
        if (!consume('}')) {
            spend(kListCost + kDataCost);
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
                spend(kElementCost);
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
                releaseRead();
            } while (consume(','));
            if (!consume('}'))
                error("expected '}'");
            if (repeated)
                dropEntries(entries);
            for (const Entry &entry : entries)
                count += entry.dropped ? 0 : 1;
        }
        endContainer(begin, 5, count, depth, _placeholders > placeholdersBefore);
    }

    // Ends the container that began at `begin`: a large one is decoded now
    // and leaves a placeholder; a small one gets its head of known length.
    void endContainer(qsizetype begin, quint8 major, quint64 count, int depth, bool hasPlaceholders)
    {
        _out += char(0xff);
        if (depth > 0 && _out.size() - begin >= kSubtreeBytes) {
            // Without its open head and its break.
            placePart(begin, begin + 1, _out.size() - 1, major, count, hasPlaceholders, kSubtreeTag);
        } else if (count < 24) {
            _out[begin] = char((major << 5) | char(count));
            _out.chop(1);
        }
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
        const qsizetype begin = _out.size();
        const qsizetype placeholdersBefore = _placeholders;
        _out += char(0x9f); // an array of indefinite length, until its end
        quint64 count = 0;
        spend(kContainerCost);
        if (!consume(']')) {
            spend(kListCost);
            // The finished elements not yet decoded.
            qsizetype pendingBegin = _out.size();
            quint64 pending = 0;
            qsizetype pendingPlaceholders = _placeholders;
            do {
                value(depth + 1);
                ++count;
                ++pending;
                if (_out.size() - pendingBegin >= kSpliceBytes) {
                    placePart(pendingBegin, pendingBegin, _out.size(), 4, pending,
                        _placeholders > pendingPlaceholders, kSpliceTag);
                    count = count - pending + 1;
                    pending = 0;
                    pendingBegin = _out.size();
                    pendingPlaceholders = _placeholders;
                }
                releaseRead();
            } while (consume(','));
            if (!consume(']'))
                error("expected ']'");
        }
        endContainer(begin, 4, count, depth, _placeholders > placeholdersBefore);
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
            default:
                error("bad escape");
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

    const QByteArray _text;
    const char *_p;
    const char *_end;
    const char *_released; // the text before it has been given back
    const bool _release;
    QByteArray _out;
    qint64 _cost = 0; // what the values made so far will take
    std::vector<JsonValue> _parts; // the values decoded early, by placeholder
    qsizetype _placeholders = 0;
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
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        case u'\b':
            escape = "\\b";
            break;
        case u'\f':
            escape = "\\f";
            break;
        default:
            break;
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
    return Parser(text, false).document();
}

JsonValue parse(QByteArray &&text)
{
    return Parser(std::move(text), true).document();
}

namespace {

JsonObject objectOf(const JsonValue &v)
{
    if (!v.isMap())
        throw ModelError(QStringLiteral("malformed JSON: expected an object"));
    return v.toMap();
}

} // namespace

JsonObject parseObject(const QByteArray &text)
{
    return objectOf(parse(text));
}

JsonObject parseObject(QByteArray &&text)
{
    return objectOf(parse(std::move(text)));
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
