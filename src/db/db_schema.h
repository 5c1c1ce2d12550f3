#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quelby {

class DbConnection;

// The layout of the local database: 37 tables at version 85, and the steps
// that bring an older file (version 46 onwards) up to it.
class DbSchema
{
public:
    static constexpr int kVersion = 87;
    static constexpr int kFirstStep = 46;

    struct Table
    {
        QString name;
        // "name TYPE" per column, comma-separated; "PRIMARY KEY" after the type
        // marks the key, any other word after it is the default.
        QString columns;
        // The columns of a key made of several, in order; empty where one
        // column is marked as the key.
        QString key = {};
    };

    // Every table, in creation order.
    static const QList<Table> &tables();
    static QStringList tableNames();

    // "CREATE TABLE IF NOT EXISTS" for one table of the list.
    static QString createStatement(const QString &table);
    // The statements of one upgrade step, in order.
    static QStringList stepStatements(int step);
    // Look-up indexes made at every opening of a current file; not part of
    // the versioned layout.
    static QStringList indexStatements();

    // Builds every table on a new file.
    static void create(DbConnection &db);
    // Runs each step that the upgrade from oldVersion to newVersion needs, in
    // ascending order.
    static void upgrade(DbConnection &db, int oldVersion, int newVersion);
};

} // namespace quelby
