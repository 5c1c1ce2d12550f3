/*
 * Draws the card of one customer, with personal, address and fiscal pages, and lets the user bind
 * the customer or one of the addresses to the open order. The constructor starts a single read of
 * the customer; after that, changes of the engine, the restaurant data and the width all arrive at
 * followStores(), which redraws only when the text from snapshotKey() differs from the last one. A
 * redraw throws the whole body away and builds it anew, so what must outlive it, such as the
 * chosen tab, is kept in members. The two order actions share _busy, which lets one run at a time,
 * and report their outcome through the callbacks in Options.
 */
#include "screens/customers/customer_info.h"

#include "helpers/async.h"
#include "models/helpers/json.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/customers/customer_history.h"
#include "screens/customers/customer_info_parts.h"
#include "screens/order/order_failure.h"
#include "stores/customer_store.h"
#include "widget/assets.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/no_data.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The shortest decimal form with at least one fractional digit (5 -> 5.0).
QString shortDecimal(double value)
{
    // Fifteen significant digits hide binary rounding noise and drop trailing zeros: 12.5 stays
    // "12.5", 5 becomes "5" and then "5.0", while 1e20 comes out as "1e+20" and is left alone.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

// Stacks the blocks in a page that scrolls vertically only. The stretch after them keeps a short
// page's blocks at the top, and an empty list gives a blank page.
QWidget *scrolling(const QList<QWidget *> &blocks)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    for (QWidget *block : blocks)
        column->addWidget(block);
    column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    return scroll;
}

QWidget *col(const QString &label, const QString &value, const QString &icon = {}, bool emphasized = false,
    const QString &suffix = {})
{
    return new CustomerInfoCol(
        {.label = label, .value = value, .suffix = suffix, .icon = icon, .emphasized = emphasized});
}

} // namespace

CustomerInfo::CustomerInfo(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _options(std::move(options))
    , _wide(new WideWatcher(this))
{
    // rebuild() casts layout() to this column, so it has to be in place before loadClient() runs,
    // which draws the loader while still inside the constructor.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&_engine, &OrderProvider::changed, this, &CustomerInfo::followStores);
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, &CustomerInfo::followStores);
    connect(_wide, &WideWatcher::wideChanged, this, &CustomerInfo::followStores);
    // Texts follow a language switch: the card is drawn again.
    followLanguage(this, [this] {
        // The key holds data and no translated texts, so a language switch alone would not change
        // it. A real key contains separators and is never empty, so clearing the old one forces
        // the redraw.
        _shownKey.clear();
        followStores();
    });
    fireAndForget(loadClient(), u"CustomerInfo _loadClient"_s);
}

// Empty when no order is open, just as for an order without a customer.
QString CustomerInfo::orderClientId() const
{
    return _engine.order() ? _engine.order()->clientId : QString();
}

// A paid order counts as locked even if the engine reports neither flag; with no order, the
// engine's two flags decide alone.
bool CustomerInfo::orderLocked() const
{
    const auto &order = _engine.order();
    return _engine.readOnly() || _engine.locked() || (order && order->status == OrderStatus::paid);
}

// True for an order that names an external system or has an external courier. It blocks Back and
// the bind button but, unlike orderLocked(), leaves editing and the choice of an address open.
bool CustomerInfo::externalOrder() const
{
    const auto &order = _engine.order();
    return order && (!order->externalSystem.isEmpty() || order->courierType == CourierType::external);
}

std::optional<PosClient> CustomerInfo::shownClient() const
{
    // For the order's own customer the engine's copy wins over the loaded one, so changes made
    // through the order show without another read. The test for an empty id matters: without it,
    // an empty option would match the empty id of an order that has no customer.
    if (!_options.clientId.isEmpty() && _options.clientId == orderClientId()) {
        // The order can name the customer while the engine holds no record of it; the loaded copy
        // stands in.
        if (!_engine.client())
            return _loadedClient;
        // A copy, because the engine's separate address list is put into it; the engine's own
        // record stays untouched.
        PosClient client = *_engine.client();
        client.addresses = _engine.addresses();
        return client;
    }
    return _loadedClient;
}

