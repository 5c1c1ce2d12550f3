#pragma once

#include "standin_accounts.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

namespace quelby::standin {

// The card terminals of the restaurants (fixture "dojo.json") and the
// payments and refunds started on them.
//
// A started transaction moves one step further at each status query, as a
// terminal would while the guest presents the card. Like a payment sandbox,
// the amount's cents choose the outcome:
//   .13  declined ("F")
//   .21  the terminal asks for the result by hand ("M") until it is given
//   .31  the terminal asks to verify the signature ("V") until answered
//   any other amount is approved ("S").
// Refunds are approved. A cancel ends a running transaction as failed.
// A test may script the terminal instead: every transaction started after
// script() answers the given statuses one per status query, in order, the
// last one holding ("A", "S", "F", "M", "V", "R" or any other letter; "A:PRESENT_CARD" adds a
// message key). An answer by hand or to the signature check then ends the
// transaction as usual. So a test makes the terminal decline ({"F"}), never
// decide ({"A"}), or, with setCheckDelay, answer slowly.
class StandinCardTerminals
{
public:
    using Account = StandinAccounts::Account;

    StandinCardTerminals();

    // Each takes the restaurant record (already checked for the caller).
    QJsonObject pay(const Account &caller, const QJsonObject &restaurant, const QJsonObject &request);
    QJsonObject check(const QJsonObject &restaurant, const QString &id);
    QJsonObject cancel(const QJsonObject &restaurant, const QJsonObject &request);
    QJsonObject manual(const QJsonObject &restaurant, const QJsonObject &request);
    QJsonObject verification(const QJsonObject &restaurant, const QJsonObject &request);
    QJsonObject refund(const QJsonObject &restaurant, const QJsonObject &request);
    QJsonObject terminals(const QJsonObject &restaurant) const;

    // For tests: how many payments and refunds were started in all.
    int started() const;
    // For tests: the ids of the payments started for an order.
    QStringList payments(const QString &orderId) const;
    // For tests: the invoice the start of a payment was answered with.
    QJsonObject startInvoice(const QString &id) const;
    // For tests: the guest ends a payment at the terminal (approved or
    // declined) without a status query.
    void decide(const QString &id, bool approved);
    // For tests: the statuses of the transactions started from now on; an
    // empty list goes back to the outcome by the amount's cents.
    void script(const QStringList &statuses);
    // For tests: every status query waits this long before it answers.
    void setCheckDelay(int ms);
    // For tests: the money the terminals took, amount and tips of every
    // payment they approved (refunds not deducted), of one order or of all.
    double taken(const QString &orderId = {}) const;
    // For tests: the money the approved refunds gave back (the whole
    // charge of the payment refunded), of one order or of all.
    double givenBack(const QString &orderId = {}) const;

private:
    struct Step
    {
        QString status;
        QString msg;
    };
    struct Transaction
    {
        QString restaurantId;
        bool refund = false;
        QList<Step> steps; // the last one holds until an answer moves it on
        qsizetype at = -1; // the step shown by the last query
        bool refunded = false;
        QString orderId;
        double charge = 0; // amount and tips of a payment, or of the payment a refund gives back
        bool approved = false;
        QJsonObject invoice; // of a payment: the one its start was answered with
    };

    Transaction &find(const QJsonObject &restaurant, const QString &id);
    QString start(const QJsonObject &restaurant, const QJsonObject &request, bool refund, double amount);
    static void finish(Transaction &transaction, const QString &status, const QString &msg);
    static QString restaurantId(const QJsonObject &restaurant);

    mutable std::mutex _mutex;
    QHash<QString, QJsonArray> _terminals; // by restaurant id
    QHash<QString, Transaction> _transactions; // by id
    QList<Step> _script;
    int _checkDelayMs = 0;
};

} // namespace quelby::standin
