#pragma once

// The record machinery. Each record declares its fields once, in a table of
// `Field<T>` (key, member, kind, required, row form); the table drives the four
// forms: fromJson, toJson, toJsonDB and fromJsonDB.
//
//   struct PosArea : PosRecord<PosArea> {
//       qint64 id = 0;
//       QString name;
//       static const Fields<PosArea> &fields();
//   };
//   const Fields<PosArea> &PosArea::fields() {
//       static const Fields<PosArea> f{integer("id", &PosArea::id).required(),
//                                      text("name", &PosArea::name)};
//       return f;
//   }
//
// Defaults for absent keys are the members' initial values.

#include "models/helpers/converters.h"
#include "models/helpers/json.h"
#include "models/helpers/model_error.h"
#include "models/pos_enums.h"
#include "models/pos_model.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace quelby {

// How a field appears in the row.
enum class RowForm {
    Plain,    // the JSON value as it is
    JsonText, // a nested list or object as JSON text ("[]"/"{}" when empty)
    Flag,     // a boolean as the integer 1 or 0
    None,     // no column
};

template <class T>
struct Field
{
    QString key;
    // Called only with a present, non-null value; throws ModelError.
    std::function<void(T &, const JsonValue &)> read;
    std::function<JsonValue(const T &)> write;
    // Of a list of records only: the reading of a value that the reader holds
    // alone, each item's values given back as soon as its record is made, so
    // that a long list is never held whole as values and as records.
    std::function<void(T &, JsonValue &&)> take;
    RowForm row = RowForm::Plain;
    bool isRequired = false;
    bool isWritten = true;  // false: read-only or transient, never written
    QString rowWhenNull;    // a JsonText column whose JSON value is null
    // The reading of a text value straight from a row's column, without the
    // JSON value in between; set only where `read` of a JSON string could do
    // no more than this (never fails, keeps the text as the converter would).
    std::function<void(T &, const QString &)> readText;
    // The writing of a text, number or flag field's column straight from the
    // member: the column its JSON value would give (the converter's text, an
    // integer, a real, or 1/0), without the JSON value in between (which
    // would hold a copy of a text in another encoding). Of a JSON text
    // field, set through `writtenAsText`: the text the JSON writer would give.
    std::function<QVariant(const T &)> writeColumn;

    Field &required()
    {
        isRequired = true;
        return *this;
    }
    Field &noColumn()
    {
        row = RowForm::None;
        return *this;
    }
    Field &readOnly()
    {
        isWritten = false;
        return *this;
    }
    Field &nullInRow(const QString &text)
    {
        rowWhenNull = text;
        return *this;
    }
    // A JSON text column whose text is written by `toText` from the record,
    // exactly as the JSON writer would write the field's value, without the
    // JSON values in between: for a list whose length follows a number
    // (a line's units), where building a value per item costs far more than
    // writing its few bytes.
    Field &writtenAsText(std::function<QString(const T &)> toText)
    {
        writeColumn = [toText = std::move(toText)](const T &t) { return QVariant(toText(t)); };
        return *this;
    }
};

template <class T>
using Fields = std::vector<Field<T>>;

namespace record_detail {

template <class T>
struct IsOptional : std::false_type
{
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

template <class T, class M>
Field<T> make(const char *key, M T::*member,
              std::function<M(const JsonValue &, const QString &)> from,
              std::function<JsonValue(const M &)> to, RowForm row = RowForm::Plain)
{
    Field<T> f;
    f.key = QString::fromLatin1(key);
    f.read = [member, from, k = f.key](T &t, const JsonValue &v) { t.*member = from(v, k); };
    f.write = [member, to](const T &t) { return to(t.*member); };
    f.row = row;
    return f;
}

// A text column as the JSON value's text would be: never the null text
// (which the driver binds as NULL), the empty one instead.
inline QString textColumn(const QString &text)
{
    static const QString empty = QStringLiteral("");
    return text.isNull() ? empty : text;
}

template <class R>
JsonArray listToJson(const QList<R> &list)
{
    JsonArray out;
    for (const R &item : list)
        out.append(item.toJson());
    return out;
}

template <class R>
QList<R> listFromJson(const JsonValue &v, const QString &key)
{
    QList<R> out;
    const JsonArray array = json::toArray(v, key);
    out.reserve(array.size());
    for (const JsonValue &item : array)
        out.append(R::fromJson(json::toObject(item, key)));
    return out;
}

template <class R>
QList<R> listFromTaken(JsonValue &&v, const QString &key)
{
    JsonArray array = json::toArray(v, key);
    v = JsonValue(); // the array is held here alone: taking an item copies nothing
    QList<R> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const JsonValue item = array.at(i);
        array[i] = JsonValue();
        out.append(R::fromJson(json::toObject(item, key)));
    }
    return out;
}

} // namespace record_detail