QCoro::Task<> CustomerInfo::loadClient()
{
    // The card may be destroyed during the read. The guard lives in the coroutine, so it can still
    // be tested afterwards, before a member is used.
    QPointer<CustomerInfo> self(this);
    _loading = true;
    // Called directly, past the key test, so the loader goes up at once.
    rebuild();
    try {
        auto reading = _providers.restaurant().customers().getClient(_options.clientId);
        std::optional<PosClient> client = co_await std::move(reading);
        if (!self)
            co_return;
        _loadedClient = std::move(client);
    } catch (const std::exception &e) {
        // The failure is reported even if the card has gone; with the card alive, _loadedClient
        // stays empty and the no-data view follows unless the engine holds this customer.
        const QString text = OrderFailure::report(u"CustomerInfo"_s, u"_loadClient"_s, e);
        if (!self)
            co_return;
        SnackBar::open(this, text);
    }
    _loading = false;
    // Drops whatever key was recorded during the load, so that followStores() is sure to replace
    // the loader.
    _shownKey.clear();
    followStores();
    emit loaded();
}

// Extend this together with the card: a value that is drawn but missing here stays stale on screen
// when it alone changes.
QString CustomerInfo::snapshotKey() const
{
    // Everything the card draws or tests, as one text: an unchanged text
    // means nothing on the card would change.
    QStringList parts;
    const auto &order = _engine.order();
    const std::optional<PosClient> client = shownClient();
    // The type -1 stands for no order, which keeps that state apart from an order whose type is 0.
    parts << QString::number(_loading) << QString::number(_wide->wide()) << orderClientId()
          << QString::number(orderLocked()) << QString::number(externalOrder())
          << QString::number(order ? order->orderType : -1)
          << QString::number(order ? order->clientAddressId : 0)
          << (order ? order->clientAddressSid : QString());
    if (client) {
        parts << QString::fromUtf8(json::serialize(client->toJson()));
        for (const PosClientAddress &a : client->addresses)
            parts << QString::fromUtf8(json::serialize(a.toJson()));
        // An unknown group adds no part, so the text changes, and the card is redrawn, once the
        // group turns up.
        const auto &groups = _providers.restaurant().clientGroups();
        if (groups.contains(client->restaurantClientGroupId))
            parts << QString::fromUtf8(
                json::serialize(groups.value(client->restaurantClientGroupId).toJson()));
    }
    const auto &restaurant = _providers.restaurant().restaurant();
    parts << (restaurant ? restaurant->currency : QString())
          << QString::number(restaurant && restaurant->eInvoicing);
    // The control character keeps neighbouring parts apart: "1", "23" and "12", "3" would
    // otherwise both join to "123".
    return parts.join(QChar(0x1f));
}

// The gate in front of rebuild(). Skipping needless redraws matters because each redrawn card
// creates a new CustomerHistory, which reads its totals again, and starts its pages unscrolled.
void CustomerInfo::followStores()
{
    const QString key = snapshotKey();
    if (key == _shownKey)
        return;
    // Stored before drawing, so a change signal raised during the rebuild finds the same key and
    // does not start a second one.
    _shownKey = key;
    rebuild();
}

