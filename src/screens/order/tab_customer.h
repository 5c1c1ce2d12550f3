#pragma once

#include "screens/order/customer_controls.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace quelby {

class CustomerForm;
class CustomerInfo;
class CustomerList;
class OrderProvider;
class ProviderTree;
class RoundedBox;
class WideWatcher;

// The order screen's customer tab: it arranges the customer search list,
// the card of the selected customer and the new or edit form, keeps which
// customer is selected and which of them shows, and after a customer was
// attached moves the screen on (to the receipt, or to the delivery tab when
// the address has no delivery zone). The controls do the work.
class TabCustomer : public QWidget
{
    Q_OBJECT
public:
    TabCustomer(ProviderTree &providers, OrderProvider &engine, OrderTabSwitch tabSelected,
        QWidget *parent = nullptr);

    QString selectedId() const { return _selectedId; }
    bool listCollapsed() const { return _listCollapsed; }
    bool newMode() const { return _newMode; }
    bool editMode() const { return _editMode; }
    // Paid, locked, read-only after a paid part, or from an outside channel.
    bool closed() const;

    // The controls on show; null when hidden.
    CustomerList *listControl() const;
    CustomerInfo *infoControl() const;
    CustomerForm *formControl() const;
    // The white column of the card (also shown empty).
    QWidget *cardColumn() const;

    void listToggle(bool collapsed);
    void onSelected(const QString &clientId);
    void onNewMode(bool on = true, const QString &startText = {});
    void onEditMode(const std::optional<PosClient> &client = std::nullopt);
    void onClientChanged(const QString &clientId);

private:
    void rebuild();

    ProviderTree &_providers;
    OrderProvider &_engine;
    OrderTabSwitch _tabSelected;
    WideWatcher *_wide;
    QHBoxLayout *_row;

    QString _selectedId;
    bool _listCollapsed = false;
    bool _newMode = false;
    bool _editMode = false;
    std::optional<PosClient> _editing;
    QString _startText;
    bool _closed = false;

    // The list stays while it is shown, so a search typed into it and its
    // results survive a selection or a fold; it is made anew when it shows
    // again. The card is made for each customer, the form for each mode.
    QPointer<CustomerList> _list;
    QPointer<RoundedBox> _card;
    QPointer<CustomerInfo> _info;
    QString _infoId;
    QPointer<RoundedBox> _formBox;
    QPointer<CustomerForm> _form;
    bool _formForEdit = false;
};

} // namespace quelby