// --- field factories, one per kind ----------------------------------------

template <class T>
Field<T> text(const char *key, QString T::*m)
{
    Field<T> f = record_detail::make<T, QString>(
        key, m, [](const JsonValue &v, const QString &k) { return json::toText(v, k); },
        [](const QString &s) { return JsonValue(s); });
    f.readText = [m](T &t, const QString &s) { t.*m = s; };
    f.writeColumn = [m](const T &t) { return QVariant(record_detail::textColumn(t.*m)); };
    return f;
}

template <class T>
Field<T> integer(const char *key, qint64 T::*m)
{
    Field<T> f = record_detail::make<T, qint64>(
        key, m, [](const JsonValue &v, const QString &k) { return json::toInteger(v, k); },
        [](const qint64 &n) { return JsonValue(n); });
    f.writeColumn = [m](const T &t) { return QVariant(qint64(t.*m)); };
    return f;
}

template <class T>
Field<T> real(const char *key, double T::*m)
{
    Field<T> f = record_detail::make<T, double>(
        key, m, [](const JsonValue &v, const QString &k) { return json::toReal(v, k); },
        [](const double &d) { return JsonValue(d); });
    f.writeColumn = [m](const T &t) { return QVariant(double(t.*m)); };
    return f;
}

// A flag read through BoolConverter (true or 1), written as a boolean, 1/0 in rows.
template <class T>
Field<T> flag(const char *key, bool T::*m)
{
    Field<T> f = record_detail::make<T, bool>(
        key, m, [](const JsonValue &v, const QString &) { return BoolConverter::fromJson(v); },
        [](const bool &b) { return JsonValue(BoolConverter::toJson(b)); }, RowForm::Flag);
    f.writeColumn = [m](const T &t) { return QVariant(qint64(BoolConverter::toJson(t.*m) ? 1 : 0)); };
    return f;
}

// A boolean that must be a JSON boolean (no flag converter), 1/0 in rows.
template <class T>
Field<T> boolean(const char *key, bool T::*m)
{
    Field<T> f = record_detail::make<T, bool>(
        key, m, [](const JsonValue &v, const QString &k) { return json::toStrictBool(v, k); },
        [](const bool &b) { return JsonValue(b); }, RowForm::Flag);
    f.writeColumn = [m](const T &t) { return QVariant(qint64(t.*m ? 1 : 0)); };
    return f;
}

template <class T>
Field<T> date(const char *key, QString T::*m)
{
    Field<T> f = record_detail::make<T, QString>(
        key, m,
        [](const JsonValue &v, const QString &k) { return DateConverter::fromJson(json::toText(v, k)); },
        [](const QString &s) { return JsonValue(DateConverter::toJson(s)); });
    f.readText = [m](T &t, const QString &s) { t.*m = DateConverter::fromJson(s); };
    f.writeColumn = [m](const T &t) { return QVariant(record_detail::textColumn(DateConverter::toJson(t.*m))); };
    return f;
}

template <class T>
Field<T> uuid(const char *key, QString T::*m)
{
    Field<T> f = record_detail::make<T, QString>(
        key, m,
        [](const JsonValue &v, const QString &k) { return UuidConverter::fromJson(json::toText(v, k)); },
        [](const QString &s) { return JsonValue(UuidConverter::toJson(s)); });
    f.readText = [m](T &t, const QString &s) { t.*m = UuidConverter::fromJson(s); };
    f.writeColumn = [m](const T &t) { return QVariant(record_detail::textColumn(UuidConverter::toJson(t.*m))); };
    return f;
}