void CustomerInfo::rebuild()
{
    // The account block keeps its loaded sum while its place stays; a new
    // place (the window crossed 700 pixels) makes a new block.
    if (_body) {
        // Later: the tap that led here may still be running in a button of it.
        _body->hide();
        // Without a parent the old body leaves the column at once, so the new body does not share
        // the space with it until the deferred deletion.
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    // These point into the old body. Cleared, they make page() answer null while the loader or the
    // no-data view is up.
    _body = nullptr;
    _back = nullptr;
    _edit = nullptr;
    _bind = nullptr;
    _tabs = nullptr;
    _pages = nullptr;
    _side = nullptr;
    auto *column = static_cast<QVBoxLayout *>(layout());
    _body = new QWidget;
    column->addWidget(_body);
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    if (_loading) {
        bodyColumn->addWidget(new Loader, 0, Qt::AlignCenter);
        return;
    }
    const std::optional<PosClient> client = shownClient();
    if (!client) {
        auto *back = new SmallButton({.text = tr("Back"), .action = [this] {
                                          if (_options.onBack)
                                              _options.onBack();
                                      }});
        bodyColumn->addWidget(
            new NoData({.title = tr("No data found"), .control = back, .icon = u"search"_s}));
        // Once placed: shown before, it would open as a window of its own.
        back->setVisible(!_wide->wide());
        return;
    }
    buildCard(*client);
}

// Lays the card out for one of two widths. Wide, the pages take two thirds and a side column with
// the bind button, bonus blocks and account block takes one third; narrow, the button sits in a
// bar at the bottom and personalPage() takes in the other blocks.
void CustomerInfo::buildCard(const PosClient &client)
{
    const bool wide = _wide->wide();
    const bool locked = orderLocked();
    const bool external = externalOrder();
    auto *bodyColumn = static_cast<QVBoxLayout *>(_body->layout());
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    bodyColumn->addLayout(columns, 1);

    auto *main = new QWidget;
    auto *mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 15, 20, 10);
    if (!wide) {
        _back = new QToolButton;
        _back->setIcon(Assets::icon(u"arrow"_s, QSize(24, 24), Theme::main));
        _back->setFixedSize(48, 48);
        _back->setAutoRaise(true);
        _back->setEnabled(!locked && !external);
        connect(_back, &QToolButton::clicked, this, [this] {
            if (_options.onBack)
                _options.onBack();
        });
        header->addWidget(_back);
    }
    auto *name = Theme::label(Theme::shortText(client.firstName + u' ' + client.lastName), 24, Theme::text);
    name->setWordWrap(true);
    name->setMinimumWidth(1); // a word longer than the card is cut; it never widens the card
    header->addWidget(name, 1);
    _edit = new QToolButton;
    _edit->setFixedSize(48, 48);
    _edit->setAutoRaise(true);
    _edit->setIcon(
        Assets::icon(u"edit"_s, QSize(24, 24), locked ? Theme::withOpacity(Theme::main, 0.5) : Theme::main));
    // Only the lock disables editing: the customer of an external order can still be edited.
    _edit->setEnabled(!locked);
    connect(_edit, &QToolButton::clicked, this, [this] {
        // The customer is fetched again at the tap. The client parameter refers to a local of
        // rebuild() and is gone by then, so it must not be captured.
        if (const auto shown = shownClient(); shown && _options.onEditMode)
            _options.onEditMode(*shown);
    });
    header->addWidget(_edit);
    mainColumn->addLayout(header);

    _tabs = new CustomerTabs;
    // _tab survives the rebuild, so the user stays on the same page. The signal is connected
    // further down, after both the tabs and the pages have been set to it.
    _tabs->setCurrent(_tab);
    mainColumn->addWidget(_tabs);
    _pages = new QStackedLayout;
    // Placed before its pages: the layout shows the page it makes current,
    // which without a parent would open as a window of its own.
    mainColumn->addLayout(_pages, 1);
    // Pages are looked up by int(tab), so the order in which they are added must follow the values
    // of CustomerTab.
    _pages->addWidget(personalPage(client, wide));
    // Without addresses the page is still added, only blank, since leaving it out would shift the
    // fiscal page's index. The personal page builds a list of its own, as a widget can sit in one
    // place only.
    QWidget *addresses = client.addresses.isEmpty() ? nullptr : addressBlock(client);
    _pages->addWidget(scrolling(addresses ? QList<QWidget *> {addresses} : QList<QWidget *> {}));
    _pages->addWidget(fiscalPage(client));
    _pages->setCurrentIndex(int(_tab));
    connect(_tabs, &CustomerTabs::currentChanged, this, [this](CustomerTab tab) {
        _tab = tab;
        _pages->setCurrentIndex(int(tab));
    });

    const QString orderClient = orderClientId();
    // The label says Unbind only when the order has a customer and it is this one; two empty ids
    // give Apply. Both labels run the same action with the same id.
    _bind = new SmallButton(
        {.text = _options.clientId == orderClient && !orderClient.isEmpty() ? tr("Unbind") : tr("Apply"),
            .action = [this] { fireAndForget(saveOrderClientId(), u"CustomerInfo _saveOrderClientId"_s); },
            .style = BtnStyle::red,
            .fontSize = 18,
            .height = 55,
            .disabled = locked || external});

    if (!wide) {
        auto *bar = new QWidget;
        bar->setFixedHeight(75);
        auto *barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(20, 10, 20, 10);
        barRow->addWidget(_bind);
        mainColumn->addWidget(bar);
        columns->addWidget(main, 1);
        return;
    }
    columns->addWidget(main, 2);
    _side = new QWidget;
    auto *sideColumn = new QVBoxLayout(_side);
    sideColumn->setContentsMargins(0, 20, 20, 20);
    sideColumn->setSpacing(12);
    sideColumn->addWidget(_bind);
    for (QWidget *block : bonusBlocks(client))
        sideColumn->addWidget(block);
    sideColumn->addWidget(new CustomerHistory(_providers, client.id, client.bonus));
    sideColumn->addStretch();
    columns->addWidget(_side, 1);
}

