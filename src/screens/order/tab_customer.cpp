/*
 * Lays out the customer tab of an order: the customer list beside the card of the selected
 * customer when there is width for both, one of the two when there is not, or the new or edit form
 * in place of both. The handlers change the state fields and call rebuild, which keeps the
 * controls that still fit, discards the others and fills the row again. The controls call back
 * into these handlers, so a rebuild may run inside a callback of the very control it removes.
 */
#include "screens/order/tab_customer.h"

#include "orders/order_provider.h"
#include "screens/customers/customer_form.h"
#include "screens/customers/customer_info.h"
#include "screens/customers/customer_list.h"
#include "widget/rounded_box.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Owned by the tab from the start: a panel it never shows is deleted with it.
RoundedBox *whitePanel(const QString &name, QWidget *owner)
{
    auto *panel = new RoundedBox(Qt::white, 5, RoundedBox::Corners::all, owner);
    panel->setObjectName(name);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return panel;
}

// A control may be the one whose callback led here: it goes after the
// callback has returned.
template <class T> void discard(QPointer<T> &control)
{
    if (control) {
        control->hide();
        control->deleteLater();
    }
    // The tab's own pointer is cleared at once although the deletion is deferred, so the same
    // rebuild can already put a new control in its place.
    control = nullptr;
}

// Puts the one control into its white panel, replacing what was there.
void fill(RoundedBox *panel, QWidget *control)
{
    // The cast relies on whitePanel giving its panels a QVBoxLayout. A discarded control may still
    // be in it, but it is hidden and takes no space.
    auto *column = static_cast<QVBoxLayout *>(panel->layout());
    column->addWidget(control, 1);
}

} // namespace

