#pragma once

#include "models/helpers/json.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace quelby {

// Flags: true only for JSON true or a number equal to 1.
struct BoolConverter
{
    static bool fromJson(const JsonValue &value);
    static bool toJson(bool flag) { return flag; }
};

// The server's zero date means "no date" and reads as empty text.
struct DateConverter
{
    static QString fromJson(const QString &text);
    static QString toJson(const QString &text);
};

// The zero UUID means "none": empty text in memory, the zero UUID on the wire.
struct UuidConverter
{
    static QString fromJson(const QString &text);
    static QString toJson(const QString &text);
};

// A comma text of UUIDs.
struct UuidsConverter
{
    static QStringList fromJson(const QString &text);
    static QString toJson(const QStringList &list);
};

// A comma text of integer ids; unreadable pieces and zeros are dropped.
struct IdsConverter
{
    static QList<qint64> fromJson(const QString &text);
    static QString toJson(const QList<qint64> &list);
};

} // namespace quelby
