#pragma once

#include "models/pos_order_item.h"
#include "screens/menu/menu_add_screen_arg.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quelby {

class MenuModifiers;
class OrderProvider;
class ProviderTree;
class SmallButton;

// Puts one product together before it goes on the open order: its option,
// its extras within the limits of their modifier categories or, for a
// multi-component product, each component with its extras. The footer shows
// the running subtotal; "Add to the order" hands everything to the order
// engine in one call. Shown in a form dialog (isDialog) or on the page of
// "/menu-add". Nothing is stored before "Add to the order" succeeds.
class MenuAddForm : public QWidget
{
    Q_OBJECT
public:
    MenuAddForm(ProviderTree &providers, MenuAddScreenArg arg, bool isDialog, QWidget *parent = nullptr);

    // The choices as they stand.
    const QStringList &keys() const { return _keys; }
    const QString &currentKey() const { return _currentKey; }
    bool isMultiComponent() const { return _multi; }
    PosOrderItem line(const QString &key) const { return _lines.value(key); }
    QList<PosOrderItem> extras(const QString &key) const { return _extras.value(key); }
    QHash<QString, double> freeAmounts() const { return _free; }
    double subtotal() const { return _subtotal; }
    bool isMissing(const QString &key) const { return _missing.contains(key); }
    bool isBusy() const { return _busy; }

    MenuModifiers *modifiers() const;
    QLabel *subtotalLabel() const { return _subtotalValue; }
    SmallButton *addButton() const { return _add; }
    SmallButton *cancelButton() const { return _cancel; }

    // What the chooser's actions do (also reachable for tests).
    void onAdd(const PosMenu &entry, const QString &key, qint64 weight = 0, double price = 0);
    void onRemove(const PosMenu &entry, const QString &key);
    QCoro::Task<> save();

    // The subtotal as the footer writes it: two decimals, a blank, the currency.
    QString subtotalText() const;

private:
    void open();
    void calcTotal();
    void showChooser();
    void refresh();
    qint64 limitOf(const PosMenu &extra) const;
    QCoro::Task<> saveNow();
    void cancel();
    void closeForm();

    ProviderTree &_providers;
    MenuAddScreenArg _arg;
    bool _isDialog;
    bool _busy = false;
    QStringList _keys;
    QHash<QString, PosOrderItem> _lines;
    QHash<QString, QList<PosOrderItem>> _extras;
    QHash<QString, double> _full;
    QHash<QString, double> _free;
    QString _currentKey;
    bool _multi = false;
    double _subtotal = 0;
    QSet<QString> _missing;

    QScrollArea *_scroll;
    QPointer<MenuModifiers> _modifiers;
    QString _modifiersKey;
    QLabel *_subtotalCaption;
    QLabel *_subtotalValue;
    SmallButton *_cancel = nullptr;
    SmallButton *_add;
};

} // namespace quelby
