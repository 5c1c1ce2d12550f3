/*
 * Translates single values and comma-separated lists between their outside form and the one used
 * in memory. The zero date and the zero UUID become empty text on reading, and lists lose their
 * empty or zero entries in both directions.
 */
#include "models/helpers/converters.h"

#include "models/helpers/uuid_gen.h"

namespace quelby {

// True, 1 and 1.0 count as true; other values, such as 2, null or a text, give false.
bool BoolConverter::fromJson(const JsonValue &value)
{
    if (value.isBool())
        return value.isTrue();
    if (value.isInteger())
        return value.toInteger() == 1;
    return value.isDouble() && value.toDouble() == 1.0;
}

QString DateConverter::fromJson(const QString &text)
{
    return text == QStringView(kZeroDate) ? QString() : text;
}

// A zero date is never written, and an empty date stays empty, unlike an empty UUID.
QString DateConverter::toJson(const QString &text)
{
    return fromJson(text);
}

QString UuidConverter::fromJson(const QString &text)
{
    return text == QStringView(kZeroUuid) ? QString() : text;
}

QString UuidConverter::toJson(const QString &text)
{
    // One shared copy of the zero UUID, not a new text for every empty id.
    static const QString zero = QStringView(kZeroUuid).toString();
    return text.isEmpty() ? zero : text;
}

// Pieces are trimmed before the check, so "a, ,b" gives "a" and "b".
QStringList UuidsConverter::fromJson(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

QString UuidsConverter::toJson(const QStringList &list)
{
    QStringList kept;
    for (const QString &item : list) {
        if (!item.isEmpty())
            kept.append(item);
    }
    return kept.join(u',');
}

QList<qint64> IdsConverter::fromJson(const QString &text)
{
    QList<qint64> out;
    for (const QString &piece : text.split(u',')) {
        bool ok = false;
        // A piece that is no number or does not fit 64 bits clears `ok` and is skipped: "7,x,0,12"
        // gives 7 and 12.
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (ok && id != 0)
            out.append(id);
    }
    return out;
}

QString IdsConverter::toJson(const QList<qint64> &list)
{
    QStringList kept;
    for (qint64 id : list) {
        if (id != 0)
            kept.append(QString::number(id));
    }
    return kept.join(u',');
}

} // namespace quelby