template <class T>
Field<T> uuids(const char *key, QStringList T::*m)
{
    return record_detail::make<T, QStringList>(
        key, m,
        [](const JsonValue &v, const QString &k) { return UuidsConverter::fromJson(json::toText(v, k)); },
        [](const QStringList &l) { return JsonValue(UuidsConverter::toJson(l)); });
}

template <class T>
Field<T> ids(const char *key, QList<qint64> T::*m)
{
    return record_detail::make<T, QList<qint64>>(
        key, m,
        [](const JsonValue &v, const QString &k) { return IdsConverter::fromJson(json::toText(v, k)); },
        [](const QList<qint64> &l) { return JsonValue(IdsConverter::toJson(l)); });
}

// An enumeration by its integer code. A member of type std::optional<E> uses the
// optional-value converter (no value reads from an unknown code, writes 0).
template <class T, class E>
Field<T> enumeration(const char *key, E T::*m)
{
    Field<T> f;
    if constexpr (record_detail::IsOptional<E>::value) {
        using V = typename E::value_type;
        f = record_detail::make<T, E>(
            key, m,
            [](const JsonValue &v, const QString &k) {
                return OptionalEnumConverter<V>::fromJson(json::toInteger(v, k));
            },
            [](const E &e) { return JsonValue(OptionalEnumConverter<V>::toJson(e)); });
        f.writeColumn = [m](const T &t) { return QVariant(qint64(OptionalEnumConverter<V>::toJson(t.*m))); };
    } else {
        f = record_detail::make<T, E>(
            key, m,
            [](const JsonValue &v, const QString &k) {
                try {
                    return EnumConverter<E>::fromJson(json::toInteger(v, k));
                } catch (const ModelError &e) {
                    throw ModelError(QStringLiteral("\"%1\": %2").arg(k, QString::fromUtf8(e.what())));
                }
            },
            [](const E &e) { return JsonValue(EnumConverter<E>::toJson(e)); });
        f.writeColumn = [m](const T &t) { return QVariant(qint64(EnumConverter<E>::toJson(t.*m))); };
    }
    return f;
}

// A JSON array of nested records (R has fromJson/toJson); JSON text in the row.
template <class T, class R>
Field<T> list(const char *key, QList<R> T::*m)
{
    Field<T> f = record_detail::make<T, QList<R>>(
        key, m, [](const JsonValue &v, const QString &k) { return record_detail::listFromJson<R>(v, k); },
        [](const QList<R> &l) { return JsonValue(record_detail::listToJson(l)); }, RowForm::JsonText);
    f.take = [m, k = f.key](T &t, JsonValue &&v) {
        t.*m = record_detail::listFromTaken<R>(std::move(v), k);
    };
    return f;
}

// A nested record as a JSON object; JSON text in the row. A member of type
// std::optional<R> is written as null when empty.
template <class T, class R>
Field<T> object(const char *key, R T::*m)
{
    if constexpr (record_detail::IsOptional<R>::value) {
        using V = typename R::value_type;
        return record_detail::make<T, R>(
            key, m,
            [](const JsonValue &v, const QString &k) { return R(V::fromJson(json::toObject(v, k))); },
            [](const R &r) { return r ? JsonValue(r->toJson()) : JsonValue(nullptr); },
            RowForm::JsonText);
    } else {
        return record_detail::make<T, R>(
            key, m, [](const JsonValue &v, const QString &k) { return R::fromJson(json::toObject(v, k)); },
            [](const R &r) { return JsonValue(r.toJson()); }, RowForm::JsonText);
    }
}

// A JSON array of integers; JSON text in the row.
template <class T>
Field<T> intList(const char *key, QList<qint64> T::*m)
{
    return record_detail::make<T, QList<qint64>>(
        key, m,
        [](const JsonValue &v, const QString &k) {
            QList<qint64> out;
            for (const JsonValue &item : json::toArray(v, k))
                out.append(json::toInteger(item, k));
            return out;
        },
        [](const QList<qint64> &l) {
            JsonArray a;
            for (qint64 n : l)
                a.append(n);
            return JsonValue(a);
        },
        RowForm::JsonText);
}

