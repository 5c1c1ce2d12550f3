// The customer controls of the order screen's customer tab, hosted with the
// tab's callbacks: the list's debounced search and its empty state, the card
// with "Apply"/"Unbind" and its address tiles, the account block, and the
// customer form's checks and Save.
#include "db/db.h"
#include "l10n/app_localizations.h"
#include "models/pos_client.h"
#include "models/pos_client_group.h"
#include "models/pos_invoice.h"
#include "network/network.h"
#include "order_terminal.h"
#include "screens/customers/customer_address_form.h"
#include "screens/customers/customer_form.h"
#include "screens/customers/customer_history.h"
#include "screens/customers/customer_info.h"
#include "screens/customers/customer_info_parts.h"
#include "screens/customers/customer_list.h"
#include "screens/customers/customer_tabs.h"
#include "screens/order/customer_controls.h"
#include "sign_in_fixture.h"
#include "standin_sync.h"
#include "sync/sync_provider.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/form_street_autocomplete.h"
#include "widget/no_data.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget_host.h"
#include "window_shows.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPropertyAnimation>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Group 0 stands for no group. The customer belongs to the terminal's restaurant, and a test that
// works with another one has to change the field itself.
PosClient customer(const QString &id, const QString &first, const QString &last, qint64 group = 0)
{
    PosClient c;
    c.id = id;
    c.restaurantId = OrderTerminal::kRestaurant;
    c.firstName = first;
    c.lastName = last;
    c.restaurantClientGroupId = group;
    return c;
}

// The sync id is the letter s and the number, so address 3 has "s3"; the synchronisation test
// looks addresses up on the server under these ids.
PosClientAddress address(qint64 id, const QString &clientId, const QString &line1, const QString &area)
{
    PosClientAddress a;
    a.id = id;
    a.syncId = u"s"_s + QString::number(id);
    a.restaurantId = OrderTerminal::kRestaurant;
    a.clientId = clientId;
    a.address1 = line1;
    a.deliveryRate = area;
    return a;
}

// Customer and addresses live in two tables, so the addresses held by the object are written as
// rows of their own. Without addresses the second insert is skipped.
void store(const PosClient &c)
{
    insertRows(u"pos_client"_s, {c.toJsonDB()});
    QList<Row> rows;
    for (const PosClientAddress &a : c.addresses)
        rows.append(a.toJsonDB());
    if (!rows.isEmpty())
        insertRows(u"pos_client_address"_s, rows);
}

// Text of the message now shown for the widget, or empty without one, so a missing message fails a
// comparison and does not crash the test.
QString snack(const QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

} // namespace

// Each test starts its own terminal, since width, country and groups differ between them; a few
// need none. The hosted control's callbacks write into one list, which stands in for the customer
// tab.
class TestCustomerControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Holds the one control under test; declared after the terminal so that it is destroyed first.
    std::unique_ptr<WidgetHost> _host;
    // Each entry is a name with its arguments, such as "selected:c1" or "new:on:Zoe". Tests mostly
    // compare the whole list, so an extra, missing or misplaced call fails as well.
    QStringList _calls; // what the controls asked of the tab, in order

    // Signs in on a terminal of the given width. The group with id 7 is the only one, and with
    // groups set to false the table stays empty, which changes what the customer form requires.
    void start(int width = 1000, const QVariantMap &config = {}, const QString &country = u"ES"_s,
        Role role = Role::manager, bool groups = true)
    {
        _t = std::make_unique<OrderTerminal>(QSize(width, 700));
        PosClientGroup vip;
        vip.id = 7;
        vip.restaurantId = OrderTerminal::kRestaurant;
        vip.name = u"VIP"_s;
        vip.discountType = DiscountType::cashback;
        vip.discount = 5;
        if (groups)
            insertRows(u"pos_client_group"_s, {vip.toJsonDB()});
        _t->signIn(role, config, {}, country);
        // Called for the load it starts, so that the controls built later find the groups ready.
        _t->tree->restaurant().clientGroups();
        drainLoads();
        // With groups the wait ends once the list is filled; without them it has to be empty, so
        // both cases share one comparison.
        QTRY_COMPARE(_t->tree->restaurant().clientGroups().isEmpty(), !groups);
    }

    // An open order of the type, with the customer bound.
    void openOrder(qint64 orderType, const QString &clientId = {}, qint64 addressId = 0)
    {
        const QString id = _t->addOrder(orderType, {}, clientId);
        // The address is written into the order's row before the engine reads it, so the engine
        // loads the order with its address already chosen.
        if (addressId)
            runTask(
                DB::rawUpdate(u"UPDATE pos_order SET client_address_id = ? WHERE id = ?"_s, {addressId, id}));
        // Makes the stored order the engine's current one. Cards and forms act on that order, so
        // tests call this before they build a control that binds a customer.
        runTask(_t->engine->getOrder(id, RestaurantIntegration::menuOrder, true));
        // The wait macros return from this helper when they fail, not from the test that called
        // it.
        QTRY_COMPARE(_t->engine->orderId(), id);
        QTRY_VERIFY(_t->engine->order().has_value());
        drainLoads();
    }

    template <class W> W *host(W *control, int width)
    {
        // Replaces the control hosted before, so a pointer from an earlier call must not be used
        // after this line. The template keeps the control's own type for the caller.
        _host = std::make_unique<WidgetHost>(control, width);
        return control;
    }

    // Takes the options by value and sets the three callbacks itself; the caller chooses the rest,
    // such as a selected customer or the folded state.
    CustomerList *showList(CustomerList::Options options = {}, int width = 1000)
    {
        options.onSelected = [this](const QString &id) { _calls.append(u"selected:"_s + id); };
        options.onListToggle = [this](bool on) { _calls.append(u"toggle:"_s + (on ? u"on"_s : u"off"_s)); };
        options.onNewMode = [this](bool on, const QString &text) {
            // A tap on the new-customer button with the search text Zoe is recorded as
            // "new:on:Zoe", and with no text as "new:on:".
            _calls.append(u"new:"_s + (on ? u"on:"_s : u"off:"_s) + text);
        };
        auto *list = host(new CustomerList(*_t->tree, *_t->engine, options), width);
        // The wait macros of QTest contain a plain return and cannot stand in a function that
        // returns a value, so a failed wait is reported as a warning. Waiting here also keeps the
        // first load out of the spies that tests attach later.
        if (!QTest::qWaitFor([list] { return !list->isLoading(); }, 10000))
            qWarning("the customer list did not load");
        return list;
    }

    // Returns the card once its customer is loaded, so tests may read its buttons and tiles at
    // once.
    CustomerInfo *showCard(const QString &clientId, int width = 1000)
    {
        auto *card = host(
            new CustomerInfo(*_t->tree, *_t->engine,
                {.clientId = clientId,
                    .onBack = [this] { _calls.append(u"back"_s); },
                    .onClientChanged = [this](const QString &id) { _calls.append(u"changed:"_s + id); },
                    .onTabSelected =
                        [this](OrderTab tab, bool skipIfSame, bool zoneMissing) {
                            // The tab is written as its number and the two flags as 0 or 1: the
                            // delivery tab with skipIfSame false and zoneMissing true reads
                            // "tab:2:0:1".
                            _calls.append(u"tab:%1:%2:%3"_s.arg(int(tab)).arg(skipIfSame).arg(zoneMissing));
                        },
                    .onEditMode = [this](const PosClient &c) { _calls.append(u"edit:"_s + c.id); }}),
            width);
        if (!QTest::qWaitFor([card] { return !card->loading(); }, 10000))
            qWarning("the customer card did not load");
        return card;
    }

    // Without a customer the form starts a new one, using the search text. A finished save is
    // recorded under the same "changed:" name as a change made on the card.
    CustomerForm *showForm(std::optional<PosClient> client, const QString &search = {}, int width = 1000)
    {
        auto *form = host(new CustomerForm(*_t->tree, *_t->engine,
                              {.client = std::move(client),
                                  .onCancel = [this] { _calls.append(u"cancel"_s); },
                                  .onSave = [this](const QString &id) { _calls.append(u"changed:"_s + id); },
                                  .search = search,
                                  .fetchRegimes = [](const QString &) -> QCoro::Task<FiscalRegimeResponse> {
                                      // Answers the request for fiscal regimes with an empty
                                      // response, so the form needs no server for it.
                                      co_return FiscalRegimeResponse {};
                                  }}),
            width);
        return form;
    }

    // Key events have to reach the line edit inside a form field, not the field around it.
    static QLineEdit *lineOf(QWidget *field) { return field->findChild<QLineEdit *>(); }

