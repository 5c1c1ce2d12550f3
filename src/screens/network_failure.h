#pragma once

#include "helpers/exceptions.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace quelby {

// How the online screens and the courier app show a failed server call: the
// catalogue's sentence for the failure's key in the message dialog. Status
// 401 offers "Login", which replaces the whole stack by the sign-in screen;
// any other status offers `otherButton` ("retry" unless given), which runs
// `onButton`, and with `switchMode` also "Continue offline".
struct NetworkFailure
{
    std::function<void()> onButton {};
    bool switchMode = false;
    QString otherButton {};

    void show(QWidget *context, const NetworkException &error) const;

    // A server answer whose "status" is not "ok", or that cannot be read, as
    // the failure of status 500 it counts as.
    static NetworkException unexpected();
    // The failure as a NetworkException: itself, or `unexpected()` for any
    // other error.
    static NetworkException of(const std::exception &error);

    static QString loginText();
    static QString retryText();

    // Whether the failed call may have reached the server, which may have
    // acted on it although no answer came back.
    static bool mayHaveArrived(const std::exception &error);
    // Tells that a post may have been carried out although its answer was
    // lost: the message dialog with "OK", its text asked again on each
    // language switch while it is open. Nothing is retried from it.
    static void tellMayHaveHappened(QWidget *context, std::function<QString()> text);
    // Its texts, when the order, or the list, has been read again.
    static QString orderReadAgainText();
    static QString listReadAgainText();
};

} // namespace quelby