// A JSON array of texts; JSON text in the row.
template <class T>
Field<T> textList(const char *key, QStringList T::*m)
{
    return record_detail::make<T, QStringList>(
        key, m,
        [](const JsonValue &v, const QString &k) {
            QStringList out;
            for (const JsonValue &item : json::toArray(v, k))
                out.append(json::toText(item, k));
            return out;
        },
        [](const QStringList &l) { return JsonValue(JsonArray::fromStringList(l)); }, RowForm::JsonText);
}

// A JSON object kept as it is; JSON text in the row.
template <class T>
Field<T> jsonObject(const char *key, JsonObject T::*m)
{
    return record_detail::make<T, JsonObject>(
        key, m, [](const JsonValue &v, const QString &k) { return json::toObject(v, k); },
        [](const JsonObject &o) { return JsonValue(o); }, RowForm::JsonText);
}

// A JSON array kept as it is; JSON text in the row.
template <class T>
Field<T> jsonArray(const char *key, JsonArray T::*m)
{
    return record_detail::make<T, JsonArray>(
        key, m, [](const JsonValue &v, const QString &k) { return json::toArray(v, k); },
        [](const JsonArray &a) { return JsonValue(a); }, RowForm::JsonText);
}

// A field with its own reading and writing.
template <class T, class M>
Field<T> custom(const char *key, M T::*m, std::function<M(const JsonValue &, const QString &)> from,
                std::function<JsonValue(const M &)> to, RowForm row = RowForm::Plain)
{
    return record_detail::make<T, M>(key, m, std::move(from), std::move(to), row);
}

// --- the four forms -------------------------------------------------------

namespace record_detail {
template <class T>
const QHash<QString, qsizetype> &fieldIndex()
{
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> out;
        const Fields<T> &fields = T::fields();
        for (qsizetype i = 0; i < qsizetype(fields.size()); ++i)
            out.insert(fields[size_t(i)].key, i);
        return out;
    }();
    return index;
}

template <class T>
void checkRequired(const Fields<T> &fields, const std::vector<bool> &seen)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].isRequired && !seen[i])
            throw ModelError(QStringLiteral("\"%1\": required key is missing").arg(fields[i].key));
    }
}
} // namespace record_detail

template <class T>
T readJson(const JsonObject &object)
{
    T out{};
    const Fields<T> &fields = T::fields();
    const auto &index = record_detail::fieldIndex<T>();
    std::vector<bool> seen(fields.size(), false);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto found = index.constFind(it.key().toString());
        if (found == index.constEnd() || json::isNullish(it.value()))
            continue;
        const Field<T> &f = fields[size_t(*found)];
        f.read(out, it.value());
        seen[size_t(*found)] = true;
    }
    record_detail::checkRequired(fields, seen);
    return out;
}

// The same as readJson, with the object taken: each list of records is given
// back item by item as its records are made. The object must be held by the
// caller alone (another holder would make it copied whole).
template <class T>
T readJsonTaking(JsonObject &&object)
{
    T out{};
    const Fields<T> &fields = T::fields();
    const auto &index = record_detail::fieldIndex<T>();
    std::vector<bool> seen(fields.size(), false);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto found = index.constFind(it.key().toString());
        JsonValue value = it.value();
        if (found == index.constEnd() || json::isNullish(value))
            continue;
        const Field<T> &f = fields[size_t(*found)];
        if (f.take) {
            it.value() = JsonValue();
            f.take(out, std::move(value));
        } else {
            f.read(out, value);
        }
        seen[size_t(*found)] = true;
    }
    object = JsonObject();
    record_detail::checkRequired(fields, seen);
    return out;
}

template <class T>
JsonObject writeJson(const T &record)
{
    JsonObject out;
    for (const Field<T> &f : T::fields()) {
        if (f.isWritten)
            out.insert(f.key, f.write(record));
    }
    return out;
}

