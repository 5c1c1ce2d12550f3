// The customer, delivery and pick-up tabs of the order screen against
// fixture orders: which orders close the customer list and where attaching a
// customer leads, the address list with its marks and rate, the address form
// that saves by itself for an order without customer, and the delivery and
// pick-up details.
#include "confirm_dialog_probe.h"
#include "db/db.h"
#include "helpers/async.h"
#include "message_dialog_probe.h"
#include "models/pos_client.h"
#include "models/pos_delivery_config.h"
#include "network/network.h"
#include "order_terminal.h"
#include "screens/customers/customer_address_form.h"
#include "screens/customers/customer_form.h"
#include "screens/customers/customer_info.h"
#include "screens/customers/customer_list.h"
#include "screens/order/cart_footer.h"
#include "screens/order/delivery_address.h"
#include "screens/order/delivery_address_form.h"
#include "screens/order/delivery_details.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/order_calls.h"
#include "screens/order/order_screen.h"
#include "screens/order/tab_customer.h"
#include "widget/courier_dropdown.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/form_input_date.h"
#include "widget/form_input_time.h"
#include "widget/overlay_route.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// attachingACustomerMovesTheScreenOn() passes the expected tab through a test data column, and
// QTest needs a metatype for the type of a column.
Q_DECLARE_METATYPE(quelby::OrderTab)

namespace {

const QString kClient = u"cl-1"_s;
const QString kRestaurant = OrderTerminal::kRestaurant;

// Builds an address of kClient. An id of 0 marks one that has not been uploaded yet, which can
// then be told from others by its sync id alone. The zone goes into deliveryRate and is matched by
// name with the rates that start() stores, so an empty or unknown name leaves the address without
// a rate.
PosClientAddress address(qint64 id, const QString &syncId, const QString &street, const QString &zone)
{
    PosClientAddress a;
    a.id = id;
    a.syncId = syncId;
    a.restaurantId = kRestaurant;
    a.clientId = kClient;
    a.city = u"Bilbao"_s;
    a.address1 = street;
    a.deliveryRate = zone;
    return a;
}

// The defaults give a courier who may be offered for an order of his type. Blocking him or giving
// him another restaurant makes him one that aZoneWithoutCourierShowsTheEstimate() expects to be
// left out.
PosUser courier(
    const QString &id, CourierType type, bool blocked = false, const QString &restaurant = kRestaurant)
{
    PosUser u(id, u"Courier "_s + id, Role::courier, 1);
    u.restaurantIds = {restaurant};
    u.courierType = type;
    u.blockUser = blocked;
    return u;
}

// The last name is the same for all customers made here, so a search such as "lu" can tell Luis
// from Ana by the first name alone.
PosClient customer(const QString &id, const QString &firstName)
{
    PosClient c;
    c.id = id;
    c.restaurantId = kRestaurant;
    c.firstName = firstName;
    c.lastName = u"Garcia"_s;
    return c;
}

// Reads the whole table from the database and waits for the result, so a test sees what was really
// stored and not the engine's copy in memory.
QList<Row> rows(const QString &table)
{
    return runTask(DB::query(table));
}

} // namespace

class TestDeliveryTabs : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Members and not locals of a test: the handlers put into _calls capture this and raise the
    // two counters, also after the footer that asked for them has been deleted.
    OrderCalls _calls;
    int _handOvers = 0;
    int _closes = 0;

    // A restaurant with the zone "Zone" (by car: 30 min for 2.50, and 45 min
    // for 4.00) and the couriers given.
    void start(const QList<PosUser> &staff = {}, bool externalCourier = false)
    {
        _t = std::make_unique<OrderTerminal>(QSize(1280, 800));
        PosDeliveryConfig config;
        config.id = u"cfg"_s;
        config.restaurantId = kRestaurant;
        config.active = true;
        config.city = u"Bilbao"_s;
        PosDeliveryRate car;
        car.name = u"Zone"_s;
        car.rate = 2.5;
        car.deliveryTime = 30;
        car.courierType = CourierType::car;
        PosDeliveryRate slow = car;
        slow.rate = 4;
        slow.deliveryTime = 45;
        slow.courierType = CourierType::bicycle;
        // The dearer rate stands first on purpose. A lookup that took the first entry of the zone
        // would give 45 min for 4.00 where theOrdersAddressIsMarked() expects 30 min for 2.50,
        // both for an order by car and for one without a courier type.
        config.rates = QList<PosDeliveryRate> {slow, car};
        insertRows(u"pos_delivery_config"_s, {config.toJsonDB()});
        _t->signIn(Role::manager, {}, staff);
        // The flag is written straight to the table after the sign-in, so the provider has to read
        // the restaurant again below before a panel can offer the outside courier.
        if (externalCourier)
            runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET enable_external_courier = 1"_s, {}));
        RestaurantProvider &restaurant = _t->tree->restaurant();
        runTask(restaurant.getRestaurant());
        // The settings are asked for here and the loads are drained afterwards, so that a panel
        // built by a test finds the zone's rates from its first moment and does not have to wait
        // for them.
        restaurant.deliveryConfig();
        drainLoads();
    }

    // A delivery order; `patch` sets further columns.
    QString open(const QString &patch = {}, const QString &clientId = {}, qint64 orderType = 2)
    {
        // The patch is pasted into the statement as its SET list: "status = 3" becomes "UPDATE
        // pos_order SET status = 3 WHERE id = ?". It must therefore be valid SQL with its own
        // quotes, and several columns are separated by commas.
        const QString id
            = _t->addOrder(orderType, {OrderTerminal::line(u"Soup"_s, 4.5)}, clientId, QString());
        if (!patch.isEmpty())
            runTask(DB::rawUpdate(u"UPDATE pos_order SET "_s + patch + u" WHERE id = ?"_s, {id}));
        // The engine loads the order after the patch, otherwise it would hold the row as it was
        // before. The order loaded last is the engine's current one, so a second call to open()
        // also serves to switch orders under a panel that is still on screen.
        runTask(_t->engine->getOrder(id, RestaurantIntegration::menuOrder, true, QString()));
        return id;
    }

    void addAddresses(const QList<PosClientAddress> &addresses)
    {
        QList<Row> out;
        for (const PosClientAddress &a : addresses)
            out.append(a.toJsonDB());
        insertRows(u"pos_client_address"_s, out);
    }

    // Puts the control on a page of its own and pushes that page onto the window. The page becomes
    // the control's parent, which is why the tests that rebuild a panel delete parentWidget(). The
    // stretch below takes the spare height, so the control is not pulled to the full height of the
    // window.
    template <class T> T *show(T *control)
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(control);
        column->addStretch(1);
        _t->window->get()->pushPage(page);
        settle();
        return control;
    }

    // Picks a delivery area by its name by sending the signal that a choice in the dropdown sends,
    // without opening the list. If no entry has that name nothing is sent, and the form stays
    // without an area.
    static void pickArea(CustomerAddressForm *fields, const QString &name)
    {
        const auto entries = fields->deliveryArea()->box()->entries();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).value.toString() == name)
                emit fields->deliveryArea()->box()->activated(i);
        }
    }

    // Fake calls for OrderCalls. They are static coroutines that take their values as parameters,
    // because a coroutine copies its parameters into its own frame. A lambda that was itself the
    // coroutine would lose its captures together with the lambda object.
    static QCoro::Task<bool> answerWith(bool sent) { co_return sent; }
    static QCoro::Task<> count(int *calls)
    {
        ++*calls;
        co_return;
    }
    static QCoro::Task<bool> failWith(NetworkException error)
    {
        throw error;
        // Not reached, but needed: this co_return makes the function a coroutine. Without it the
        // exception would be thrown at the call itself, and not handed over when the caller awaits
        // the task, as a failed request does.
        co_return false;
    }

    // Meant for tests with a single order, since it takes the first row of the table whatever its
    // id. The table must not be empty, because first() has no answer for an empty list.
    Row orderRow() const { return runTask(DB::query(u"pos_order"_s)).first(); }

