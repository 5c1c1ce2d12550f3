#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>

namespace quelby {

// How the order screen's parts report a failed action: the log line
// "<part> <action> DatabaseException" (or " NetworkException <status>", or
// " error"), and the text to show in the interface language: the fixed
// database message, the message a server failure's key names, the message of
// an engine refusal, or else the failure's own text.
class OrderFailure
{
    Q_DECLARE_TR_FUNCTIONS(quelby::OrderFailure)
public:
    static QString report(const QString &part, const QString &action, const std::exception &error);
    static QString databaseText();

    OrderFailure() = delete;
};

} // namespace quelby
