#pragma once

#include "models/pos_menu.h"
#include "models/pos_order_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace quelby {

class MenuModifiers;
class OrderItemForm;
class OrderProvider;
class ProviderTree;

// The modifiers section of the line editor: the product's option group and
// extras for the edited line (or, for a multi-component product, for the
// component being edited), within the restaurant's limits: a limit per
// modifier category, else the product's own; a single choice is replaced in
// one write; a full group refuses more.
class OrderItemModifiers : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kZeroId = QStringLiteral("00000000-0000-0000-0000-000000000000");

    OrderItemModifiers(OrderItemForm &form, ProviderTree &providers, OrderProvider &engine, PosMenu product,
        bool embedded, QWidget *parent = nullptr);

    const QString &componentId() const { return _componentId; }
    MenuModifiers *chooser() const { return _chooser; }
    // The line the section edits now; none when it is gone.
    std::optional<PosOrderItem> target(const QString &componentId) const;
    // The limit of an extra: its modifier category's, else the product's.
    qint64 limitOf(const PosMenu &extra) const;
    void refresh();

    QCoro::Task<> clcExtraPlus(PosMenu entry, QString componentId, qint64 weight = 0, double price = 0);
    QCoro::Task<> clcExtraMinus(PosMenu entry, QString componentId);

private:
    // What a modifier's tap works on: the engine, the restaurant, the
    // product and the editor's line; none of it goes with the editor.
    struct Scope
    {
        QPointer<OrderProvider> engine;
        ProviderTree *providers;
        PosMenu product;
        PosOrderItem item;
    };
    static std::optional<PosOrderItem> targetOf(
        const OrderProvider &engine, const PosOrderItem &item, const QString &componentId);
    static qint64 limitIn(ProviderTree &providers, const PosMenu &product, const PosMenu &extra);
    // The extra's addition from the point after a component switch: a
    // weight or price asked first, then one engine call, in the editor's
    // frame while it is there.
    static QCoro::Task<> plusExtra(Scope scope, QPointer<OrderItemModifiers> self, QPointer<QWidget> host,
        PosMenu entry, QString componentId, qint64 weight, double price);

    // The chooser of the product's entries as the menu has them now.
    MenuModifiers *makeChooser();
    // The entry as the menu has it now (another download may have changed its
    // price or taken it off the product); none when it is gone.
    static std::optional<PosMenu> currentEntry(ProviderTree &providers, const PosMenu &entry);

    OrderItemForm &_form;
    ProviderTree &_providers;
    OrderProvider &_engine;
    PosMenu _product;
    QString _componentId;
    // The product's entries the chooser was drawn from.
    QList<PosMenu> _drawn;
    MenuModifiers *_chooser;
};

} // namespace quelby