private slots:
    void cleanup()
    {
        // The member is still null if a test ends before start() has built the terminal.
        if (_t) {
            DialogGuard::confirm().dismiss();
            DialogGuard::message().dismiss();
            // The pages are replaced by an empty one while the engine and the providers still
            // exist. Deleting an address form can start a last save, as
            // leavingWithinTheDelayKeepsTheAddress() shows, and that save must end before _t is
            // reset.
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
            settle();
        }
        // The resolver is set for the whole process. Left in place, the offline answer of one test
        // would also reach the tests after it.
        Network::setHostResolver({});
        _t.reset();
    }

    // ---- customer tab

    void closedOrdersFoldTheList_data()
    {
        // Each of the three closed rows closes the order through one column alone, so a condition
        // that got lost shows up as exactly one failing row.
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("closed");
        QTest::newRow("open") << QString() << false;
        QTest::newRow("paid") << u"status = 3"_s << true;
        QTest::newRow("outside channel") << u"external_system = 'marketplace'"_s << true;
        QTest::newRow("outside courier") << u"courier_type = 4"_s << true;
    }

    void closedOrdersFoldTheList()
    {
        QFETCH(QString, patch);
        QFETCH(bool, closed);
        start();
        open(patch);
        auto *tab = show(new TabCustomer(*_t->tree, *_t->engine, {}));
        QCOMPARE(tab->closed(), closed);
        CustomerList *list = tab->listControl();
        QVERIFY(list);
        QCOMPARE(list->options().collapsed, closed);
        QCOMPARE(list->options().customerFixed, closed);
        QVERIFY(!list->options().newMode);
        // Visible exactly when the order is closed, enabled exactly when it is open: the folded
        // list of a closed order shows its search button, but as a dead one.
        QCOMPARE(list->searchButton()->isVisible(), closed);
        QCOMPARE(list->searchButton()->isEnabled(), !closed);
        // Unfolding by hand does not open a closed order's list: neither its
        // search button nor the tab's toggle.
        QTest::mouseClick(list->searchButton(), Qt::LeftButton);
        list->options().onListToggle(false);
        QCOMPARE(tab->listControl(), list);
        QCOMPARE(list->options().collapsed, closed);
        QCOMPARE(list->searchForm() == nullptr, closed);
        // The empty white card column stands beside it in a wide window.
        QVERIFY(tab->cardColumn());
        QVERIFY(!tab->infoControl());
    }

    // Folding and unfolding change the list's width over 200 ms, from the
    // width it has to its search button and back to the share the row gives
    // it; the same list keeps its results meanwhile.
    void theListFoldsAndUnfoldsInPlace()
    {
        start();
        insertRows(u"pos_client"_s, {customer(u"c-ana"_s, u"Ana"_s).toJsonDB()});
        open();
        auto *tab = show(new TabCustomer(*_t->tree, *_t->engine, {}));
        CustomerList *list = tab->listControl();
        QTRY_VERIFY(!list->isLoading() && list->clients().size() == 1);
        // The two widths are measured before the first fold. The end of the test compares with
        // them again, so that folding and unfolding must lead back to the same layout and not
        // merely to a similar one.
        const int unfolded = list->width();
        const int card = tab->cardColumn()->width();
        QVERIFY(unfolded > list->foldedWidth());
        // The pointer is kept for both directions: the same animation object is expected to run
        // for folding and for unfolding.
        QPropertyAnimation *fold = list->foldAnimation();
        QCOMPARE(fold->duration(), 200);

        QTest::mouseClick(list->searchForm()->backButton(), Qt::LeftButton);
        QVERIFY(tab->listCollapsed());
        QCOMPARE(tab->listControl(), list);
        QCOMPARE(fold->state(), QAbstractAnimation::Running);
        // The animation is set by hand to 100 of its 200 ms, so the check of a width between the
        // two ends does not depend on the speed of the machine. settle() then lets the layout take
        // the new width.
        fold->setCurrentTime(fold->duration() / 2);
        settle();
        QVERIFY(list->width() < unfolded && list->width() > list->foldedWidth());
        // Setting the time to the full duration ends the animation at once. The way back below is
        // left to run out by itself, which covers the ordinary course as well.
        fold->setCurrentTime(fold->duration());
        QCOMPARE(fold->state(), QAbstractAnimation::Stopped);
        settle();
        QCOMPARE(list->width(), list->foldedWidth());
        QVERIFY(tab->cardColumn()->width() > card);
        QCOMPARE(list->clients().size(), 1);

        QTest::mouseClick(list->searchButton(), Qt::LeftButton);
        QVERIFY(!tab->listCollapsed());
        QCOMPARE(tab->listControl(), list);
        QCOMPARE(fold->state(), QAbstractAnimation::Running);
        fold->setCurrentTime(fold->duration() / 2);
        settle();
        QVERIFY(list->width() < unfolded && list->width() > list->foldedWidth());
        QTRY_COMPARE(fold->state(), QAbstractAnimation::Stopped);
        settle();
        QCOMPARE(list->width(), unfolded);
        QCOMPARE(tab->cardColumn()->width(), card);
        // Folding took the search form away, and the one shown after unfolding starts with an
        // empty field.
        QVERIFY(list->searchForm()->field()->text().isEmpty());
    }

    // Picking a customer in a wide window opens the card beside the same
    // list: the typed search and its results stay, the row is marked.
    void pickingACustomerKeepsTheSearch()
    {
        start();
        insertRows(u"pos_client"_s,
            {customer(u"c-ana"_s, u"Ana"_s).toJsonDB(), customer(u"c-luis"_s, u"Luis"_s).toJsonDB()});
        open();
        auto *tab = show(new TabCustomer(*_t->tree, *_t->engine, {}));
        CustomerList *list = tab->listControl();
        QTRY_VERIFY(!list->isLoading() && list->clients().size() == 2);
        // The spy is made after the first load has ended, so it counts what the search causes. Two
        // keys are typed and one load is expected; the same count at the end of the test proves
        // that picking the customer did not load the list again.
        QSignalSpy loads(list, &CustomerList::loadStarted);
        QTest::keyClicks(list->searchForm()->field(), u"lu"_s);
        QTRY_VERIFY(loads.size() == 1 && !list->isLoading());
        QCOMPARE(list->clients().size(), 1);
        // Index 0 is Luis, the one customer left by the search. The index is taken before the
        // click and read again after it, which works because the list keeps its model and rows; a
        // list built anew would leave it pointing at nothing useful.
        const QModelIndex row = list->view()->model()->index(0, 0);
        QTest::mouseClick(
            list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(row).center());
        QCOMPARE(tab->selectedId(), u"c-luis"_s);
        QVERIFY(tab->infoControl());
        QCOMPARE(tab->listControl(), list);
        QVERIFY(!tab->listCollapsed());
        QCOMPARE(list->searchForm()->field()->text(), u"lu"_s);
        QCOMPARE(list->clients().size(), 1);
        QVERIFY(row.data(CustomerListModel::SelectedRole).toBool());
        QCOMPARE(loads.size(), 1);
    }

    // A missing zone outweighs the way the customer was attached: all three ways then lead to the
    // delivery tab, where the address can be corrected. With a zone, applying a customer or adding
    // a new one leads to the receipt, while a saved edit stays on the customer tab.
    void attachingACustomerMovesTheScreenOn_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("zoneMissing");
        QTest::addColumn<OrderTab>("tab");
        QTest::newRow("applied from the card") << u"card"_s << false << OrderTab::receipt;
        QTest::newRow("a new customer") << u"new"_s << false << OrderTab::receipt;
        QTest::newRow("an edit saved") << u"edit"_s << false << OrderTab::customer;
        QTest::newRow("applied, no zone") << u"card"_s << true << OrderTab::delivery;
        QTest::newRow("new, no zone") << u"new"_s << true << OrderTab::delivery;
        QTest::newRow("edit, no zone") << u"edit"_s << true << OrderTab::delivery;
    }

    void attachingACustomerMovesTheScreenOn()
    {
        QFETCH(QString, from);
        QFETCH(bool, zoneMissing);
        QFETCH(OrderTab, tab);
        start();
        insertRows(u"pos_client"_s, {customer(kClient, u"Ana"_s).toJsonDB()});
        addAddresses({address(0, u"sa-1"_s, u"Gran Via 1"_s, zoneMissing ? QString() : u"Zone"_s)});
        // For a new customer the order starts without one, so the tab shows the list from which
        // the new form is opened. In the other cases the order already has kClient, and the tab
        // opens with that customer's card.
        const QString id = _t->addOrder(
            2, {OrderTerminal::line(u"Soup"_s, 4.5)}, from == u"new" ? QString() : kClient, QString());
        // The order points at its address by sync id, since the address has the id 0. Whether the
        // zone is missing then depends on the zone name of that address alone.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET client_address_sid = 'sa-1' WHERE id = ?"_s, {id}));
        auto *screen = new OrderScreen(_t->platform.context, *_t->tree, {id, QString(), OrderTab::customer},
            engineOrderCalls(*_t->tree));
        _t->window->get()->pushPage(screen);
        QTRY_VERIFY(!screen->loading() && screen->findChild<TabCustomer *>());
        auto *customers = screen->findChild<TabCustomer *>();
        QTRY_VERIFY(customers->listControl() && !customers->listControl()->isLoading());

        // Takes the callback that the tab gave to the card or to the form. Calling it below has
        // the effect of a finished action without going through the control's own buttons. It is a
        // copy, so it also stays usable when the call makes the tab remove that control.
        std::function<void(const QString &)> changed;
        if (from == u"card") {
            CustomerInfo *info = customers->infoControl();
            QVERIFY(info);
            QCOMPARE(info->options().clientId, kClient);
            changed = info->options().onClientChanged;
        } else if (from == u"new") {
            // Switches the tab into its new customer mode, as the list does with the text typed so
            // far. The form takes over "Ann" as its search text and stands without the card
            // column.
            customers->listControl()->options().onNewMode(true, u"Ann"_s);
            CustomerForm *form = customers->formControl();
            QVERIFY(form);
            QVERIFY(!form->options().client);
            QCOMPARE(form->options().search, u"Ann"_s);
            QVERIFY(!customers->cardColumn());
            changed = form->options().onSave;
            // The form's own saving is skipped here, so the order gets its customer by hand, first
            // in the table and then in the engine. Both must be done before the callback runs,
            // because the screen decides by the engine's order where to go.
            runTask(DB::rawUpdate(u"UPDATE pos_order SET client_id = ? WHERE id = ?"_s, {kClient, id}));
            runTask(_t->engine->getOrder(id, RestaurantIntegration::menuOrder, true, QString()));
        } else {
            CustomerInfo *info = customers->infoControl();
            PosClient client;
            client.id = kClient;
            info->options().onEditMode(client);
            QVERIFY(customers->editMode());
            CustomerForm *form = customers->formControl();
            QVERIFY(form);
            QCOMPARE(form->options().client->id, kClient);
            changed = form->options().onSave;
        }
        QCOMPARE(_t->engine->isDeliveryZoneMissing(), zoneMissing);
        changed(kClient);
        // The message comes first and holds the screen on the customer tab; the move to the
        // delivery tab happens after "OK".
        if (zoneMissing) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(MessageDialogProbe::texts().contains(
                u"Delivery to the specified address is not available."_s));
            QCOMPARE(screen->currentTab(), OrderTab::customer);
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
        }
        QTRY_COMPARE(screen->currentTab(), tab);
        // The switch loads the order again: that ends before the test does.
        QTRY_VERIFY(!screen->loading() && !_t->engine->loading());
        // The tab control was looked up before the screen moved on, so it is used again just in
        // the case where the screen stays on the customer tab. There the edit mode is over and the
        // card of the same customer is back beside the folded list.
        if (tab == OrderTab::customer) {
            QVERIFY(!customers->editMode());
            QVERIFY(customers->listCollapsed());
            QCOMPARE(customers->selectedId(), kClient);
            QVERIFY(customers->infoControl());
        }
    }

    // ---- the address list

    void theOrdersAddressIsMarked_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<int>("marked"); // -1: none
        QTest::newRow("by id") << u"client_address_id = 12, courier_type = 3"_s << 1;
        // The addresses "sa" and "sb" both have the id 0. A comparison by id would mark the wrong
        // one or both; the sync id must single out index 3.
        QTest::newRow("by sync id, among two not yet uploaded") << u"client_address_sid = 'sb'"_s << 3;
        QTest::newRow("no address of the order") << QString() << -1;
    }

    void theOrdersAddressIsMarked()
    {
        QFETCH(QString, patch);
        QFETCH(int, marked);
        start();
        addAddresses(
            {address(11, u"s11"_s, u"Calle A"_s, u"Zone"_s), address(12, u"s12"_s, u"Calle B"_s, u"Zone"_s),
                address(0, u"sa"_s, u"Calle C"_s, u"Zone"_s), address(0, u"sb"_s, u"Calle D"_s, u"Zone"_s)});
        open(patch, kClient);
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        QCOMPARE(panel->title()->text(), u"Client's address"_s);
        QVERIFY(panel->addButton()->isVisible());
        const auto items = panel->items();
        QCOMPARE(items.size(), 4);
        for (int i = 0; i < items.size(); ++i) {
            // Comparing with i == marked for every row checks both sides at once: the order's
            // address is marked, and no other one is. With -1 no row may be marked. The edit
            // button follows the same rule, so an address can be edited from here only when it
            // belongs to the order.
            QCOMPARE(items.at(i)->options().selected, i == marked);
            QCOMPARE(items.at(i)->editButton() != nullptr, i == marked);
        }
        if (marked >= 0) {
            QVERIFY(items.at(marked)->text().endsWith(u", Zone"_s));
            QVERIFY(items.at(marked)->rateLine());
            // The rate of the zone for the order's courier type; the
            // cheapest of the zone without one.
            QCOMPARE(items.at(marked)->rateLine()->text(), u"Zone: 30 min(s), 2.50 EUR"_s);
        }
    }

    void tappingAnAddressAppliesIt()
    {
        start();
        addAddresses(
            {address(11, u"s11"_s, u"Calle A"_s, u"Zone"_s), address(12, u"s12"_s, u"Calle B"_s, u"Zone"_s)});
        open(u"client_address_id = 11"_s, kClient);
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        QTest::mouseClick(panel->items().at(1), Qt::LeftButton);
        // The steps are awaited in the order in which they show: the engine's order first, then
        // the end of the panel's work, then the list with its new mark.
        QTRY_COMPARE(_t->engine->order()->clientAddressId, 12);
        QTRY_VERIFY(!panel->busy());
        // The list is fetched anew on each try, because the panel may build new items while it
        // reloads. The size is checked first, so that at(1) is not asked of a shorter list.
        QTRY_VERIFY(panel->items().size() == 2 && panel->items().at(1)->options().selected);
        QCOMPARE(orderRow().value(u"client_address_id"_s).toLongLong(), 12);
    }

    // The customer's address is edited from its "Edit" while another till
    // stores a new comment and postal code for it; the staff change the
    // second line and save. The stored address keeps the other till's
    // comment and postal code beside the new second line.
    void editingAnAddressWritesWhatTheStaffChanged()
    {
        start();
        addAddresses({address(11, u"s11"_s, u"Calle A"_s, u"Zone"_s)});
        open(u"client_address_id = 11"_s, kClient);
        _t->tree->sync().setStatusForTest(true, QString(), QString());
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        QTest::mouseClick(panel->items().at(0)->editButton(), Qt::LeftButton);
        QTRY_VERIFY(panel->form());
        DeliveryAddressForm *form = panel->form();
        // Written behind the form's back, after the form has taken its copy of the address. If the
        // form stored its whole copy, the comment and the postal code would be lost; it has to
        // write the changed column alone.
        runTask(DB::rawUpdate(
            u"UPDATE pos_client_address SET comment = 'ring twice', zip = '48001', sync_date = 7 WHERE id = 11"_s));
        QTest::keyClicks(form->fields()->input(u"address2"_s)->findChild<QLineEdit *>(), u"3B"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!panel->form());
        const QList<Row> stored = rows(u"pos_client_address"_s);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"address2"_s).toString(), u"3B"_s);
        QCOMPARE(stored.first().value(u"comment"_s).toString(), u"ring twice"_s);
        QCOMPARE(stored.first().value(u"zip"_s).toString(), u"48001"_s);
        QCOMPARE(stored.first().value(u"address1"_s).toString(), u"Calle A"_s);
        // The other till's change left 7 here. The local save has to set it back to 0, otherwise
        // the row would look as if the new second line had already been synchronised.
        QCOMPARE(stored.first().value(u"sync_date"_s).toLongLong(), 0);
    }

    // ---- the form of an order without customer

    void aCompleteAddressIsSavedOnceAndThenUpdated()
    {
        start();
        open();
        _t->tree->sync().setStatusForTest(true, QString(), QString());
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        QCOMPARE(panel->title()->text(), u"Delivery address"_s);
        DeliveryAddressForm *form = panel->form();
        QVERIFY(form);
        // Without a customer there is no button to press: a change starts a delay, and the form
        // saves when that has run out.
        QVERIFY(!form->saveButton());
        CustomerAddressForm *fields = form->fields();
        QTest::keyClicks(fields->input(u"address1"_s)->findChild<QLineEdit *>(), u"Gran Via 1"_s);
        pickArea(fields, u"Zone"_s);
        QCOMPARE(form->address().value(u"delivery_rate"_s).toString(), u"Zone"_s);
        // The save is still waiting at this point, so the typed street and the picked area go into
        // one save and not into two.
        QVERIFY(form->savePending());
        QTRY_COMPARE(rows(u"pos_client_address"_s).size(), 1);
        QTRY_VERIFY(!form->busy());
        const Row first = rows(u"pos_client_address"_s).first();
        QCOMPARE(first.value(u"address1"_s).toString(), u"Gran Via 1"_s);
        QCOMPARE(first.value(u"city"_s).toString(), u"Bilbao"_s);
        // The new address has to be tied to the order as well, by its sync id.
        QCOMPARE(_t->engine->order()->clientAddressSid, first.value(u"sync_id"_s).toString());

        // Further typing updates that address: no second one is added.
        QTest::keyClicks(fields->input(u"address1"_s)->findChild<QLineEdit *>(), u"0"_s);
        QTRY_COMPARE(rows(u"pos_client_address"_s).first().value(u"address1"_s).toString(), u"Gran Via 10"_s);
        // Both have to be over before the rows are counted: a save still pending or running could
        // add a second address after the check.
        QTRY_VERIFY(!form->savePending() && !form->busy());
        QCOMPARE(rows(u"pos_client_address"_s).size(), 1);
        QCOMPARE(panel->form(), form);
    }

    // Types a street but picks no area. The save is put off as usual, and when the delay is over
    // the form checks its fields, marks the missing area and gives up, so no half address reaches
    // the table and nothing stays pending.
    void anAddressWithoutDeliveryAreaIsNotSaved()
    {
        start();
        open();
        _t->tree->sync().setStatusForTest(true, QString(), QString());
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        DeliveryAddressForm *form = panel->form();
        QTest::keyClicks(form->fields()->input(u"address1"_s)->findChild<QLineEdit *>(), u"Gran Via 1"_s);
        QVERIFY(form->savePending());
        QTRY_COMPARE(form->fields()->deliveryArea()->error(), u"Fill in the field"_s);
        QVERIFY(!form->savePending());
        QVERIFY(rows(u"pos_client_address"_s).isEmpty());
    }

    // Leaving the tab right after the last key keeps what was typed.
    void leavingWithinTheDelayKeepsTheAddress()
    {
        start();
        open();
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        DeliveryAddressForm *form = panel->form();
        // The changes are given to the form directly, without key events, so that next to no time
        // passes and the save is certainly still pending when the panel is deleted.
        form->onAddressFormChanged(u"address1"_s, u"Gran Via 1"_s);
        form->onAddressFormChanged(u"delivery_rate"_s, u"Zone"_s);
        QVERIFY(form->savePending());
        delete panel;
        // The save goes on after the panel and its form are gone, so the row is awaited and not
        // read at once.
        QTRY_COMPARE(rows(u"pos_client_address"_s).size(), 1);
        QCOMPARE(rows(u"pos_client_address"_s).first().value(u"address1"_s).toString(), u"Gran Via 1"_s);
    }

    // Leaving the tab while a save runs: what was typed since is stored
    // once that save has ended, on the same address.
    void leavingWhileASaveRunsKeepsTheLastText_data()
    {
        QTest::addColumn<bool>("added"); // the running save updates an address added before
        QTest::newRow("the running save adds the address") << false;
        QTest::newRow("the running save updates it") << true;
    }

    void leavingWhileASaveRunsKeepsTheLastText()
    {
        QFETCH(bool, added);
        start();
        open();
        _t->tree->sync().setStatusForTest(true, QString(), QString());
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        DeliveryAddressForm *form = panel->form();
        // Gives the street only if exactly one address is stored. A second address, added by
        // mistake, reads as an empty text and fails the comparisons below.
        const auto street = [] {
            const QList<Row> stored = rows(u"pos_client_address"_s);
            return stored.size() == 1 ? stored.first().value(u"address1"_s).toString() : QString();
        };
        CustomerAddressForm *fields = form->fields();
        QLineEdit *typed = fields->input(u"address1"_s)->findChild<QLineEdit *>();
        pickArea(fields, u"Zone"_s);
        // Both branches end with "Gran Via 1" in the field. With added, "Gran Via" has been stored
        // before, so the save started below updates a row; without it, that save inserts the first
        // one.
        if (added) {
            QTest::keyClicks(typed, u"Gran Via"_s);
            QTRY_COMPARE(street(), u"Gran Via"_s);
            QTRY_VERIFY(!form->busy() && !form->savePending());
            QTest::keyClicks(typed, u" 1"_s);
        } else {
            QTest::keyClicks(typed, u"Gran Via 1"_s);
        }
        // The save of "Gran Via 1" starts; a key more is typed and the tab left.
        fireAndForget(form->bkgSave(), u"test bkgSave"_s);
        // The task runs up to its first wait inside the call above, so the form is already busy
        // here and the next key falls into a running save.
        QVERIFY(form->busy());
        QTest::keyClicks(typed, u"0"_s);
        QCOMPARE(form->address().value(u"address1"_s).toString(), u"Gran Via 10"_s);
        delete panel;
        QTRY_COMPARE(street(), u"Gran Via 10"_s);
        // Lets everything still under way finish and looks again: an older save that ended late
        // would put "Gran Via 1" back over "Gran Via 10".
        drainLoads();
        settle();
        QCOMPARE(street(), u"Gran Via 10"_s);
        QCOMPARE(rows(u"pos_client_address"_s).size(), 1);
        // The order must point at the one stored address. Had the last save made an address of its
        // own, the two sync ids would differ.
        QCOMPARE(orderRow().value(u"client_address_sid"_s).toString(),
            rows(u"pos_client_address"_s).first().value(u"sync_id"_s).toString());
    }

    // The form saves for the order it was made on: when another order is
    // open by the time it saves, that order takes neither the address nor
    // its fee, and the staff are told the save did not happen.
    void theFormSavesForItsOwnOrderOnly_data()
    {
        QTest::addColumn<bool>("left"); // the tab was left with the save pending
        QTest::newRow("form on show") << false;
        QTest::newRow("form left") << true;
    }
    void theFormSavesForItsOwnOrderOnly()
    {
        QFETCH(bool, left);
        start();
        const QString a = open();
        _t->tree->sync().setStatusForTest(true, QString(), QString());
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        DeliveryAddressForm *form = panel->form();
        CustomerAddressForm *fields = form->fields();
        QTest::keyClicks(fields->input(u"address1"_s)->findChild<QLineEdit *>(), u"Gran Via 1"_s);
        pickArea(fields, u"Zone"_s);
        QVERIFY(form->savePending());
        // Order B opens before the save runs.
        const QString b = open();
        // The engine has one current order, and it is B now, while the form was made for A. This
        // is the situation in which a save that simply took the engine's order would write to the
        // wrong one.
        QCOMPARE(_t->engine->order()->id, b);
        // With the panel deleted, the pending save is tried at once and has no form left to report
        // on. With the panel on show, the delay has to run out first, then the message appears on
        // the form and the typed street stays in it.
        if (left) {
            delete panel;
            drainLoads();
            settle();
        } else {
            QTRY_VERIFY(!form->savePending());
            QTRY_VERIFY(SnackBar::current(form));
            QCOMPARE(SnackBar::current(form)->text(), u"Order is not found or not valid"_s);
            QVERIFY(!form->busy());
            QCOMPARE(form->address().value(u"address1"_s).toString(), u"Gran Via 1"_s);
        }
        // Both orders are checked: B must not receive the address, and A must not be half changed
        // either. An empty sync id and a price of 0 mean that neither the address nor its fee was
        // written.
        for (const QString &id : {a, b}) {
            const Row row
                = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}})).first();
            QCOMPARE(row.value(u"client_address_sid"_s).toString(), QString());
            QCOMPARE(row.value(u"delivery_price"_s).toDouble(), 0.0);
        }
        QCOMPARE(_t->engine->order()->clientAddressSid, QString());
        QVERIFY(rows(u"pos_client_address"_s).isEmpty());
    }

    // The address of such an order is not for the staff to enter. The panel keeps its title but
    // offers neither the self-saving form nor a list, since there is no customer to take addresses
    // from.
    void anOutsideOrderWithoutCustomerHasNoForm()
    {
        start();
        open(u"external_system = 'marketplace'"_s);
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        QCOMPARE(panel->title()->text(), u"Delivery address"_s);
        QVERIFY(!panel->form());
        QVERIFY(panel->items().isEmpty());
    }

    // ---- delivery details

    void aZoneWithoutCourierShowsTheEstimate()
    {
        // Four couriers, of whom one may be offered: "blocked" is barred, "foreign" belongs to
        // another restaurant, and "walker" goes on foot while the order asks for type 2, the
        // bicycle.
        start({courier(u"ok"_s, CourierType::bicycle), courier(u"blocked"_s, CourierType::bicycle, true),
            courier(u"foreign"_s, CourierType::bicycle, false, u"r-other"_s),
            courier(u"walker"_s, CourierType::onFoot)});
        open(u"delivery_rate = 'Zone', courier_type = 2"_s);
        auto *details = show(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
        QVERIFY(details->rateLine()->isVisible());
        QCOMPARE(details->rateLine()->text(), u"45 min(s)"_s);
        // The estimate is the clock's time plus the 45 minutes of the bicycle rate, in local time.
        // The date field shows its first ten characters, the day, and the time field the whole
        // text.
        const QString expected
            = _t->clock.now().toLocalTime().addSecs(45 * 60).toString(u"yyyy-MM-dd HH:mm"_s);
        QCOMPARE(details->dateField()->value(), expected.left(10));
        QCOMPARE(details->timeField()->value(), expected);
        QVERIFY(details->dateField()->isDisabled());
        QVERIFY(details->timeField()->isDisabled());
        QCOMPARE(details->courierField()->box()->shownText(), u"Choose a courier"_s);
        QStringList offered;
        for (const DropdownEntry &e : details->courierField()->box()->entries())
            offered.append(e.value.toString());
        // The first entry is the empty one for no courier, so "ok" stands at index 1, which is the
        // index activated below.
        QCOMPARE(offered, (QStringList {QString(), u"ok"_s}));

        // A courier chosen for the unpaid order takes the rate of its type.
        emit details->courierField()->box()->activated(1);
        QTRY_COMPARE(_t->engine->order()->courierId, u"ok"_s);
        QTRY_VERIFY(!details->busy());
        // Before a courier was chosen the date and time were an estimate that could not be edited;
        // with a courier on the order they open for input.
        QVERIFY(!details->dateField()->isDisabled());
    }

    // A sync round that brings the staff list or the delivery settings anew
    // reaches a panel already on screen: its couriers and rate follow.
    void theDetailsFollowTheRestaurantsSettings()
    {
        start({courier(u"ok"_s, CourierType::bicycle)});
        addAddresses({address(11, u"s11"_s, u"Calle A"_s, u"Zone"_s)});
        open(u"delivery_rate = 'Zone', courier_type = 2, client_address_id = 11"_s, kClient);
        auto *panel = show(new DeliveryAddress(*_t->tree, *_t->engine));
        QVERIFY(panel->items().at(0)->rateLine());
        auto *details = show(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
        // Reads the entries afresh on each call, because the panel is expected to replace them
        // while it stays on screen.
        const auto offered = [details] {
            QStringList ids;
            for (const DropdownEntry &e : details->courierField()->box()->entries())
                ids.append(e.value.toString());
            return ids;
        };
        QCOMPARE(offered(), (QStringList {QString(), u"ok"_s}));
        // Writing the row alone changes nothing on screen. getWaiters() loads the staff again, as
        // a sync round would, and the panel has to follow that load without being rebuilt.
        insertRows(u"pos_user"_s, {courier(u"late"_s, CourierType::bicycle).toJsonDB()});
        runTask(_t->tree->restaurant().getWaiters());
        QTRY_COMPARE(offered(), (QStringList {QString(), u"ok"_s, u"late"_s}));

        runTask(DB::rawUpdate(u"DELETE FROM pos_delivery_config"_s, {}));
        runTask(_t->tree->restaurant().getDeliveryConfig());
        QTRY_VERIFY(!details->rateLine()->isVisible());
        // The address list takes its rate from the same settings, so its rate line has to go as
        // well, while the address itself stays.
        QTRY_VERIFY(panel->items().size() == 1 && !panel->items().at(0)->rateLine());
    }

    void aZoneWithoutRateShowsOnlyTheTitle()
    {
        start();
        // "Elsewhere" is not among the rates that start() stores, so there is neither a time to
        // show nor a courier type to offer couriers for.
        open(u"delivery_rate = 'Elsewhere'"_s);
        auto *details = show(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
        QVERIFY(!details->rateLine()->isVisible());
        QVERIFY(!details->courierField()->isVisible());
    }

    void continuingOfflineHandsNothingOver()
    {
        start({courier(u"ok"_s, CourierType::bicycle)}, true);
        open(u"delivery_rate = 'Zone', courier_type = 2, courier_id = 'ok'"_s);
        // A resolver that finds no address makes the terminal see itself as offline.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {}; });
        auto *details = show(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
        const auto entries = details->courierField()->box()->entries();
        // The outside courier stands at the end of the list, after the restaurant's own couriers,
        // so its index is the number of entries less one.
        QCOMPARE(entries.last().value.toString(), DeliveryDetails::kExternal);
        emit details->courierField()->box()->activated(int(entries.size()) - 1);
        // The choice shows at once, while the question is still open. It is provisional: when
        // nothing could be sent the panel has to go back to "ok", which the last checks look at in
        // the panel, in the box and in the engine.
        QVERIFY(details->externalChosen());
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        SmallButton *proceed = nullptr;
        for (SmallButton *b : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
            if (b->text() == u"Continue")
                proceed = b;
        }
        QVERIFY(proceed);
        QTest::mouseClick(proceed, Qt::LeftButton);
        QTRY_VERIFY(!details->externalChosen());
        QTRY_VERIFY(!details->busy());
        QVERIFY(_t->hosts.balancer().requests(u"/pos/external/delivery"_s).isEmpty());
        QCOMPARE(details->courierValue(), u"ok"_s);
        QCOMPARE(details->courierField()->box()->value().toString(), u"ok"_s);
        QCOMPARE(_t->engine->order()->courierType, CourierType::bicycle);
    }

    // An order of an outside channel shows the outside courier already:
    // picking it again asks nothing and sends nothing.
    void anOrderGoesToTheOutsideCourierAtMostOnce()
    {
        start({}, true);
        open(u"delivery_rate = 'Zone', external_system = 'marketplace'"_s);
        auto *details = show(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
        QCOMPARE(details->courierField()->box()->shownText(), u"External Courier"_s);
        QVERIFY(details->dateField()->isDisabled());
        // Called directly, as a pick from the list would do. The checks after it look for things
        // that must not happen, so settle() first gives a question or a request the chance to
        // appear.
        details->courierPicked(DeliveryDetails::kExternal);
        settle();
        QVERIFY(!DialogGuard::confirm().isSet());
        QVERIFY(!details->busy());
        QVERIFY(_t->hosts.balancer().requests(u"/pos/external/delivery"_s).isEmpty());
    }

    // The hand-over to the outside courier service confirmed after the
    // details panel was rebuilt under the question reaches the service all
    // the same: the order is stored as the outside courier's and a panel
    // built anew shows it so; a failure of the service is told on the page and
    // leaves the order with its own courier. A hand-over without the
    // service's readable answer (lost after the service took it, or a
    // gateway's 502) may have booked its courier: the order stays the
    // outside courier's, nothing is sent again, and the staff are told so
    // until they close the message.
    void aHandOverOutlivesTheDetailsPanel_data()
    {
        QTest::addColumn<QString>("outcome"); // accepted, fails, unconfirmed
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<bool>("gateway"); // unconfirmed by a gateway's 502, not a lost answer
        QTest::newRow("accepted, panel rebuilt under the question") << u"accepted"_s << true << false;
        QTest::newRow("accepted, panel still there") << u"accepted"_s << false << false;
        QTest::newRow("service fails, panel rebuilt under the question") << u"fails"_s << true << false;
        QTest::newRow("service fails, panel still there") << u"fails"_s << false << false;
        QTest::newRow("answer lost, panel rebuilt under the question") << u"unconfirmed"_s << true << false;
        QTest::newRow("answer lost, panel still there") << u"unconfirmed"_s << false << false;
        QTest::newRow("gateway's 502, panel rebuilt under the question") << u"unconfirmed"_s << true << true;
        QTest::newRow("gateway's 502, panel still there") << u"unconfirmed"_s << false << true;
    }

    void aHandOverOutlivesTheDetailsPanel()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, rebuilt);
        QFETCH(bool, gateway);
        const bool accepted = outcome == u"accepted"_s;
        const bool unconfirmed = outcome == u"unconfirmed"_s;
        start({courier(u"ok"_s, CourierType::bicycle)}, true);
        const QString id = open(u"delivery_rate = 'Zone', courier_type = 2, courier_id = 'ok'"_s);
        const QString path = u"/pos/external/delivery"_s;
        // Online and signed in: the connection probe finds the stand-in.
        _t->hosts.signIn();
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        // The four answers differ in what the terminal can know. A 500 with a JSON body is a
        // readable refusal, so the order may go back to its own courier. A 502 with an HTML page
        // and a lost answer leave open whether the service took the order, and are both handled as
        // unconfirmed.
        _t->hosts.balancer().setFault(path,
            accepted          ? standin::Fault::jsonAnswer({{u"status"_s, u"ok"_s}})
                : !unconfirmed ? standin::Fault::answer(500, "{}", "application/json")
                : gateway      ? standin::Fault::answer(502, "<html>Bad Gateway</html>", "text/html")
                               : standin::Fault::lostAnswer());
        // The pointer turns null when the panel is deleted with its page below. Later looks at the
        // panel are therefore made only where rebuilt is false.
        QPointer<DeliveryDetails> details = show(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
        const auto entries = details->courierField()->box()->entries();
        QCOMPARE(entries.last().value.toString(), DeliveryDetails::kExternal);
        emit details->courierField()->box()->activated(int(entries.size()) - 1);
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        if (rebuilt) {
            // Deletes the page with the panel on it while the question stays open, as happens when
            // the screen is built anew under a dialog. The confirmed hand-over must not depend on
            // the panel after this.
            delete details->parentWidget();
            QVERIFY(!details);
        }
        SmallButton *proceed = confirmDialogButton(u"Continue"_s);
        QVERIFY(proceed);
        QTest::mouseClick(proceed, Qt::LeftButton);

        QTRY_COMPARE(_t->hosts.balancer().requests(path).size(), 1);
        const QJsonObject sent
            = QJsonDocument::fromJson(_t->hosts.balancer().requests(path).first().body).object();
        QCOMPARE(sent.value(u"order"_s).toObject().value(u"id"_s).toString(), id);
        Navigator *page = _t->window->get();
        if (unconfirmed) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QCOMPARE(MessageDialogProbe::texts(),
                QStringList {u"The courier service did not confirm the hand-over; it may have taken the "
                             u"order. The order stays with the external courier"_s});
            QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
            // The staff must not miss this message, so it is a dialog that waits for "OK" and not
            // a snack bar that goes away by itself.
            QVERIFY(!SnackBar::current(page));
            QCOMPARE(orderRow().value(u"courier_type"_s).toLongLong(), enumCode(CourierType::external));
            QVERIFY(_t->engine->isExternal());
            if (!rebuilt) {
                QCOMPARE(details->courierValue(), DeliveryDetails::kExternal);
                QVERIFY(!details->busy());
            }
            settle();
            // Sent once, whichever front the terminal turned to.
            QCOMPARE(_t->hosts.balancer().requests(path).size() + _t->hosts.direct().requests(path).size(), 1);
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
            QTRY_VERIFY(!MessageDialogProbe::isShown());
        } else if (accepted) {
            // The table is looked at first, then the engine. The own courier must be gone from the
            // row, and the sync date of 0 leaves the order waiting to be synchronised.
            QTRY_COMPARE(orderRow().value(u"courier_type"_s).toLongLong(), enumCode(CourierType::external));
            QCOMPARE(orderRow().value(u"courier_id"_s).toString(), QString());
            QCOMPARE(orderRow().value(u"sync_date"_s).toLongLong(), 0);
            QTRY_VERIFY(_t->engine->isExternal());
            // The zone has no rate for the outside courier: a panel shows
            // the order as the outside courier's, without rate or chooser.
            if (!rebuilt)
                QTRY_COMPARE(details->courierValue(), DeliveryDetails::kExternal);
            auto *fresh = show(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
            QCOMPARE(fresh->courierValue(), DeliveryDetails::kExternal);
            QVERIFY(!fresh->courierField()->isVisible());
        } else {
            // The failure is looked for on the window's navigator and not on the panel, since the
            // panel may no longer exist. The order still has type 2 and the courier "ok", so the
            // staff can go on as before.
            QTRY_VERIFY(SnackBar::current(page));
            QCOMPARE(SnackBar::current(page)->text(),
                u"Sorry, we have a technical problems right now. Please come back a bit later."_s);
            QCOMPARE(orderRow().value(u"courier_type"_s).toLongLong(), enumCode(CourierType::bicycle));
            QCOMPARE(orderRow().value(u"courier_id"_s).toString(), u"ok"_s);
            QVERIFY(!_t->engine->isExternal());
            if (!rebuilt)
                QTRY_COMPARE(details->courierValue(), u"ok"_s);
        }
        drainLoads();
    }

    // ---- the cart footer's courier row

    // Choosing the outside courier in the cart asks first; "Continue" hands
    // the order over, and when nothing could be sent (no connection) or the
    // question is declined the order keeps its own courier. A hand-over
    // without the service's readable answer may have booked its courier:
    // the order stays the outside courier's and the staff are told so,
    // on the page when the footer is gone, until they close the message.
    void cartFooterHandsTheOrderToTheOutsideCourier_data()
    {
        // "sent" is the result of the fake call and counts just in the rows where the call is made
        // and does not fail. "chosenAfter" is the courier the footer shows in the end; it is empty
        // in the rebuilt rows, where no footer is left to ask.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("handOvers");
        QTest::addColumn<QString>("chosenAfter");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("rebuilt"); // the footer rebuilt under the question
        QTest::addColumn<bool>("unconfirmed"); // the failure may have reached the service
        QTest::newRow("continue, handed over")
            << u"Continue"_s << true << 1 << CourierDropdown::kExternal << false << false << false;
        QTest::newRow("continue, no connection")
            << u"Continue"_s << false << 1 << u"ok"_s << false << false << false;
        QTest::newRow("continue, the service fails")
            << u"Continue"_s << false << 1 << u"ok"_s << true << false << false;
        // The call would succeed here, but handOvers is 0: a declined question must not reach it
        // at all.
        QTest::newRow("cancel") << u"Cancel"_s << true << 0 << u"ok"_s << false << false << false;
        QTest::newRow("continue, the footer rebuilt under the question")
            << u"Continue"_s << true << 1 << QString() << false << true << false;
        QTest::newRow("continue, the answer lost")
            << u"Continue"_s << false << 1 << CourierDropdown::kExternal << true << false << true;
        QTest::newRow("continue, the answer lost, the footer rebuilt under the question")
            << u"Continue"_s << false << 1 << QString() << true << true << true;
    }

    void cartFooterHandsTheOrderToTheOutsideCourier()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        QFETCH(int, handOvers);
        QFETCH(QString, chosenAfter);
        QFETCH(bool, fails);
        QFETCH(bool, rebuilt);
        QFETCH(bool, unconfirmed);
        start({courier(u"ok"_s, CourierType::bicycle)}, true);
        open(u"delivery_rate = 'Zone', courier_type = 2, courier_id = 'ok', status_kitchen = "_s
            + QString::number(enumCode(OrderStatusKitchen::processing)));
        _handOvers = 0;
        _calls = OrderCalls {};
        NetworkException failure(500, u"boom"_s, u"server_error"_s);
        // This flag alone separates the two kinds of failure, as the status 500 and the message
        // are the same in both. With it the order stays with the outside courier; without it the
        // order goes back to "ok".
        failure.mayHaveArrived = unconfirmed;
        // The lambda is no coroutine itself: it counts the call at once and then returns the task
        // of a helper, which holds its own copy of the value. The count is therefore right even if
        // the task fails.
        _calls.sendToExternal = [this, sent, fails, failure] {
            ++_handOvers;
            return fails ? failWith(failure) : answerWith(sent);
        };
        QPointer<CartFooter> footer
            = show(new CartFooter(_t->platform.context, *_t->tree, *_t->engine, _calls));
        QVERIFY(footer->courierRow()->isVisible());
        DropdownBox *box = footer->courierChooser()->box();
        // The entry is searched by its value, so the test does not depend on how many couriers
        // stand before it. The -1 stays if the outside courier is not offered, and the check below
        // stops the test.
        int external = -1;
        for (int i = 0; i < box->entries().size(); ++i) {
            if (box->entries().at(i).value.toString() == CourierDropdown::kExternal)
                external = i;
        }
        QVERIFY(external >= 0);
        emit box->activated(external);

        QTRY_VERIFY(DialogGuard::confirm().isSet());
        QStringList texts;
        for (const QLabel *label : DialogGuard::confirm().route()->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY2(
            texts.contains(u"Are you sure you want to send the order to an external courier provider?"_s),
            qPrintable(texts.join(u" | "_s)));
        // Choosing the entry must do no more than ask; the order is handed over after the answer.
        QCOMPARE(_handOvers, 0);
        if (rebuilt) {
            delete footer->parentWidget();
            QVERIFY(!footer);
        }
        SmallButton *button = nullptr;
        for (SmallButton *b : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
            if (b->text() == answer)
                button = b;
        }
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!DialogGuard::confirm().isSet());
        QTRY_COMPARE(_handOvers, handOvers);
        if (unconfirmed) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QCOMPARE(MessageDialogProbe::texts(),
                QStringList {u"The courier service did not confirm the hand-over; it may have taken the "
                             u"order. The order stays with the external courier"_s});
            QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
            QVERIFY(!SnackBar::current(_t->window->get()));
            // Null in the rebuilt case, where the message on the page is all there is to check.
            // Otherwise the footer must be idle again and must not add a snack bar of its own to
            // the dialog.
            if (footer) {
                QVERIFY(!footer->busy());
                QCOMPARE(footer->selectedCourier(), chosenAfter);
                QVERIFY(!SnackBar::current(footer));
            }
            // Gives a repeated attempt the time to show itself. The count must still be 1, as a
            // second hand-over could book a second courier.
            settle();
            QCOMPARE(_handOvers, 1);
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
            QTRY_VERIFY(!MessageDialogProbe::isShown());
            return;
        }
        // With the footer deleted there is nothing left to read from it; that the call was made
        // once, as checked above, is the result of this case.
        if (rebuilt)
            return;
        QTRY_VERIFY(!footer->busy());
        QCOMPARE(footer->selectedCourier(), chosenAfter);
        // A failure reads as its message, never as the server's answer.
        if (fails) {
            QTRY_VERIFY(SnackBar::current(footer));
            QCOMPARE(SnackBar::current(footer)->text(),
                u"Sorry, we have a technical problems right now. Please come back a bit later."_s);
        }
    }

    // Closing a paid delivery order nobody has taken yet asks first; the
    // confirmed close reaches the order's calls also when the footer was
    // rebuilt under the question.
    void cartFooterCloseOutlivesTheFooter_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("footer still there") << false;
        QTest::newRow("footer rebuilt under the question") << true;
    }

    void cartFooterCloseOutlivesTheFooter()
    {
        QFETCH(bool, rebuilt);
        start();
        // Status 3 is a paid order, and no courier is set, which is what makes the footer ask
        // before it closes the order.
        open(u"status = 3, delivery_rate = 'Zone'"_s);
        _closes = 0;
        _calls = OrderCalls {};
        // The counter is a member, so its address stays valid for the task also when the footer
        // that started it is gone.
        _calls.closeOrder = [this] { return count(&_closes); };
        QPointer<CartFooter> footer
            = show(new CartFooter(_t->platform.context, *_t->tree, *_t->engine, _calls));
        QTRY_VERIFY(footer->mainIsClose());
        QTest::mouseClick(footer->mainButton(), Qt::LeftButton);
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        if (rebuilt) {
            delete footer->parentWidget();
            QVERIFY(!footer);
        }
        SmallButton *button = confirmDialogButton(u"Continue"_s);
        QVERIFY(button);
        // Up to here the question has merely been shown, so the order must not have been closed
        // yet.
        QCOMPARE(_closes, 0);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(_closes, 1);
        drainLoads();
    }

    // ---- the planned time

    void aTimeOnAnEmptyDateIsToday_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Without a stored date the day comes from the terminal's clock: "09:15" becomes
        // "2024-05-01 09:15:00". The two rows below change one half of a stored date and keep the
        // other: a new day keeps 13:30, and a new time keeps the first of May.
        QTest::newRow("pick-up, time on an empty date")
            << qint64(1) << QString() << u"delivery_time"_s << u"09:15"_s << u"2024-05-01 09:15:00"_s;
        QTest::newRow("delivery, day of a stored date")
            << qint64(2) << u"2024-05-01 13:30:00"_s << u"delivery_date"_s << u"2024-05-03"_s
            << u"2024-05-03 13:30:00"_s;
        QTest::newRow("delivery, time of a stored date")
            << qint64(2) << u"2024-05-01 13:30:00"_s << u"delivery_time"_s << u"14:05"_s
            << u"2024-05-01 14:05:00"_s;
    }

    void aTimeOnAnEmptyDateIsToday()
    {
        QFETCH(qint64, orderType);
        QFETCH(QString, stored);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        start({courier(u"ok"_s, CourierType::bicycle)});
        // The courier is set because the delivery panel keeps its date and time closed without
        // one. An empty stored value writes an empty text into the column, which is the case of
        // the empty date.
        open(u"delivery_rate = 'Zone', courier_id = 'ok', delivery_date = '"_s + stored + u"'"_s, {},
            orderType);
        // Both panels are handled through their common base class. The casts are needed because
        // the two branches of the conditional would otherwise have different pointer types.
        DetailsPanel *panel = orderType == 1
            ? static_cast<DetailsPanel *>(new TakeoutDetails(*_t->tree, *_t->engine, _t->clock))
            : static_cast<DetailsPanel *>(new DeliveryDetails(*_t->tree, *_t->engine, _t->clock));
        show(panel);
        QVERIFY(!panel->dateField()->isDisabled());
        // The change is run to its end here, so the row can be read straight afterwards without
        // waiting.
        runTask(panel->onDetailChanged(column, value));
        QCOMPARE(orderRow().value(u"delivery_date"_s).toString(), expected);
        QCOMPARE(panel->dateField()->value(), expected.left(10));
    }
};

QTEST_MAIN(TestDeliveryTabs)
#include "tst_delivery_tabs.moc"