// Gives the card number if there is one, and the balance only for a customer whose group is known
// and pays cashback. A bonusAccount of 15 with the currency EUR reads "15.00 EUR"; the list may be
// empty.
QList<QWidget *> CustomerInfo::bonusBlocks(const PosClient &client)
{
    QList<QWidget *> blocks;
    if (!client.number.isEmpty())
        blocks.append(new CustomerInfoRow({col(tr("Bonus card number"), client.number, u"card"_s, true)}));
    const auto &groups = _providers.restaurant().clientGroups();
    const auto group = groups.constFind(client.restaurantClientGroupId);
    if (group != groups.cend() && group->discountType == DiscountType::cashback) {
        const auto &restaurant = _providers.restaurant().restaurant();
        const QString currency = restaurant ? restaurant->currency : QString();
        blocks.append(new CustomerInfoRow({col(tr("Bonus balance"),
            QString::number(client.bonusAccount, 'f', 2) + u' ' + currency, u"cash"_s, true)}));
    }
    return blocks;
}

QWidget *CustomerInfo::addressBlock(const PosClient &client)
{
    const auto &order = _engine.order();
    CustomerInfoAddress::Options options {.title = tr("Client's address"),
        .clientId = client.id,
        .addresses = client.addresses,
        .order
        = {orderClientId(), order ? order->clientAddressId : 0, order ? order->clientAddressSid : QString()}};
    // Without onSelect the list only displays the addresses; it gets the handler just for an
    // unlocked order of type 2.
    if (!orderLocked() && order && order->orderType == 2) {
        options.onSelect = [this](const PosClientAddress &address) {
            fireAndForget(selectAddress(address), u"CustomerInfo _selectAddress"_s);
        };
    }
    auto *list = new CustomerInfoAddress(std::move(options));
    return new CustomerInfoRow({list});
}