// Turns one JSON value into the value bound to a column, and back.
QVariant jsonToColumn(const JsonValue &value);
JsonValue columnToJson(const QVariant &value);

namespace record_detail {
// The fields that have a column, in the order a Row holds its keys, each key
// once (of two fields with one key the later, as it would win when inserted
// in turn): a row is then built by appending at its end, without a search per
// column.
template <class T>
const std::vector<size_t> &rowOrder()
{
    static const std::vector<size_t> order = [] {
        const Fields<T> &fields = T::fields();
        std::vector<size_t> out;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].isWritten && fields[i].row != RowForm::None)
                out.push_back(i);
        }
        std::stable_sort(out.begin(), out.end(),
            [&fields](size_t a, size_t b) { return fields[a].key < fields[b].key; });
        std::vector<size_t> unique;
        for (const size_t i : out) {
            if (!unique.empty() && fields[unique.back()].key == fields[i].key)
                unique.back() = i;
            else
                unique.push_back(i);
        }
        return unique;
    }();
    return order;
}

// The value of one field's column.
template <class T>
QVariant columnValue(const Field<T> &f, const T &record)
{
    if (f.writeColumn && f.row != RowForm::None)
        return f.writeColumn(record);
    const JsonValue v = f.write(record);
    switch (f.row) {
    case RowForm::JsonText:
        if (v.isArray() || v.isMap())
            return QString::fromUtf8(json::serialize(v));
        return f.rowWhenNull;
    case RowForm::Flag:
        return qint64(v.isTrue() ? 1 : 0);
    case RowForm::Plain:
    case RowForm::None:
        break;
    }
    return jsonToColumn(v);
}
} // namespace record_detail

template <class T>
Row writeRow(const T &record)
{
    Row out;
    const Fields<T> &fields = T::fields();
    for (const size_t i : record_detail::rowOrder<T>())
        out.insert(out.cend(), fields[i].key, record_detail::columnValue(fields[i], record));
    return out;
}

// The column `key` of a record's row, as writeRow writes it; an invalid
// value when the record has no such column.
template <class T>
QVariant writeColumnOf(const T &record, const QString &key)
{
    const auto &index = record_detail::fieldIndex<T>();
    const auto found = index.constFind(key);
    if (found == index.constEnd())
        return {};
    const Field<T> &f = T::fields()[size_t(*found)];
    if (!f.isWritten || f.row == RowForm::None)
        return {};
    return record_detail::columnValue(f, record);
}

// The columns of a record's row, in the order a Row holds them.
template <class T>
const QStringList &rowColumns()
{
    static const QStringList columns = [] {
        QStringList out;
        for (const size_t i : record_detail::rowOrder<T>())
            out.append(T::fields()[i].key);
        return out;
    }();
    return columns;
}

// The values of a record's row, in the order of rowColumns(): the row without
// a map around it.
template <class T>
QVariantList writeValues(const T &record)
{
    const Fields<T> &fields = T::fields();
    const std::vector<size_t> &order = record_detail::rowOrder<T>();
    QVariantList out;
    out.reserve(qsizetype(order.size()));
    for (const size_t i : order)
        out.append(record_detail::columnValue(fields[i], record));
    return out;
}

// Turns a row into the JSON object that the JSON reader takes; the JSON text
// columns are decoded, empty text or null leaving the field empty.
template <class T>
JsonObject rowToJson(const Row &row)
{
    JsonObject object;
    const auto &index = record_detail::fieldIndex<T>();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const auto found = index.constFind(it.key());
        if (found != index.constEnd() && T::fields()[size_t(*found)].row == RowForm::JsonText) {
            const QString text = it->isNull() ? QString() : it->toString();
            if (!text.isEmpty())
                object.insert(it.key(), json::parse(text.toUtf8()));
            continue;
        }
        object.insert(it.key(), columnToJson(*it));
    }
    return object;
}

