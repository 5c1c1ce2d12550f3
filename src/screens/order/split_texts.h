#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>

namespace quelby {

class OrderProvider;

// The texts the split and part payment forms share, among them the
// failure texts: a database failure gets the data message, the engine's "item_unassigned" and
// "item_not_found" refusals their own texts, and everything else (a lock
// refusal included) the general apology. Logs "<part> <action> ..." first.
class SplitTexts
{
    Q_DECLARE_TR_FUNCTIONS(quelby::SplitTexts)
public:
    static QString report(const QString &part, const QString &action, const std::exception &error);
    static QString text(const std::exception &error);
    // What the staff read when the engine split nothing without a failure:
    // a bill of the order was paid meanwhile (here or on another till), or
    // the order is no longer the open one of this session.
    static QString notSplit(const OrderProvider &engine);
    // "Bill #" and the bill's number.
    static QString bill(qint64 person);
    // The heading of the units no bill lists.
    static QString unassigned();
    static QString save();

    SplitTexts() = delete;
};

} // namespace quelby