// Collects the blocks from top to bottom, leaving out those with nothing to show. The group block
// is the exception: a customer that is not temporary gets it even when the group is unknown, with
// an empty name.
QWidget *CustomerInfo::personalPage(const PosClient &client, bool wide)
{
    QList<QWidget *> blocks;
    if (!client.addresses.isEmpty())
        blocks.append(addressBlock(client));
    if (!wide) {
        blocks.append(bonusBlocks(client));
        blocks.append(new CustomerHistory(_providers, client.id, client.bonus));
    }
    if (!client.isTmp()) {
        const auto &groups = _providers.restaurant().clientGroups();
        const auto group = groups.constFind(client.restaurantClientGroupId);
        QString suffix;
        // A cashback group with a discount of 5 gives " - Bonuses 5.0%"; other types except none
        // are worded as a discount.
        if (group != groups.cend() && group->discountType != DiscountType::none) {
            suffix = u" - "_s
                + (group->discountType == DiscountType::cashback ? tr("Bonuses") : tr("Discount")) + u' '
                + shortDecimal(group->discount) + u'%';
        }
        blocks.append(new CustomerInfoRow({col(
            tr("Customer group"), group != groups.cend() ? group->name : QString(), {}, false, suffix)}));
    }
    if (!client.phone.isEmpty() || !client.email.isEmpty()) {
        QList<QWidget *> items;
        if (!client.phone.isEmpty())
            items.append(col(tr("Contacts"), client.phone, u"phone"_s));
        // The heading belongs to the first contact shown, so the email carries it only when there
        // is no phone.
        if (!client.email.isEmpty())
            items.append(col(client.phone.isEmpty() ? tr("Contacts") : QString(), client.email, u"info"_s));
        blocks.append(new CustomerInfoRow(items));
    }
    // kNoDob is a filled-in value that means no date, so testing for an empty text is not enough.
    const bool hasDob = !client.dob.isEmpty() && client.dob != PosClient::kNoDob;
    // Repeats the tests made inside, so that an empty row is never added. A temporary customer
    // passes only through a comment, and then the row holds nothing else.
    if ((!client.isTmp() && (client.gender != 0 || hasDob)) || !client.comment.isEmpty()) {
        QList<QWidget *> items;
        if (!client.isTmp() && hasDob)
            items.append(col(tr("Date of birth"), client.dob));
        if (!client.isTmp() && client.gender != 0)
            items.append(col(tr("Gender"), client.gender == 1 ? tr("Male") : tr("Female")));
        if (!client.comment.isEmpty())
            items.append(col(tr("Comment"), client.comment));
        blocks.append(new CustomerInfoRow(items));
    }
    return scrolling(blocks);
}

// E-invoicing decides which fields appear: with it, the regime and the postal code on its own;
// without it, the identity document and the address joined with the postal code. The name and the
// tax number show either way, the latter labelled RFC under e-invoicing.
QWidget *CustomerInfo::fiscalPage(const PosClient &client)
{
    const auto &restaurant = _providers.restaurant().restaurant();
    const bool eInvoicing = restaurant && restaurant->eInvoicing;
    QList<QWidget *> blocks;
    if (!client.fiscalName.isEmpty() || !client.taxId.isEmpty()) {
        QList<QWidget *> items;
        if (!client.fiscalName.isEmpty())
            items.append(col(tr("Name or Company name"), client.fiscalName));
        if (!client.taxId.isEmpty())
            items.append(col(eInvoicing ? u"RFC"_s : tr("Tax ID"), client.taxId));
        blocks.append(new CustomerInfoRow(items));
    }
    if (!eInvoicing && (!client.fiscalDocType.isEmpty() || !client.fiscalDocNumber.isEmpty())) {
        QList<QWidget *> items;
        if (!client.fiscalDocType.isEmpty()) {
            const QString code = client.fiscalDocType;
            // Codes outside this list also end up as "Local customer". The second argument of tr()
            // lets this "Tax ID" be translated differently from the field label above.
            const QString type = code == u"02"_s ? tr("Tax ID", "document type")
                : code == u"03"_s                ? tr("Passport")
                : code == u"04"_s                ? tr("Official ID")
                : code == u"05"_s                ? tr("Residence certificate")
                : code == u"06"_s                ? tr("Other")
                                                 : tr("Local customer");
            items.append(col(tr("Document type"), type));
        }
        if (!client.fiscalDocNumber.isEmpty())
            items.append(col(tr("Document number"), client.fiscalDocNumber));
        blocks.append(new CustomerInfoRow(items));
    }
    if (!eInvoicing && (!client.fiscalZip.isEmpty() || !client.fiscalAddress.isEmpty()))
        blocks.append(
            new CustomerInfoRow({col(tr("Address"), client.fiscalAddress + u' ' + client.fiscalZip)}));
    if (eInvoicing && (!client.fiscalZip.isEmpty() || !client.fiscalRegime.isEmpty())) {
        QList<QWidget *> items;
        if (!client.fiscalRegime.isEmpty())
            items.append(col(tr("Fiscal regime"), client.fiscalRegime));
        if (!client.fiscalZip.isEmpty())
            items.append(col(tr("Postal code"), client.fiscalZip));
        blocks.append(new CustomerInfoRow(items));
    }
    return scrolling(blocks);
}

