#pragma once

#include <QString>

#include <stdexcept>

namespace quelby {

// A failed server call: the HTTP status (or 4001-4004 for the sign-in
// refusals, 401 without a stored session, 500 for time-outs and connection
// failures), the failure text or answer body, and the text catalogue key that
// screens show.
class NetworkException : public std::runtime_error
{
public:
    NetworkException(int code, const QString &details, const QString &message)
        : std::runtime_error(describe(code, details, message).toStdString())
        , code(code)
        , details(details)
        , message(message)
    {
    }

    QString toString() const { return describe(code, details, message); }

    int code;
    QString details;
    QString message;
    // The request may have reached the server, which may have acted on it
    // although no answer came back (a time-out, a connection dropped after
    // sending); false when nothing can have happened there.
    bool mayHaveArrived = false;

private:
    static QString describe(int code, const QString &details, const QString &message)
    {
        return QStringLiteral("{NetworkException: HTTP %1: %2, message: %3}").arg(code).arg(details, message);
    }
};

// A printer transport failed: "no_printer_chosen", "connection_failed" or
// "print_failed".
class PrintException : public std::runtime_error
{
public:
    explicit PrintException(const QString &code)
        : std::runtime_error(code.toStdString())
        , code(code)
    {
    }
    QString code;
};

// An expected refusal ("item_not_found", "item_unassigned") whose message the
// catcher shows itself.
class HandledException : public std::runtime_error
{
public:
    explicit HandledException(const QString &code)
        : std::runtime_error(code.toStdString())
        , code(code)
    {
    }
    QString code;
};

} // namespace quelby