TabCustomer::TabCustomer(
    ProviderTree &providers, OrderProvider &engine, OrderTabSwitch tabSelected, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _tabSelected(std::move(tabSelected))
    , _wide(new WideWatcher(this))
    , _row(new QHBoxLayout(this))
{
    setObjectName(u"tabCustomer"_s);
    _row->setContentsMargins(16, 16, 16, 16);
    _row->setSpacing(16);
    const auto &order = _engine.order();
    _selectedId = order ? order->clientId : QString();
    // An order that already has a customer opens with the list folded.
    _listCollapsed = !_selectedId.isEmpty();
    _closed = closed();
    // Engine changes that do not open or close the tab for editing leave the row as it stands.
    connect(&_engine, &OrderProvider::changed, this, [this] {
        if (closed() != _closed)
            rebuild();
    });
    connect(_wide, &WideWatcher::wideChanged, this, &TabCustomer::rebuild);
    rebuild();
}

bool TabCustomer::closed() const
{
    if (_engine.readOnly() || _engine.locked())
        return true;
    const auto &order = _engine.order();
    // Without an order there is no status to read, so the engine's external flag decides alone.
    if (!order)
        return _engine.isExternal();
    return order->status == OrderStatus::paid || !order->externalSystem.isEmpty()
        || order->courierType == CourierType::external;
}

CustomerList *TabCustomer::listControl() const
{
    return _list.data();
}

CustomerInfo *TabCustomer::infoControl() const
{
    return _info.data();
}

CustomerForm *TabCustomer::formControl() const
{
    return _form.data();
}

QWidget *TabCustomer::cardColumn() const
{
    // The panel lives on while hidden, so it counts as a column just while it is shown.
    return _card && !_card->isHidden() ? _card.data() : nullptr;
}

void TabCustomer::listToggle(bool collapsed)
{
    _listCollapsed = collapsed;
    rebuild();
}

void TabCustomer::onSelected(const QString &clientId)
{
    _selectedId = clientId;
    // An empty id is the way back from the card: the list unfolds so that another customer can be
    // picked.
    if (clientId.isEmpty())
        _listCollapsed = false;
    rebuild();
}

void TabCustomer::onNewMode(bool on, const QString &startText)
{
    _newMode = on;
    if (on) {
        _listCollapsed = true;
        _startText = startText;
    } else {
        _listCollapsed = false;
    }
    rebuild();
}

void TabCustomer::onEditMode(const std::optional<PosClient> &client)
{
    // A client opens the edit form; an empty value closes it and unfolds the list again.
    _editing = client;
    _editMode = client.has_value();
    _listCollapsed = _editMode;
    rebuild();
}

void TabCustomer::onClientChanged(const QString &clientId)
{
    // An empty id unfolds the list and leaves the selection and the form modes alone.
    if (clientId.isEmpty()) {
        _listCollapsed = false;
        rebuild();
        return;
    }
    // Asked before anything changes: the answer decides where to go.
    const bool zoneMissing = _engine.isDeliveryZoneMissing();
    _selectedId = clientId;
    _listCollapsed = true;
    _newMode = false;
    // Remembered before the mode is cleared, because it decides the switch below: after an edit
    // the staff stay on this tab, unless the delivery zone is missing.
    const bool wasEditing = _editMode;
    _editMode = false;
    _editing.reset();
    rebuild();
    if (!_tabSelected)
        return;
    // The switch replaces this tab: nothing of it is touched afterwards.
    if (zoneMissing)
        _tabSelected(OrderTab::delivery, false, true);
    else if (!wasEditing)
        _tabSelected(OrderTab::receipt, false, false);
}

void TabCustomer::rebuild()
{
    // Records the state this layout is drawn for; the handler of engine changes compares against
    // it.
    _closed = closed();
    const bool wide = _wide->wide();
    const bool formMode = _newMode || _editMode;
    // The callbacks hold this pointer instead of the tab itself, so a call that comes after the
    // tab is gone does nothing.
    QPointer<TabCustomer> self(this);

    // This deletes just the layout items. The widgets remain children of the tab and are added
    // again below if they are still wanted.
    while (_row->count() > 0)
        delete _row->takeAt(0);

    // The search list.
    const bool listShown = (wide || _selectedId.isEmpty()) && !formMode;
    // One set of arguments serves both a new list and a kept one, so both end up in the same
    // state.
    const CustomerListArgs listArgs {.selectedId = _selectedId,
        .collapsed = _listCollapsed || _closed,
        .greyed = false,
        .disabled = _closed,
        .onSelected =
            [self](const QString &id) {
                if (self)
                    self->onSelected(id);
            },
        .onToggle =
            [self](bool collapsed) {
                if (self)
                    self->listToggle(collapsed);
            },
        .onNewMode =
            [self](bool on, const QString &text) {
                if (self)
                    self->onNewMode(on, text);
            }};
    if (!listShown)
        discard(_list);
    // A list made in this pass has its arguments already; a kept one receives them at the end.
    bool listMade = false;
    if (listShown) {
        if (!_list) {
            _list = CustomerControls::list(_providers, _engine, listArgs);
            listMade = true;
        }
        // Folded, its own maximum width keeps it to the search button.
        _row->addWidget(_list, 1);
    }

    // The card of the selected customer, on its white panel.
    const bool cardShown = (wide || !_selectedId.isEmpty()) && !formMode;
    if (!_card)
        _card = whitePanel(u"customerCard"_s, this);
    if (!cardShown || _infoId != _selectedId) {
        // The card's content also goes whenever the card is hidden, as it is during an edit, so
        // the same customer gets a new control afterwards.
        discard(_info);
    }
    if (cardShown && !_info && !_selectedId.isEmpty()) {
        _infoId = _selectedId;
        _info = CustomerControls::info(_providers, _engine,
            {.clientId = _selectedId,
                .onBack =
                    [self] {
                        if (self)
                            self->onSelected(QString());
                    },
                .onClientChanged =
                    [self](const QString &id) {
                        if (self)
                            self->onClientChanged(id);
                    },
                .tabSelected = _tabSelected,
                .onEditMode =
                    [self](const std::optional<PosClient> &client) {
                        if (self)
                            self->onEditMode(client);
                    }});
        fill(_card, _info);
    }
    // On a wide screen without a selected customer the panel is shown empty.
    _card->setVisible(cardShown);
    if (cardShown)
        _row->addWidget(_card, 3);

    // The new or edit form, in place of both.
    if (!formMode || _formForEdit != _editMode) {
        // A form stays as long as its mode does, so a rebuild caused by a new width does not lose
        // what was typed. Going from new to edit, or back, needs another form.
        discard(_form);
    }
    if (!_formBox)
        _formBox = whitePanel(u"customerFormPanel"_s, this);
    if (formMode && !_form) {
        _formForEdit = _editMode;
        CustomerFormArgs args {.client = _editMode ? _editing : std::nullopt,
            .onCancel =
                [self, edit = _editMode] {
                    if (!self)
                        return;
                    // The mode is the one the form was made for, captured at that time, so
                    // cancelling leaves that mode whatever the fields say by then.
                    if (edit)
                        self->onEditMode(std::nullopt);
                    else
                        self->onNewMode(false);
                },
            .onClientChanged =
                [self](const QString &id) {
                    if (self)
                        self->onClientChanged(id);
                },
            .startText = _editMode ? QString() : _startText};
        _form = CustomerControls::form(_providers, _engine, std::move(args));
        fill(_formBox, _form);
    }
    // Outside form mode the panel is not in the row but still a child of the tab, so it has to be
    // hidden or it would lie over the other controls.
    _formBox->setVisible(formMode);
    if (formMode)
        _row->addWidget(_formBox, 3);
    _row->addStretch(0);
    // Once the row stands: an unfolding list measures the width it gets.
    if (_list && !listMade)
        CustomerControls::update(*_list, listArgs);
}

} // namespace quelby