QWidget *CustomerInfo::page(CustomerTab tab) const
{
    return _pages ? _pages->widget(int(tab)) : nullptr;
}

// Searches the current body only, so a block awaiting deletion is not found. Don't keep the
// pointer: the next rebuild replaces the block.
CustomerHistory *CustomerInfo::history() const
{
    return _body ? _body->findChild<CustomerHistory *>() : nullptr;
}

// Null also when the page holds no list, as on the fiscal page or for a customer without
// addresses.
CustomerInfoAddress *CustomerInfo::addressList(CustomerTab tab) const
{
    QWidget *p = page(tab);
    return p ? p->findChild<CustomerInfoAddress *>() : nullptr;
}

// Gives each column's label and then its value, leaving out empty labels: a phone and an email
// yield "Contacts", the phone, the email.
QStringList CustomerInfo::texts(const QWidget *area)
{
    QStringList out;
    if (!area)
        return out;
    for (const CustomerInfoCol *c : area->findChildren<CustomerInfoCol *>()) {
        if (!c->label().isEmpty())
            out.append(c->label());
        out.append(c->value());
    }
    return out;
}

QCoro::Task<> CustomerInfo::saveOrderClientId()
{
    // A tap during a running action, this one or selectAddress(), is dropped without
    // actionFinished being emitted.
    if (_busy)
        co_return;
    _busy = true;
    QPointer<CustomerInfo> self(this);
    try {
        auto binding = _engine.updateOrderClientId(_options.clientId);
        const QString newId = co_await std::move(binding);
        if (!self)
            co_return;
        // Released before the signal and the callbacks, so that an action started from one of them
        // is not refused.
        _busy = false;
        emit actionFinished();
        // With the delivery zone missing the user is sent to the delivery tab, and onClientChanged
        // is not called.
        if (_engine.isDeliveryZoneMissing()) {
            if (_options.onTabSelected)
                _options.onTabSelected(OrderTab::delivery, false, true);
            co_return;
        }
        if (_options.onClientChanged)
            _options.onClientChanged(newId);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"CustomerInfo"_s, u"_saveOrderClientId"_s, e);
        if (!self)
            co_return;
        _busy = false;
        SnackBar::open(this, text);
        emit actionFinished();
    }
}

// Takes the address by value: the coroutine outlives the tap, and a redraw during the wait may
// destroy the list that supplied it.
QCoro::Task<> CustomerInfo::selectAddress(PosClientAddress address)
{
    if (_busy)
        co_return;
    _busy = true;
    QPointer<CustomerInfo> self(this);
    // Compared before the wait, while the order still has the customer it had at the tap; applying
    // the address may change that.
    const bool otherCustomer = address.clientId != orderClientId();
    try {
        auto applying = _engine.applyClientAddressToOrder(address);
        co_await std::move(applying);
        if (!self)
            co_return;
        _busy = false;
        emit actionFinished();
        const bool zoneMissing = _engine.isDeliveryZoneMissing();
        if (!_options.onTabSelected)
            co_return;
        // If the order has customer A and the address belongs to B, a found zone leads to the
        // receipt tab. An address of A, or a missing zone, leads to the delivery tab, and the last
        // argument tells whether the zone is missing.
        if (!otherCustomer || zoneMissing)
            _options.onTabSelected(OrderTab::delivery, false, zoneMissing);
        else
            _options.onTabSelected(OrderTab::receipt, false, false);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"CustomerInfo"_s, u"_selectAddress"_s, e);
        if (!self)
            co_return;
        _busy = false;
        SnackBar::open(this, text);
        emit actionFinished();
    }
}

} // namespace quelby
