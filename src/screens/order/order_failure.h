#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>

namespace quelby {

// How the order screen's parts report a failed action: the log line
// "<part> <action> DatabaseException" (or " error"), and the text to show:
// for a database failure the fixed message in the interface language, for
// any other the failure's own text (the engine's refusal codes included).
class OrderFailure
{
    Q_DECLARE_TR_FUNCTIONS(quelby::OrderFailure)
public:
    static QString report(const QString &part, const QString &action, const std::exception &error);
    static QString databaseText();

    OrderFailure() = delete;
};

} // namespace quelby