private slots:
    void init() { _calls.clear(); }

    void cleanup()
    {
        // The control goes first, while the terminal and engine it refers to still exist.
        _host.reset();
        settle();
        // Tests such as fiscalRules and sectionNames start no terminal, so there may be none to
        // drain. Where there is one, its loads end before it is destroyed.
        if (_t)
            drainLoads();
        _t.reset();
    }

    // --- list ---------------------------------------------------------------

    // Typing a, an, ana without a pause runs one search, for "ana".
    void typingRunsOneSearchAfterThePause()
    {
        start();
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s));
        store(customer(u"c2"_s, u"Luis"_s, u"Ramos"_s));
        CustomerList *list = showList();
        QCOMPARE(list->clients().size(), 2);
        // Attached after the first load, so the count starts at 0 for the typing.
        QSignalSpy loads(list, &CustomerList::loadStarted);
        QLineEdit *field = list->searchForm()->field();
        QTest::keyClicks(field, u"a"_s);
        QTest::keyClicks(field, u"n"_s);
        QTest::keyClicks(field, u"a"_s);
        // The timer runs and no load has begun: the keystrokes have been taken but not searched
        // yet.
        QVERIFY(list->searchForm()->debounceTimer().isActive());
        QCOMPARE(loads.size(), 0);
        QTRY_COMPARE(loads.size(), 1);
        // The signal carries the search text. One load with "ana" shows that neither "a" nor "an"
        // was searched.
        QCOMPARE(loads.first().first().toString(), u"ana"_s);
        QTRY_COMPARE(list->clients().size(), 1);
        // The timer does not start again by itself after the search.
        QVERIFY(!list->searchForm()->debounceTimer().isActive());
    }

    // The clear button searches the empty text at once; the search pending
    // before never runs.
    void clearReloadsAtOnce()
    {
        start();
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s));
        CustomerList *list = showList();
        QSignalSpy loads(list, &CustomerList::loadStarted);
        // No customer matches "zz", so if this pending search ran after all, it would leave the
        // list empty.
        QTest::keyClicks(list->searchForm()->field(), u"zz"_s);
        QVERIFY(list->searchForm()->clearButton()->isVisible());
        QTest::mouseClick(list->searchForm()->clearButton(), Qt::LeftButton);
        // Compared without waiting, because the clear button has to start its load within the
        // click.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.first().first().toString(), QString());
        QVERIFY(!list->searchForm()->debounceTimer().isActive());
        QVERIFY(list->searchForm()->field()->text().isEmpty());
        QTRY_VERIFY(!list->isLoading());
        // Still one load after the list has finished, and Ana is back in it: the pending search
        // was dropped.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(list->clients().size(), 1);
    }

    // Nobody found: the empty state; both buttons hand the search text to
    // the form. After a search that finds anyone, the empty text.
    void nobodyFoundOffersANewCustomer()
    {
        start();
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s));
        CustomerList *list = showList();
        QTest::keyClicks(list->searchForm()->field(), u"Zoe 600-12"_s);
        // The unmatched text is set once a search has found nobody, so waiting for it covers the
        // pause as well as the load.
        QTRY_COMPARE(list->unmatchedSearch(), u"Zoe 600-12"_s);
        QTRY_VERIFY(list->noData()->isVisible());
        QStringList texts;
        for (const QLabel *l : list->noData()->findChildren<QLabel *>())
            texts.append(l->text());
        QVERIFY(texts.contains(u"No data found"_s));
        QVERIFY(texts.contains(u"Try again"_s));
        QCOMPARE(list->addNewButton()->text(), u"Add a new one"_s);
        // The button inside the empty state and the regular one have to report the same thing, the
        // text just as it was typed.
        QTest::mouseClick(list->addNewButton(), Qt::LeftButton);
        QTest::mouseClick(list->newButton(), Qt::LeftButton);
        QCOMPARE(_calls, (QStringList {u"new:on:Zoe 600-12"_s, u"new:on:Zoe 600-12"_s}));
        _calls.clear();
        // The cleared search finds Ana again, so nothing remains to hand over and the next tap
        // reports an empty text.
        QTest::mouseClick(list->searchForm()->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(list->view()->isVisible());
        QTest::mouseClick(list->newButton(), Qt::LeftButton);
        QCOMPARE(_calls, QStringList {u"new:on:"_s});
    }

    // A card open for a customer who left the results closes; one still
    // among them stays.
    void selectionFollowsTheResults()
    {
        start();
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s));
        store(customer(u"c2"_s, u"Luis"_s, u"Ramos"_s));
        CustomerList *list = showList({.selectedClientId = u"c1"_s});
        QTest::keyClicks(list->searchForm()->field(), u"ana"_s);
        QTRY_COMPARE(list->clients().size(), 1);
        // Ana is among the results of her own name, so the open card is left alone and nothing is
        // reported.
        QVERIFY(_calls.isEmpty());
        QTest::mouseClick(list->searchForm()->clearButton(), Qt::LeftButton);
        QTest::keyClicks(list->searchForm()->field(), u"luis"_s);
        // The search for luis leaves c1 out. The list reports a selection with an empty id, which
        // is how it asks the tab to close the card.
        QTRY_COMPARE(_calls, QStringList {u"selected:"_s});
    }

    // Folded and closed to changes: the search button does nothing.
    void foldedButtonFollowsTheClosedFlag_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("newMode");
        QTest::addColumn<QStringList>("calls");
        // "toggle:off" asks the tab to end the folded state; the list reports the wish and leaves
        // the decision to the tab.
        QTest::newRow("open") << false << false << QStringList {u"toggle:off"_s};
        QTest::newRow("customer fixed") << true << false << QStringList {};
        QTest::newRow("new-customer form open") << false << true << QStringList {};
    }

    void foldedButtonFollowsTheClosedFlag()
    {
        QFETCH(bool, fixed);
        QFETCH(bool, newMode);
        QFETCH(QStringList, calls);
        start();
        CustomerList *list = showList({.collapsed = true, .newMode = newMode, .customerFixed = fixed});
        QVERIFY(list->searchButton()->isVisible());
        // While folded the list has no search form at all, so its pointer has to be checked before
        // use.
        QVERIFY(!list->searchForm());
        QTest::mouseClick(list->searchButton(), Qt::LeftButton);
        // In the two closed rows the expected list is empty: the tap reports nothing.
        QCOMPARE(_calls, calls);
    }

    // The check mark follows the order's customer without a new load; a row
    // tap reports its customer.
    void rowsFollowTheBinding()
    {
        start();
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 7));
        openOrder(0);
        CustomerList *list = showList();
        // Attached after the first load, so any later count would mean that the binding had caused
        // a reload.
        QSignalSpy loads(list, &CustomerList::loadStarted);
        // A plain model index is valid only as long as the rows are not rebuilt. It can be used
        // across the binding here because the mark changes the row's data without a load.
        const QModelIndex first = list->view()->model()->index(0, 0);
        // The customer holds group id 7, and the row shows the name of that group.
        QCOMPARE(first.data(CustomerListModel::GroupRole).toString(), u"VIP"_s);
        QVERIFY(!first.data(CustomerListModel::BoundRole).toBool());
        // Binds through the engine and not through the list, so the check mark has to arrive by
        // way of the order's change.
        runTask(_t->engine->updateOrderClientId(u"c1"_s));
        QTRY_VERIFY(first.data(CustomerListModel::BoundRole).toBool());
        QCOMPARE(loads.size(), 0);
        // Mouse events of an item view belong to its viewport, and the row's rectangle is given in
        // the viewport's coordinates.
        QTest::mouseClick(
            list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(first).center());
        QCOMPARE(_calls, QStringList {u"selected:c1"_s});
    }

    // --- card ---------------------------------------------------------------

    // The order's customer offers "Unbind" with its address framed and
    // checked; another customer "Apply" with the first address framed.
    void cardOfTheOrdersCustomerAndOfAnother()
    {
        start();
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 7);
        ana.addresses = {
            address(1, u"c1"_s, u"Calle A"_s, u"Centro"_s), address(2, u"c1"_s, u"Calle B"_s, u"Centro"_s)};
        store(ana);
        PosClient luis = customer(u"c2"_s, u"Luis"_s, u"Ramos"_s);
        luis.addresses
            = {address(3, u"c2"_s, u"Calle C"_s, u"Centro"_s), address(4, u"c2"_s, u"Calle D"_s, {})};
        store(luis);
        // The order names address 2, so the second tile has to be marked; a card that just took
        // the first would fail below.
        openOrder(2, u"c1"_s, 2);
        // The card compares its customer with the engine's, so that one has to be loaded before
        // the card is built.
        QTRY_VERIFY(_t->engine->client().has_value());

        CustomerInfo *own = showCard(u"c1"_s);
        QCOMPARE(own->bindButton()->text(), u"Unbind"_s);
        const auto tiles = own->addressList(CustomerTab::personal)->tiles();
        QCOMPARE(tiles.size(), 2);
        QVERIFY(!CustomerInfoAddress::isFramed(tiles.at(0)));
        QVERIFY(CustomerInfoAddress::isFramed(tiles.at(1)));
        QVERIFY(CustomerInfoAddress::isChecked(tiles.at(1)));

        // Replaces the first card, whose tiles must not be touched from here on.
        CustomerInfo *other = showCard(u"c2"_s);
        QCOMPARE(other->bindButton()->text(), u"Apply"_s);
        const auto otherTiles = other->addressList(CustomerTab::personal)->tiles();
        // For a customer who is not on the order the first address is framed as a proposal. It has
        // no check mark, since that is kept for the order's own address.
        QVERIFY(CustomerInfoAddress::isFramed(otherTiles.at(0)));
        QVERIFY(!CustomerInfoAddress::isFramed(otherTiles.at(1)));
        QVERIFY(!CustomerInfoAddress::isChecked(otherTiles.at(0)));
    }

    // "Unbind" keeps the card, which now offers "Apply".
    void unbindKeepsTheCard()
    {
        start();
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s));
        openOrder(0, u"c1"_s);
        CustomerInfo *card = showCard(u"c1"_s);
        QSignalSpy done(card, &CustomerInfo::actionFinished);
        QTest::mouseClick(card->bindButton(), Qt::LeftButton);
        // An empty id after "changed:" means that the order has no customer any more.
        QTRY_COMPARE(_calls, QStringList {u"changed:"_s});
        // The same card is asked again: it stays open and follows the order.
        QTRY_COMPARE(card->bindButton()->text(), u"Apply"_s);
        QVERIFY(_t->engine->order()->clientId.isEmpty());
        // The whole action is reported as finished once, not once for each of its steps.
        QCOMPARE(done.size(), 1);
    }

    // "Apply" on a delivery order whose address has no area that the engine
    // can find opens the delivery tab with its warning and binds the customer.
    void applyWithoutAreaOpensTheDeliveryTab()
    {
        start();
        // Offline: the engine looks the street up in the stored streets,
        // which name none.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {}; });
        // The resolver is set for the whole process, so it is put back however the test ends; the
        // empty function removes the one set above.
        const auto restore = qScopeGuard([] { Network::setHostResolver({}); });
        PosClient luis = customer(u"c2"_s, u"Luis"_s, u"Ramos"_s);
        // The address has a street and an empty area, which is the case that needs the warning.
        luis.addresses = {address(4, u"c2"_s, u"Calle D"_s, {})};
        store(luis);
        openOrder(2);
        CustomerInfo *card = showCard(u"c2"_s);
        QTest::mouseClick(card->bindButton(), Qt::LeftButton);
        // Tab 2 is the delivery tab, skipIfSame is 0 and zoneMissing is 1. The list holds this one
        // entry, so no separate "changed:" is reported along with it.
        QTRY_COMPARE(_calls, QStringList {u"tab:2:0:1"_s});
        // The binding is not held back by the missing area.
        QCOMPARE(_t->engine->order()->clientId, u"c2"_s);
    }

    // What the pages show of the personal and fiscal data.
    void cardTexts_data()
    {
        QTest::addColumn<QString>("orderId"); // not empty: a customer made for one order
        QTest::addColumn<bool>("eInvoicing");
        QTest::addColumn<QStringList>("personal");
        QTest::addColumn<QStringList>("fiscal");
        QTest::newRow("stored customer")
            << QString() << false
            << QStringList {u"Customer group"_s, u"VIP"_s, u"Contacts"_s, u"600 111"_s, u"Date of birth"_s,
                   u"1990-02-03"_s, u"Gender"_s, u"Female"_s}
            << QStringList {u"Name or Company name"_s, u"Ana SL"_s, u"Tax ID"_s, u"B123"_s,
                   u"Document type"_s, u"Local customer"_s, u"Document number"_s, u"X1"_s};
        // The personal page is the same as in the row above. On the fiscal page the tax id is
        // captioned RFC and the document type and number are gone, although the restaurant is not
        // in Mexico.
        QTest::newRow("e-invoicing mode")
            << QString() << true
            << QStringList {u"Customer group"_s, u"VIP"_s, u"Contacts"_s, u"600 111"_s, u"Date of birth"_s,
                   u"1990-02-03"_s, u"Gender"_s, u"Female"_s}
            << QStringList {u"Name or Company name"_s, u"Ana SL"_s, u"RFC"_s, u"B123"_s};
        // A customer who carries an order id was made for that order, so the card leaves out what
        // belongs to a lasting customer and keeps the contacts and the fiscal data.
        QTest::newRow("temporary customer: no group, birthday or gender")
            << u"o-9"_s << false << QStringList {u"Contacts"_s, u"600 111"_s}
            << QStringList {u"Name or Company name"_s, u"Ana SL"_s, u"Tax ID"_s, u"B123"_s,
                   u"Document type"_s, u"Local customer"_s, u"Document number"_s, u"X1"_s};
    }

    void cardTexts()
    {
        QFETCH(QString, orderId);
        QFETCH(bool, eInvoicing);
        QFETCH(QStringList, personal);
        QFETCH(QStringList, fiscal);
        start();
        if (eInvoicing) {
            // The flag is a key in the JSON text of the restaurant's row. Changing the row alone
            // has no effect on the restaurant read at sign-in, so it is read again in the next
            // step.
            runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET experimental = '{\"e_invoicing\":true}'"_s));
            runTask(_t->tree->restaurant().getRestaurant());
            // Makes sure that the mode is on; otherwise a mistake in the raw update would look
            // like an error of the card.
            QVERIFY(_t->tree->restaurant().restaurant()->eInvoicing);
        }
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 7);
        ana.orderId = orderId;
        ana.phone = u"600 111"_s;
        ana.dob = u"1990-02-03"_s;
        // The expected texts show this value as Female, and the document type 07 below as Local
        // customer.
        ana.gender = 2;
        ana.fiscalName = u"Ana SL"_s;
        ana.taxId = u"B123"_s;
        ana.fiscalDocType = u"07"_s;
        ana.fiscalDocNumber = u"X1"_s;
        store(ana);
        openOrder(0);
        CustomerInfo *card = showCard(u"c1"_s);
        // The page is read as one list of captions and values in their order, so a line too many
        // fails as surely as one missing.
        QCOMPARE(CustomerInfo::texts(card->page(CustomerTab::personal)), personal);
        QCOMPARE(CustomerInfo::texts(card->page(CustomerTab::fiscal)), fiscal);
    }

    // --- account ------------------------------------------------------------

    void accountBlock_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<QStringList>("texts");
        // The discount is shown with two decimals, 7.5 as "7.50 %".
        QTest::newRow("7.5") << 7.5
                             << QStringList {
                                    u"Overall sum"_s, u"12.50 EUR"_s, u"Personal discount"_s, u"7.50 %"_s};
        // A discount of 0 leaves out both caption and value.
        QTest::newRow("0: no line") << 0.0 << QStringList {u"Overall sum"_s, u"12.50 EUR"_s};
    }

    // Only paid invoices count.
    void accountBlock()
    {
        QFETCH(double, discount);
        QFETCH(QStringList, texts);
        start();
        // The invoices reach the customer through this order; no customer row is stored, since the
        // block is given the id and the discount directly.
        const QString orderId = _t->addOrder(0, {}, u"c1"_s);
        QList<Row> invoices;
        // Paid are 10.00 and 2.50, which gives the expected 12.50 EUR. Counting the new invoice of
        // 100.00 as well would give 112.50.
        for (const auto &[id, amount, status] :
            {std::tuple {u"i1"_s, 10.0, InvoiceStatus::paid}, std::tuple {u"i2"_s, 2.5, InvoiceStatus::paid},
                std::tuple {u"i3"_s, 100.0, InvoiceStatus::isNew}}) {
            PosInvoice invoice;
            invoice.id = id;
            invoice.orderId = orderId;
            invoice.amount = amount;
            invoice.status = status;
            invoices.append(invoice.toJsonDB());
        }
        insertRows(u"pos_invoice"_s, invoices);
        auto *block = host(new CustomerHistory(*_t->tree, u"c1"_s, discount), 1000);
        QTRY_VERIFY(!block->loading());
        QCOMPARE(block->shownTexts(), texts);
    }

    // The parts of the list, the card and the form are built before they
    // are placed (the account block, the card's pages, the list's results);
    // no window of their own may show meanwhile, wide (the card's side
    // column) or narrow (its personal page).
    void noPartOpensAWindowOfItsOwn_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("width");
        QTest::newRow("card, wide") << u"card"_s << 1000;
        QTest::newRow("card, narrow") << u"card"_s << 500;
        QTest::newRow("new customer form, wide") << u"form"_s << 1000;
        QTest::newRow("list, wide") << u"list"_s << 1000;
        QTest::newRow("list, narrow") << u"list"_s << 500;
    }
    void noPartOpensAWindowOfItsOwn()
    {
        QFETCH(QString, control);
        QFETCH(int, width);
        // The terminal's window and the hosted control get the same width, so both agree on the
        // wide or the narrow layout.
        start(width);
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 7);
        ana.bonus = 5;
        store(ana);
        openOrder(0);
        // Windows that exist before the control is built are noted, so they are not blamed on it
        // later.
        const QWidgetList before = QApplication::topLevelWidgets();
        WindowShows shows;
        // A filter on the application sees the events of all widgets. It also catches a window
        // that appears and is gone again before the test looks.
        qApp->installEventFilter(&shows);
        // The three helpers return different types, so each result is cast to the common base for
        // the conditional expression.
        QWidget *page = control == u"card"_s ? static_cast<QWidget *>(showCard(u"c1"_s, width))
            : control == u"form"_s           ? static_cast<QWidget *>(showForm(std::nullopt, {}, width))
                                             : static_cast<QWidget *>(showList({}, width));
        // Null where the page has no account block, which is why the wait depends on it; for the
        // card it has to exist, as checked at the end.
        auto *block = page->findChild<CustomerHistory *>();
        if (block)
            QTRY_VERIFY(!block->loading());
        settle();
        // Removed before the results are read, so nothing that happens during the checks is added
        // to them.
        qApp->removeEventFilter(&shows);
        // The host's own window is expected to show and is left out of the list.
        const QStringList strays = shows.others(&_host->window);
        QVERIFY2(strays.isEmpty(), qPrintable(u"windows shown: "_s + strays.join(u", "_s)));
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Second look, at the windows still visible now: none may exist besides the host and those
        // noted before.
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
            [&](const QWidget *w) { return w->isVisible() && w != &_host->window && !before.contains(w); }));
        // The account block stands in the card, shown with it.
        if (control == u"card"_s) {
            QVERIFY(block && !block->isWindow());
            // Text for a failure: the class names from the block up to the page, with "(hidden)"
            // after each hidden widget, so the message names the parent that hides the block.
            QString chain;
            for (QWidget *w = block; w && w != page; w = w->parentWidget())
                chain += QString::fromLatin1(w->metaObject()->className())
                    + (w->isHidden() ? u"(hidden) "_s : u" "_s);
            // isVisibleTo asks whether the block would show if the page did, so the result does
            // not depend on the state of the host's window.
            QVERIFY2(block->isVisibleTo(page),
                qPrintable(chain + (block->accountTotals() ? u"totals"_s : u"none"_s)
                    + (block->loading() ? u" loading"_s : u""_s)));
        }
    }

    // --- form ---------------------------------------------------------------

    void fiscalRules_data()
    {
        QTest::addColumn<bool>("mexico");
        QTest::addColumn<bool>("eInvoicing");
        QTest::addColumn<QStringList>("given"); // key=value
        // The names have to stand in alphabetical order, because they are compared with the keys
        // of a QMap, which are sorted.
        QTest::addColumn<QStringList>("failing");
        // Zip and address, which a tax id requires outside Mexico. Rows add them to leave just the
        // rule on name and document open.
        const QStringList full {u"fiscal_zip=1"_s, u"fiscal_address=a"_s};
        QTest::newRow("no tax id: nothing asked") << false << false << QStringList {} << QStringList {};
        // All fiscal fields are optional as long as neither a tax id nor a document type calls for
        // them.
        QTest::newRow("tax id alone, outside Mexico")
            << false << false << QStringList {u"tax_id=B1"_s}
            << QStringList {u"fiscal_address"_s, u"fiscal_doc_type"_s, u"fiscal_name"_s, u"fiscal_zip"_s};
        // A tax id needs either a fiscal name or a document type. Type 02 stands in for the name
        // here, and it asks for no number of its own.
        QTest::newRow("tax id with type 02: no number needed")
            << false << false << (QStringList {u"tax_id=B1"_s, u"fiscal_doc_type=02"_s} + full)
            << QStringList {};
        QTest::newRow("tax id with type 03: its number")
            << false << false << (QStringList {u"tax_id=B1"_s, u"fiscal_doc_type=03"_s} + full)
            << QStringList {u"fiscal_doc_number"_s};
        // The number depends on the document type alone: with type 03 it is required even though
        // no other fiscal field is filled.
        QTest::newRow("type 03 without a tax id still needs its number")
            << false << false << QStringList {u"fiscal_doc_type=03"_s}
            << QStringList {u"fiscal_doc_number"_s};
        // The counterpart of the type 02 row: with the name given, the document type is not asked
        // for.
        QTest::newRow("tax id with a fiscal name")
            << false << false << (QStringList {u"tax_id=B1"_s, u"fiscal_name=N"_s} + full) << QStringList {};
        // Here the document type cannot replace the name, and type 03 does not ask for its number,
        // because a form in Mexico has no document fields.
        QTest::newRow("Mexico: name and zip, no document or address")
            << true << false << QStringList {u"tax_id=B1"_s, u"fiscal_doc_type=03"_s}
            << QStringList {u"fiscal_name"_s, u"fiscal_zip"_s};
        // Name and zip are given, so the regime is the one thing that e-invoicing adds to the
        // rules for Mexico.
        QTest::newRow("Mexico, e-invoicing: the regime")
            << true << true << QStringList {u"tax_id=B1"_s, u"fiscal_name=N"_s, u"fiscal_zip=1"_s}
            << QStringList {u"fiscal_regime"_s};
        QTest::newRow("e-invoicing with a regime")
            << true << true
            << QStringList {u"tax_id=B1"_s, u"fiscal_name=N"_s, u"fiscal_zip=1"_s, u"fiscal_regime=601"_s}
            << QStringList {};
    }

    void fiscalRules()
    {
        QFETCH(bool, mexico);
        QFETCH(bool, eInvoicing);
        QFETCH(QStringList, given);
        QFETCH(QStringList, failing);
        // Starts from a blank customer, so the fields that a row does not name are present with
        // their default values.
        JsonObject item = PosClient().toJson();
        for (const QString &pair : std::as_const(given))
            item.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        const QMap<QString, QString> errors = CustomerForm::fiscalErrors(item, mexico, eInvoicing);
        // Compares the names of all failing fields, so an unexpected error fails the row too.
        QCOMPARE(errors.keys(), failing);
        for (const QString &error : errors)
            QCOMPARE(error, u"Fill in the field"_s);
    }

    // The tax-id label follows the restaurant's country, in any letter
    // case, and not the e-invoicing mode; in Mexico the document fields and
    // the fiscal address are absent.
    void taxIdLabelFollowsTheCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("label");
        QTest::newRow("ES") << u"ES"_s << u"Tax ID"_s;
        QTest::newRow("mx") << u"mx"_s << u"RFC"_s;
        QTest::newRow("MX") << u"MX"_s << u"RFC"_s;
    }

    void taxIdLabelFollowsTheCountry()
    {
        QFETCH(QString, country);
        QFETCH(QString, label);
        // The country is fixed at sign-in, so each row needs a terminal of its own.
        start(1000, {}, country);
        CustomerForm *form = showForm(std::nullopt);
        QCOMPARE(form->input(u"tax_id"_s)->caption()->text(), label);
        // The expected label tells the rows apart: RFC stands for both spellings of the Mexican
        // code.
        const bool mexico = label == u"RFC"_s;
        QCOMPARE(form->isShown(u"fiscal_doc_type"_s), !mexico);
        QCOMPARE(form->isShown(u"fiscal_address"_s), !mexico);
        // Absent in all three rows. Outside Mexico the type field is there, but a new customer has
        // no document type yet that would need a number.
        QVERIFY(!form->isShown(u"fiscal_doc_number"_s));
    }

    // Wide: Cancel and Save side by side at the right end. Narrow: Cancel
    // alone at the left in its own width, Save across the bar under the
    // page; in every language.
    void theFormButtonsStandWhereTheWindowPutsThem_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::newRow("wide, en") << 1000 << u"en"_s;
        QTest::newRow("narrow, en") << 600 << u"en"_s;
        QTest::newRow("narrow, es") << 600 << u"es"_s;
        QTest::newRow("narrow, it") << 600 << u"it"_s;
    }

    void theFormButtonsStandWhereTheWindowPutsThem()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        start(width);
        // The language is set and its events are sent before the form is built, so the buttons are
        // measured with their translated texts.
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        CustomerForm *form = showForm(std::nullopt, {}, width);
        settle();
        SmallButton *cancel = form->cancelButton();
        SmallButton *save = form->saveButton();
        // Both boxes are mapped into the form's coordinates, because the buttons may have
        // different parents and their own positions could not be compared.
        const QRect cancelBox(cancel->mapTo(form, QPoint()), cancel->size());
        const QRect saveBox(save->mapTo(form, QPoint()), save->size());
        QVERIFY(cancel->isVisible() && save->isVisible());
        // The text has to fit in every language; one pixel is allowed for rounding.
        QVERIFY(cancelBox.width() >= cancel->sizeHint().width() - 1);
        // Separates the two widths used by the rows, 1000 and 600.
        if (width >= 700) {
            QVERIFY(cancelBox.right() < saveBox.left());
            QCOMPARE(saveBox.top(), cancelBox.top());
            // Starting beyond the first third of the form tells a pair at the right end from one
            // at the left.
            QVERIFY(cancelBox.left() > form->width() / 3);
        } else {
            QCOMPARE(cancelBox.left(), 20);
            // Cancel keeps its own width: in a form 600 wide it has to stay below 300, so it
            // cannot have been stretched across the row.
            QVERIFY2(cancelBox.width() < form->width() / 2, qPrintable(QString::number(cancelBox.width())));
            QVERIFY(saveBox.top() > cancelBox.bottom());
            // Save spans the bar: in a form 600 wide it has to be wider than 450, which leaves
            // room for margins.
            QVERIFY(saveBox.width() > form->width() * 3 / 4);
        }
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // A new customer takes the digits of the search as phone, the first
    // group and one empty address; an e-mail without a domain fails.
    void newCustomerFromTheSearch()
    {
        start();
        openOrder(0);
        CustomerForm *form = showForm(std::nullopt, u"Zoe 600-12 34"_s);
        // Letters, blanks and the hyphen are dropped and the digits joined: "Zoe 600-12 34" gives
        // 6001234.
        QCOMPARE(form->item().value(u"phone"_s).toString(), u"6001234"_s);
        // Group 7 is the one that start stores, so it is also the first that can be chosen.
        QCOMPARE(form->item().value(u"restaurant_client_group_id"_s).toInteger(), 7);
        QCOMPARE(form->addressForms().size(), 1);
        QVERIFY(form->addressForms().first()->heading());
        QTest::keyClicks(lineOf(form->input(u"first_name"_s)), u"Zoe"_s);
        QTest::keyClicks(lineOf(form->input(u"email"_s)), u"zoe@"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The refused save marks the field and shows a message for the whole form, and nothing is
        // reported to the tab.
        QCOMPARE(form->input(u"email"_s)->error(), u"The field is invalid"_s);
        QCOMPARE(snack(form), u"The form is invalid"_s);
        QVERIFY(_calls.isEmpty());
        QTest::keyClicks(lineOf(form->input(u"email"_s)), u"mail.es"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The new customer's id is known to the form's item before the save has ended; the report
        // and the order have to carry the same one.
        const QString id = form->item().value(u"id"_s).toString();
        QTRY_COMPARE(_calls, QStringList {u"changed:"_s + id});
        QCOMPARE(_t->engine->order()->clientId, id);
        // The empty address block is dropped.
        QVERIFY(runTask(DB::query(u"pos_client_address"_s, {})).isEmpty());
    }

    // The group is required of a manager only when there is one to choose:
    // a restaurant without customer groups still saves its customers.
    void groupRequiredOnlyWithGroupsToChoose_data()
    {
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("error");
        // The star in the caption and the error go together: both appear only where a group can be
        // chosen.
        QTest::newRow("groups, none chosen") << true << u"Group*"_s << u"Fill in the field"_s;
        QTest::newRow("no groups at all") << false << u"Group"_s << QString();
    }
    void groupRequiredOnlyWithGroupsToChoose()
    {
        QFETCH(bool, groups);
        QFETCH(QString, caption);
        QFETCH(QString, error);
        start(1000, {}, u"ES"_s, Role::manager, groups);
        // Group 0 leaves the choice open, so the rule on the group decides whether the save goes
        // through.
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 0);
        store(ana);
        openOrder(0);
        CustomerForm *form = showForm(ana);
        FormDropdown *group = form->dropdown(u"restaurant_client_group_id"_s);
        QVERIFY(group);
        QCOMPARE(group->caption()->text(), caption);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        if (!error.isEmpty()) {
            QCOMPARE(group->error(), error);
            QCOMPARE(snack(form), u"The form is invalid"_s);
            QVERIFY(_calls.isEmpty());
            // Ends the row with groups here, as its save was refused; the other row goes on to a
            // save that succeeds.
            return;
        }
        QTRY_COMPARE(_calls, QStringList {u"changed:c1"_s});
    }

    // Two quick taps on Save store the customer once.
    void saveTwiceStoresOnce()
    {
        start();
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 7);
        store(ana);
        openOrder(0);
        CustomerForm *form = showForm(ana);
        QSignalSpy done(form, &CustomerForm::saveFinished);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The form is busy as soon as the click returns, so the second click falls into the
        // running save.
        QVERIFY(form->busy());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(_calls, QStringList {u"changed:c1"_s});
        // Gives a second save the time to finish, so the count below would show it.
        settle();
        QCOMPARE(done.size(), 1);
    }

    // Saving an edited customer keeps the bonus balance, discount and card
    // number the database holds: the form's copy was read before a payment
    // spent part of the balance.
    void saveKeepsTheStoredBonus()
    {
        start();
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 7);
        // The form works on a copy with a balance of 50, a discount of 5 and the number 11-22.
        ana.bonusAccount = 50;
        ana.bonus = 5;
        ana.number = u"11-22"_s;
        ana.addresses = {
            address(1, u"c1"_s, u"Calle A"_s, u"Centro"_s), address(2, u"c1"_s, u"Calle B"_s, u"Centro"_s)};
        store(ana);
        openOrder(0);
        CustomerForm *form = showForm(ana);
        // Changed after the form was built, so its copy is out of date. The save has to end with
        // 20, 3 and 33-44; writing the copy back would restore 50, 5 and 11-22.
        runTask(DB::rawUpdate(
            u"UPDATE pos_client SET bonus_account = 20, bonus = 3, number = '33-44' WHERE id = 'c1'"_s));
        QLineEdit *last = lineOf(form->input(u"last_name"_s));
        last->selectAll();
        QTest::keyClicks(last, u"Lopez"_s);
        // Clearing address line 1 of a stored address deletes it (offline,
        // the line is the street field).
        QVERIFY(!_t->tree->sync().isOnline());
        // Index 1 is the second address, Calle B; the one left at the end is Calle A.
        QLineEdit *line1 = form->addressForms().at(1)->street()->field();
        line1->selectAll();
        // Backspace on the selected text is an edit like that of a user, so the form notices the
        // change.
        QTest::keyClick(line1, Qt::Key_Backspace);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(_calls, QStringList {u"changed:c1"_s});
        const QList<Row> rows = runTask(DB::query(u"pos_client"_s, {}));
        QCOMPARE(rows.size(), 1);
        const PosClient saved = PosClient::fromJsonDB(rows.first());
        QCOMPARE(saved.lastName, u"Lopez"_s);
        // The stored 20 and not the form's 50, while the new last name was written by the same
        // save.
        QCOMPARE(saved.bonusAccount, 20.0);
        QCOMPARE(saved.bonus, 3.0);
        QCOMPARE(saved.number, u"33-44"_s);
        const QList<Row> addresses = runTask(DB::query(u"pos_client_address"_s, {}));
        QCOMPARE(addresses.size(), 1);
        QCOMPARE(addresses.first().value(u"address1"_s).toString(), u"Calle A"_s);
    }

    // While the form is open another till gives the customer a new phone
    // and e-mail and adds an address; the staff change the last name, the
    // second line of one address and clear the first line of another. Save
    // writes those changes only: this till and, after a round, the server
    // hold the other till's phone, e-mail and address beside them.
    void saveWritesWhatTheStaffChangedOverTheStoredCustomer()
    {
        const QString casa = SignInFixture::kRestaurant;
        // Built by hand and not through start, because the restaurant has to be set before the
        // sign-in.
        _t = std::make_unique<OrderTerminal>(QSize(1000, 700));
        _t->restaurantId = casa;
        _t->hosts.signIn();
        Network::setHostResolver(
            [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {QHostAddress::LocalHost}; });
        const auto resolverBack = qScopeGuard([] { Network::setHostResolver({}); });
        _t->signIn(Role::manager);
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s);
        ana.restaurantId = casa;
        ana.phone = u"600111222"_s;
        ana.email = u"ana@old.test"_s;
        ana.addresses
            = {address(1, u"c1"_s, u"Calle A"_s, QString()), address(2, u"c1"_s, u"Calle B"_s, QString())};
        for (PosClientAddress &a : ana.addresses)
            a.restaurantId = casa;
        store(ana);
        openOrder(0);

        // This till synchronises with the stand-in: the customer goes up.
        PosSync mark = syncMark(_t->clock.now().toMSecsSinceEpoch() - 60'000, PosSync::kOrders);
        mark.restaurantId = casa;
        runTask(DB::insert(u"pos_sync"_s, mark.toJsonDB()));
        _t->engine->setLastSync(mark);
        SyncProvider sync(_t->clock, 3'600'000, nullptr, std::chrono::milliseconds(3'600'000));
        sync.setSession(_t->session);
        QTRY_VERIFY(sync.lastSync());
        standin::StandinSync &server = _t->hosts.balancer().state().restaurants().sync();
        // One exchange with the server in both directions: it waits for a running one to end,
        // starts its own, requires its success and lets the loads it causes finish.
        const auto round = [&] {
            QTRY_VERIFY(!sync.isSyncing());
            QVERIFY(runTask(sync.syncOrders(false, true)));
            drainLoads();
        };
        round();
        // The customer has to be on the server first, since the other till's change is made from
        // that record.
        QVERIFY(server.record(casa, u"clients"_s, u"c1"_s));

        // Opened before the change arrives, so the form knows the old phone and e-mail and two
        // addresses.
        CustomerForm *form = showForm(ana);
        // Another till's change reaches this till with a round.
        QJsonObject changed = *server.record(casa, u"clients"_s, u"c1"_s);
        changed.insert(u"phone"_s, u"699999999"_s);
        changed.insert(u"email"_s, u"ana@new.test"_s);
        PosClientAddress third = address(3, u"c1"_s, u"Calle C"_s, QString());
        third.restaurantId = casa;
        server.publish(casa,
            {{u"clients"_s, QJsonArray {changed}},
                {u"client_address"_s, QJsonArray {third.toJson().toJsonObject()}}});
        round();
        // Read from the table at each call, so the same helper serves before the save, after it
        // and after the last round. The table holds one customer.
        const auto storedClient
            = [] { return PosClient::fromJsonDB(runTask(DB::query(u"pos_client"_s, {})).first()); };
        QCOMPARE(storedClient().phone, u"699999999"_s);
        // The database now has three addresses while the open form still shows two; the save must
        // not take the third for a deleted one.
        QCOMPARE(runTask(DB::query(u"pos_client_address"_s, {})).size(), 3);

        const auto line = [](CustomerAddressForm *f, const QString &key) {
            // Offline the first address line is the street field and online a plain input; the
            // other keys are inputs in both layouts. This way the test works whichever layout the
            // form has.
            return key == u"address1" && !f->isOnlineLayout() ? f->street()->field() : lineOf(f->input(key));
        };
        QLineEdit *last = lineOf(form->input(u"last_name"_s));
        last->selectAll();
        QTest::keyClicks(last, u"Lopez"_s);
        QTest::keyClicks(line(form->addressForms().at(0), u"address2"_s), u"2B"_s);
        // The second address, Calle B; its empty first line makes the save delete it.
        QLineEdit *cleared = line(form->addressForms().at(1), u"address1"_s);
        cleared->selectAll();
        QTest::keyClick(cleared, Qt::Key_Backspace);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(_calls, QStringList {u"changed:c1"_s});

        // Checked for both stores alike: the last name comes from the form, phone and e-mail from
        // the other till.
        const auto check = [](const PosClient &c, const QList<PosClientAddress> &addresses) {
            QCOMPARE(c.lastName, u"Lopez"_s);
            QCOMPARE(c.phone, u"699999999"_s);
            QCOMPARE(c.email, u"ana@new.test"_s);
            QStringList lines;
            for (const PosClientAddress &a : addresses)
                lines.append(a.address1 + u'|' + a.address2);
            // Sorted because the order of the rows is not part of the rule.
            lines.sort();
            QCOMPARE(lines, (QStringList {u"Calle A|2B"_s, u"Calle C|"_s}));
        };
        const auto storedAddresses = [] {
            QList<PosClientAddress> here;
            for (const Row &row : runTask(DB::query(u"pos_client_address"_s, {})))
                here.append(PosClientAddress::fromJsonDB(row));
            return here;
        };
        check(storedClient(), storedAddresses());

        round();
        // The server holds the other till's phone, e-mail and address beside
        // the staff's changes. (An address removed here is removed on this
        // till only: the upload carries rows, not deletions.)
        QList<PosClientAddress> there;
        // The sync ids of addresses 1 and 3, the two that both sides have to hold.
        for (const QString &key : {u"s1"_s, u"s3"_s})
            there.append(PosClientAddress::fromJson(
                QCborMap::fromJsonObject(*server.record(casa, u"client_address"_s, key))));
        check(PosClient::fromJson(QCborMap::fromJsonObject(*server.record(casa, u"clients"_s, u"c1"_s))),
            there);
        // And this till after the round.
        check(storedClient(), storedAddresses());
    }

    // A refusal of the engine is shown and the typed data stay.
    void refusalKeepsTheData()
    {
        start();
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s, 7);
        store(ana);
        openOrder(0);
        CustomerForm *form = showForm(ana);
        QLineEdit *comment = lineOf(form->input(u"comment"_s));
        QTest::keyClicks(comment, u"no onions"_s);
        // Without a session the engine refuses the save; the form and its text are not touched by
        // this step.
        _t->engine->setSession(std::nullopt);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The refusal reads as its message.
        QTRY_COMPARE(snack(form), u"Session expired"_s);
        // The form is free again after the refusal, so the user can repeat the save.
        QVERIFY(!form->busy());
        QCOMPARE(comment->text(), u"no onions"_s);
        QCOMPARE(form->item().value(u"comment"_s).toString(), u"no onions"_s);
        QVERIFY(_calls.isEmpty());
        // Put back, so that the cleanup runs with a signed-in engine.
        _t->engine->setSession(_t->session);
    }

    // --- the customer tab's hand-over ---------------------------------------

    // Every value the tab hands the list reaches it, the list's callbacks are
    // the tab's, and later values reach the same list.
    void tabValuesReachTheList()
    {
        start();
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s));
        CustomerList *list = host(
            CustomerControls::list(*_t->tree, *_t->engine,
                {.selectedId = u"c1"_s,
                    .collapsed = true,
                    .onSelected = [this](const QString &id) { _calls.append(u"selected:"_s + id); },
                    .onToggle = [this](bool on) { _calls.append(u"toggle:"_s + (on ? u"on"_s : u"off"_s)); },
                    .onNewMode =
                        [this](bool on, const QString &text) {
                            _calls.append(u"new:"_s + (on ? u"on:"_s : u"off:"_s) + text);
                        }}),
            1000);
        QTRY_VERIFY(!list->isLoading());
        QVERIFY(list->searchButton()->isVisible());
        // The list reports the tap but stays folded. The update below plays the tab's part and
        // hands it the unfolded state.
        QTest::mouseClick(list->searchButton(), Qt::LeftButton);
        CustomerControls::update(*list, {.selectedId = u"c1"_s});
        // Jumps to the end of the unfolding, so the row has its final place when it is clicked.
        list->foldAnimation()->setCurrentTime(list->foldAnimation()->duration());
        settle();
        const QModelIndex first = list->view()->model()->index(0, 0);
        QVERIFY(first.data(CustomerListModel::SelectedRole).toBool());
        QTest::mouseClick(
            list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(first).center());
        // The back button asks for the folded state, the opposite of the first tap; this gives
        // "toggle:on".
        QTest::mouseClick(list->searchForm()->backButton(), Qt::LeftButton);
        QTest::mouseClick(list->newButton(), Qt::LeftButton);
        QCOMPARE(_calls, (QStringList {u"toggle:off"_s, u"selected:c1"_s, u"toggle:on"_s, u"new:on:"_s}));
        // Greyed and closed each stop the folded search button.
        for (const auto &[greyed, disabled] : {std::pair {true, false}, std::pair {false, true}}) {
            // An update replaces all values. What is not named falls back to its default, so each
            // pass tests one flag alone and the next update lifts it again.
            CustomerControls::update(*list, {.collapsed = true, .greyed = greyed, .disabled = disabled});
            QVERIFY(!list->searchButton()->isEnabled());
            CustomerControls::update(*list, {.collapsed = true});
            QVERIFY(list->searchButton()->isEnabled());
        }
        // The last updates named no selected customer, so the row selected before has lost its
        // mark.
        QVERIFY(!first.data(CustomerListModel::SelectedRole).toBool());
    }

    // The card shows the customer the tab names and answers through the
    // tab's callbacks (the back arrow is the narrow window's).
    void tabValuesReachTheCard()
    {
        // 600 is narrow enough for the card to have its back arrow, which is clicked below.
        start(600);
        store(customer(u"c1"_s, u"Ana"_s, u"Garcia"_s));
        openOrder(0);
        CustomerInfo *card = host(
            CustomerControls::info(*_t->tree, *_t->engine,
                {.clientId = u"c1"_s,
                    .onBack = [this] { _calls.append(u"back"_s); },
                    .onClientChanged = [this](const QString &id) { _calls.append(u"changed:"_s + id); },
                    .tabSelected =
                        [this](OrderTab tab, bool skipIfSame, bool zoneMissing) {
                            _calls.append(u"tab:%1:%2:%3"_s.arg(int(tab)).arg(skipIfSame).arg(zoneMissing));
                        },
                    .onEditMode =
                        [this](const std::optional<PosClient> &c) {
                            _calls.append(u"edit:"_s + (c ? c->id : u"none"_s));
                        }}),
            600);
        QTRY_VERIFY(!card->loading());
        // The id that the tab handed over has been turned into the loaded customer.
        QCOMPARE(card->shownClient()->id, u"c1"_s);
        QTest::mouseClick(card->backButton(), Qt::LeftButton);
        QTest::mouseClick(card->editButton(), Qt::LeftButton);
        QTest::mouseClick(card->bindButton(), Qt::LeftButton);
        // Back and edit are reported within their clicks, while the binding takes some time;
        // waiting for the full list covers all three in order.
        QTRY_COMPARE(_calls, (QStringList {u"back"_s, u"edit:c1"_s, u"changed:c1"_s}));
        // Called directly, because this order does not lead to the delivery tab. It shows that the
        // card holds the tab's callback and passes the three arguments on in their order.
        card->options().onTabSelected(OrderTab::delivery, false, true);
        QCOMPARE(_calls.last(), u"tab:2:0:1"_s);
    }

    // The form gets the customer, the start text and the tab's callbacks.
    void tabValuesReachTheForm()
    {
        start();
        PosClient ana = customer(u"c1"_s, u"Ana"_s, u"Garcia"_s);
        store(ana);
        openOrder(0);
        // Each call replaces the form hosted before, so the checks on one form have to be done
        // before the next is made.
        const auto form = [this](std::optional<PosClient> client, const QString &startText) {
            return host(
                CustomerControls::form(*_t->tree, *_t->engine,
                    {.client = std::move(client),
                        .onCancel = [this] { _calls.append(u"cancel"_s); },
                        .onClientChanged = [this](const QString &id) { _calls.append(u"changed:"_s + id); },
                        .startText = startText}),
                1000);
        };
        CustomerForm *edit = form(ana, QString());
        // The item holds the values to be saved and the input what is shown; both have to start
        // from the customer handed over.
        QCOMPARE(edit->item().value(u"id"_s).toString(), u"c1"_s);
        QCOMPARE(lineOf(edit->input(u"first_name"_s))->text(), u"Ana"_s);
        CustomerForm *fresh = form(std::nullopt, u"Zoe 600"_s);
        QCOMPARE(fresh->item().value(u"phone"_s).toString(), u"600"_s);
        // Cancel is reported and nothing more. Closing is left to the tab, so the same form can
        // still be filled and saved here.
        QTest::mouseClick(fresh->cancelButton(), Qt::LeftButton);
        QTest::keyClicks(lineOf(fresh->input(u"first_name"_s)), u"Zoe"_s);
        QTest::mouseClick(fresh->saveButton(), Qt::LeftButton);
        const QString id = fresh->item().value(u"id"_s).toString();
        // The save is reported under the new customer's id, after the cancel.
        QTRY_COMPARE(_calls, (QStringList {u"cancel"_s, u"changed:"_s + id}));
        QCOMPARE(_t->engine->order()->clientId, id);
    }

    // --- section names -----------------------------------------------------

    void sectionNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("personal") << u"personal"_s << u"Personal data"_s;
        QTest::newRow("addresses") << u"addresses"_s << u"Delivery info"_s;
        QTest::newRow("fiscal") << u"fiscal"_s << u"Fiscal data"_s;
        QTest::newRow("extra") << u"extra"_s << u"Additional info"_s;
        // A key with no section of its own gets the general name Select.
        QTest::newRow("other") << u"history"_s << u"Select"_s;
    }

    void sectionNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(customerSectionName(key), name);
        CustomerTabs tabs;
        // A new strip starts on the personal tab without being told.
        QVERIFY(tabs.tabButton(CustomerTab::personal)->isChecked());
        QCOMPARE(tabs.tabButton(CustomerTab::fiscal)->text(), u"Fiscal data"_s);
    }

    // In a strip too narrow for the three Spanish names the selected tab
    // shows whole, the first one with the strip at its left edge.
    void selectedTabShowsWhole_data()
    {
        QTest::addColumn<CustomerTab>("tab");
        QTest::newRow("personal") << CustomerTab::personal;
        QTest::newRow("addresses") << CustomerTab::addresses;
        QTest::newRow("fiscal") << CustomerTab::fiscal;
    }

    void selectedTabShowsWhole()
    {
        QFETCH(CustomerTab, tab);
        AppLocalizations::setCurrent(QLocale(u"es"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // The language belongs to the whole process, so English is put back even when a check
        // fails.
        const auto english = qScopeGuard([] {
            AppLocalizations::setCurrent(QLocale(u"en"_s));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        });
        CustomerTabs tabs;
        // The width is chosen so that the Spanish names do not fit, and the height is the strip's
        // own.
        tabs.resize(460, tabs.sizeHint().height());
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QWidget *viewport = tabs.scrollArea()->viewport();
        // A condition of the test itself: if all names fitted, nothing would have to scroll and
        // the checks below would pass for no reason.
        QVERIFY(tabs.scrollArea()->widget()->width() > viewport->width()); // the names do not all fit
        tabs.setCurrent(tab);
        QAbstractButton *button = tabs.tabButton(tab);
        const auto shown = [&] { // from its left to its right end
            // The left end is measured against the visible part. In a viewport 460 wide a button
            // 150 wide at 300 is whole, since it ends at 450; at 320 it would end at 470 and be
            // cut.
            const int left = button->mapTo(viewport, QPoint(0, 0)).x();
            return left >= 0 && left + button->width() <= viewport->width();
        };
        // Waits, because the strip may still be scrolling when setCurrent returns.
        QTRY_VERIFY(shown());
        if (tab == CustomerTab::personal)
            QCOMPARE(tabs.scrollArea()->horizontalScrollBar()->value(), 0);
    }
};

// Runs all slots of the class in one process, which is why language and host resolver have to be
// put back by the tests that change them.
QTEST_MAIN(TestCustomerControls)
#include "tst_customer_controls.moc"
