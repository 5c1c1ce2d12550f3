#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class NumericPadButton;
class OrderProvider;
class ProviderTree;
class SmallButton;

// The count keys "2" to "11" of the split forms, in a strip that scrolls
// sideways; the key of the chosen count is active.
class SplitCountKeys : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFirst = 2;
    static constexpr int kLast = 11;

    explicit SplitCountKeys(std::function<void(qint64)> onCount, QWidget *parent = nullptr);

    NumericPadButton *key(qint64 count) const;
    // Marks the chosen count; `allowed` says which keys may be tapped.
    void update(qint64 chosen, bool busy, const std::function<bool(qint64)> &allowed = {});

private:
    QList<NumericPadButton *> _keys;
};

// The equal split of the open order: the waiter picks a number of bills, sees
// what each bill will be charged of the amount still due (as the engine
// builds the shares, with the service charge) and saves the split. A count
// whose last bill would come out below zero cannot be chosen.
class SplitEqualForm : public QWidget
{
    Q_OBJECT
public:
    SplitEqualForm(ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);

    qint64 count() const { return _count; }
    double amount() const { return _amount; }
    const QList<double> &bills() const { return _bills; }
    bool busy() const { return _busy; }
    SplitCountKeys *keys() const { return _keys; }
    SmallButton *saveButton() const { return _save; }
    // The amount texts of the bill cards on show, bill 1 first.
    QStringList billTexts() const;

    void setPerson(qint64 count);
    QCoro::Task<> save();

private:
    void rebuild();
    // No bill below zero: the guests never pay more than is due.
    static bool possible(const QList<double> &bills);

    ProviderTree &_providers;
    OrderProvider &_engine;
    qint64 _count = 0;
    double _amount = 0;
    QList<double> _bills;
    bool _busy = false;
    SplitCountKeys *_keys;
    QWidget *_billsHost;
    QVBoxLayout *_billsColumn;
    SmallButton *_save;
};

} // namespace quelby
