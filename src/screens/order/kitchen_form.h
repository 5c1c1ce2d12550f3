#pragma once

#include "models/pos_order_item.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>
#include <map>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace quelby {

class OrderProvider;
class ProviderTree;
class SmallButton;

// "Send to kitchen": the open order's lines not sent yet, listed by kitchen
// station, each with a tick and a serving (1 to 3). "Confirm" sends the
// ticked lines (and, at a bar-mode table, the bar station's lines as already
// served) in one write, then hands the committed lines to `onPrint`, which
// queues their tickets even when the form has gone meanwhile.
class KitchenForm : public QWidget
{
    Q_OBJECT
public:
    using OnPrint = std::function<void(const QList<PosOrderItem> &sent)>;

    struct Options
    {
        OnPrint onPrint {}; // absent when no printer is switched on
        bool hasPrinters = false;
    };

    KitchenForm(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent = nullptr);

    // Line key to serving: the lines and options to send, and those sent as
    // already served.
    const QMap<QString, qint64> &selected() const { return _selected; }
    const QMap<QString, qint64> &barLines() const { return _bar; }
    QList<qint64> listedStations() const { return _stations; }
    bool busy() const { return _busy; }
    QCheckBox *tick(const QString &key) const { return _ticks.value(key); }
    QAbstractButton *feedButton(const QString &key, int feed) const;
    SmallButton *confirmButton() const { return _confirm; }
    // The rows marked as not having reached the kitchen: "key=text".
    QStringList troubleShown() const;

    void toggle(const QString &key);
    void setFeed(const QString &key, qint64 feed);
    QCoro::Task<> save();

private:
    void load();
    void build();
    // Marks the lines whose last ticket failed or may have printed.
    QCoro::Task<> loadTrouble();
    void refresh();
    // The line and, for a multi-component product, every member of its group.
    QList<PosOrderItem> groupOf(const QString &key) const;

    ProviderTree &_providers;
    OrderProvider &_engine;
    Options _options;
    std::map<qint64, QList<PosOrderItem>> _byStation;
    QMap<QString, QList<PosOrderItem>> _members;
    QMap<QString, QList<PosOrderItem>> _optionsByLine;
    QMap<QString, PosOrderItem> _lines;
    QMap<QString, qint64> _selected;
    QMap<QString, qint64> _bar;
    bool _barMode = false;
    QList<qint64> _stations;
    bool _busy = false;
    QVBoxLayout *_list;
    QMap<QString, QCheckBox *> _ticks;
    QMap<QString, QList<QAbstractButton *>> _feeds;
    struct Trouble
    {
        QLabel *label = nullptr;
        QString item; // the line's identity as the journal keeps it
    };
    QMap<QString, Trouble> _trouble;
    SmallButton *_confirm;
};

} // namespace quelby