namespace record_detail {
// Reads the columns of one row as readJson(rowToJson(row)) would, with the
// same result and the same error, but without building the JSON object: a
// text column of a text field is taken as it is, and every other value is
// read through its JSON reader, in column order, after all JSON text columns
// are parsed. `each(visit)` calls visit(field index or -1, value) for each
// column, in the order a Row holds them.
template <class T, class Each>
T readColumns(qsizetype count, Each each)
{
    T out{};
    const Fields<T> &fields = T::fields();
    std::vector<bool> seen(fields.size(), false);
    std::vector<std::pair<size_t, JsonValue>> pending;
    pending.reserve(size_t(count));
    each([&](qsizetype found, const QVariant &value) {
        if (found < 0)
            return;
        const size_t at = size_t(found);
        const Field<T> &f = fields[at];
        if (f.row == RowForm::JsonText) {
            const QString text = value.isNull() ? QString() : value.toString();
            // Most such columns hold an empty list: no parser needed for it.
            if (text == QLatin1String("[]"))
                pending.emplace_back(at, JsonValue(JsonArray()));
            else if (!text.isEmpty())
                pending.emplace_back(at, json::parse(text.toUtf8()));
            return;
        }
        if (value.isNull())
            return;
        if (f.readText && value.typeId() == QMetaType::QString) {
            f.readText(out, value.toString());
            seen[at] = true;
            return;
        }
        pending.emplace_back(at, columnToJson(value));
    });
    for (const auto &[at, value] : pending) {
        if (json::isNullish(value))
            continue;
        fields[at].read(out, value);
        seen[at] = true;
    }
    checkRequired(fields, seen);
    return out;
}
} // namespace record_detail

template <class T>
T readRow(const Row &row)
{
    const auto &index = record_detail::fieldIndex<T>();
    return record_detail::readColumns<T>(row.size(), [&](const auto &visit) {
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            const auto found = index.constFind(it.key());
            visit(found == index.constEnd() ? qsizetype(-1) : *found, *it);
        }
    });
}

// Reads rows by position, all with the same columns (in the order a Row holds
// them), as readRow reads each as a Row: the field of each column is found
// once for all rows.
template <class T>
class RowReader
{
public:
    explicit RowReader(const QStringList &columns)
    {
        const auto &index = record_detail::fieldIndex<T>();
        _fieldAt.reserve(size_t(columns.size()));
        for (const QString &column : columns)
            _fieldAt.push_back(index.value(column, -1));
    }

    // Throws ModelError as readRow does; a row of another length than the
    // columns is an error too.
    T read(const QVariantList &values) const
    {
        if (size_t(values.size()) != _fieldAt.size())
            throw ModelError(QStringLiteral("a row has %1 values for %2 columns")
                                 .arg(values.size())
                                 .arg(qsizetype(_fieldAt.size())));
        return record_detail::readColumns<T>(values.size(), [&](const auto &visit) {
            for (qsizetype i = 0; i < values.size(); ++i)
                visit(_fieldAt[size_t(i)], values.at(i));
        });
    }

private:
    std::vector<qsizetype> _fieldAt;
};

// Value records nested in an entity (not stored on their own).
template <class T>
struct JsonRecord
{
    static T fromJson(const JsonObject &object) { return readJson<T>(object); }
    // Taking the object, which no one else holds: see readJsonTaking.
    static T fromJsonTaking(JsonObject &&object) { return readJsonTaking<T>(std::move(object)); }
    JsonObject toJson() const { return writeJson(static_cast<const T &>(*this)); }
    bool operator==(const JsonRecord &) const = default;
};

// Stored entities.
template <class T>
struct PosRecord : PosModel
{
    static T fromJson(const JsonObject &object) { return readJson<T>(object); }
    static T fromJsonDB(const Row &row) { return readRow<T>(row); }
    JsonObject toJson() const override { return writeJson(static_cast<const T &>(*this)); }
    Row toJsonDB() const override { return writeRow(static_cast<const T &>(*this)); }
    // The row form by position: its columns, and a record's values in their order.
    static const QStringList &dbColumns() { return rowColumns<T>(); }
    QVariantList toDbValues() const { return writeValues(static_cast<const T &>(*this)); }
    bool operator==(const PosRecord &) const = default;
};

} // namespace quelby
