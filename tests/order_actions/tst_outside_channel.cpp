// The panel of an order from an outside ordering channel against the
// stand-in's channel: the buttons per offered action, the choice among
// offers of one type, the courier a delivery needs, the kitchen tickets of
// an accept, leaving for the list when nothing more is allowed, a
// cancellation whose post fails, a post that may have reached the channel
// without an answer, and each confirmed action carried out once the panel
// that offered it is gone, also after another order was opened.
#include "answer_relay.h"
#include "db/db.h"
#include "models/helpers/print_task.h"
#include "models/pos_station.h"
#include "network/network.h"
#include "order_terminal.h"
#include "providers/orders_provider.h"
#include "screens/order/cart_footer.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/external_order_actions.h"
#include "screens/order/order_action_forms.h"
#include "sync/print_task_queue.h"
#include "widget/courier_dropdown.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/form_dialog_route.h"
#include "widget/form_input.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The stand-in's restaurant and its outside-channel order (a pick-up that
// the channel has taken the payment for): two accept offers and a cancel.
const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kChannelOrder = u"7d000000-0000-4000-8000-000000000007"_s;
const QString kActionPath = u"/auth/vizeri-order-action"_s;
const QString kActionsPath = u"/auth/vizeri-order-actions/"_s + kRestaurant + u'/' + kChannelOrder;
const QString kRoot = QStringView(kZeroUuid).toString();

QJsonObject offer(const QString &type, const QString &text = {}, const QString &transport = {})
{
    return {{u"token"_s, u"tok-"_s + type + text}, {u"callToAction"_s, text}, {u"color"_s, u"#1e88e5"_s},
        {u"actionType"_s, type}, {u"transportType"_s, transport}};
}

QJsonObject reply(const QJsonArray &offers, bool extDelivery = false, bool paid = false)
{
    return {{u"ext_delivery"_s, extDelivery}, {u"order_paid"_s, paid}, {u"actions"_s, offers}};
}

PosMenu entry(const QString &id, const QString &parent, qint64 station)
{
    PosMenu m;
    m.id = id;
    m.restaurantId = kRestaurant;
    m.parentId = parent;
    m.name = id.startsWith(u"m-"_s) ? id.mid(2) : id;
    m.price = 4;
    m.stationId = station;
    return m;
}

// A line of the product `name` (whose menu entry is "m-" and the name).
PosOrderItem dish(const QString &name)
{
    PosOrderItem l(u"m-"_s + name, name, 4, 1, 1);
    l.localId = newTimeUuid();
    return l;
}

// The kitchen printer of one station, numbered as its station.
PrinterSettings kitchenPrinter(qint64 station)
{
    PrinterSettings kitchen(QList<qint64> {station});
    kitchen.id = station;
    kitchen.printer = true;
    kitchen.isKitchen = true;
    kitchen.printerWifi = u"127.0.0.1"_s;
    return kitchen;
}

QStringList names(const QList<PosOrderItem> &lines)
{
    QStringList out;
    for (const PosOrderItem &l : lines)
        out.append(l.name);
    return out;
}

QJsonObject lastBody(StandinHosts &hosts, const QString &path)
{
    const auto requests = hosts.balancer().requests(path);
    return requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(requests.last().body).object();
}

} // namespace

class TestOutsideChannel : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    OrderCalls _calls;
    OrdersProvider *_orders = nullptr;

    // The stand-in's restaurant with the channel's order open in the engine:
    // lines of the categories of stations 3 and 5, the printers given, and a
    // courier on the staff; with `withList` the open-order list too.
    void start(const QVariantMap &config = {}, QList<PrinterSettings> printers = {}, qint64 orderType = 1,
        bool withList = false)
    {
        _t = std::make_unique<OrderTerminal>(QSize(1024, 768));
        _t->restaurantId = kRestaurant;
        _orders = withList ? &OrdersProvider::addTo(*_t->tree, _t->clock) : nullptr;
        _t->hosts.signIn();
        QList<Row> menu;
        for (const PosMenu &m :
            {entry(u"c3"_s, kRoot, 3), entry(u"c5"_s, kRoot, 5), entry(u"m-Soup"_s, u"c3"_s, 0),
                entry(u"m-Stew"_s, u"c3"_s, 0), entry(u"m-Beer"_s, u"c5"_s, 0)})
            menu.append(m.toJsonDB());
        insertRows(u"pos_menu"_s, menu);
        QList<Row> stations;
        for (qint64 id : {3, 5}) {
            PosStation s;
            s.id = id;
            s.restaurantId = kRestaurant;
            s.name = u"S"_s + QString::number(id);
            stations.append(s.toJsonDB());
        }
        insertRows(u"pos_station"_s, stations);
        QList<Row> configs;
        for (const PrinterSettings &p : printers)
            configs.append(p.toJsonDB());
        if (!configs.isEmpty())
            insertRows(u"pos_printer_config"_s, configs);
        PosUser courier(u"c-rider"_s, u"Rider"_s, Role::courier, 1);
        courier.restaurantIds = {kRestaurant};
        _t->signIn(Role::manager, config, {courier});
        if (_orders)
            _orders->setSession(_t->session);

        PosOrder order(kChannelOrder);
        order.restaurantId = kRestaurant;
        order.orderType = orderType;
        order.externalSystem = u"marketplace"_s;
        order.code = u"A-0007"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        order.syncDate = 1700000000000;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        for (PosOrderItem line : {dish(u"Soup"_s), dish(u"Beer"_s), dish(u"Stew"_s)}) {
            line.orderId = kChannelOrder;
            line.restaurantId = kRestaurant;
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        }
        RestaurantProvider &restaurant = _t->tree->restaurant();
        restaurant.menu();
        restaurant.stations();
        restaurant.printers();
        drainLoads();
        runTask(restaurant.getRestaurant());
        runTask(_t->engine->getOrder(kChannelOrder, RestaurantIntegration::menuOrder, true, QString()));
        Navigator *navigator = _t->window->get();
        navigator->addRoute(routes::orders, []() -> QWidget * { return new QWidget; });
    }

    ExternalOrderActions *panel()
    {
        auto *actions = new ExternalOrderActions(*_t->tree, *_t->engine, engineOrderCalls(*_t->tree));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(actions);
        column->addStretch(1);
        _t->window->get()->pushPage(page);
        settle();
        return actions;
    }

    // The cart's footer of the channel's order, in the kitchen by now (a new
    // order shows no "Pay" at all).
    CartFooter *footer()
    {
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status_kitchen = ? WHERE id = ?"_s,
            {enumCode(OrderStatusKitchen::processing), kChannelOrder}));
        runTask(_t->engine->getOrder(kChannelOrder, RestaurantIntegration::menuOrder, true, QString()));
        _calls = engineOrderCalls(*_t->tree);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addStretch(1);
        auto *shown = new CartFooter(_t->platform.context, *_t->tree, *_t->engine, _calls);
        column->addWidget(shown);
        _t->window->get()->pushPage(page);
        settle();
        return shown;
    }

    Row storedOrder() const
    {
        return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {kChannelOrder}}))
            .first();
    }

    // The channel's order as the open-order list holds it.
    std::optional<PosOrder> listed() const
    {
        for (const PosOrder &o : _orders->orders()) {
            if (o.id == kChannelOrder)
                return o;
        }
        return std::nullopt;
    }

    QString routeNow() const { return Navigator::routeName(_t->window->get()->currentPage()); }
    PrintTaskQueue *queue() const { return _t->tree->sync().printQueue(); }

    // "On the house" with the comment "regular guest", confirmed.
    static void giveReason(CancelOrderForm *form)
    {
        QTest::mouseClick(form->rows().at(1), Qt::LeftButton);
        auto *field = form->commentInput()->findChild<QPlainTextEdit *>();
        field->setFocus();
        QTest::keyClicks(field, u"regular guest"_s);
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    }

    template <class Form> Form *shownForm() const
    {
        auto *route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
        return route ? qobject_cast<Form *>(route->content()) : nullptr;
    }

private slots:
    void cleanup()
    {
        if (_t) {
            DialogGuard::form().dismiss();
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
            settle();
        }
        _t.reset();
    }

    // The channel's own list: one button per type in order of appearance,
    // its style by type, and the channel's payment passed to the engine.
    void buttonsFollowTheOffers()
    {
        start();
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        QVERIFY(!actions->loadError());
        QCOMPARE(actions->actions().size(), 3);
        QVERIFY(_t->engine->isExternalPaid());
        const auto buttons = actions->findChildren<SmallButton *>(u"externalAction"_s);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), u"Accept"_s);
        QCOMPARE(buttons.at(0)->buttonStyle(), BtnStyle::green);
        QCOMPARE(buttons.at(1)->text(), u"Cancel"_s);
        QCOMPARE(buttons.at(1)->buttonStyle(), BtnStyle::red);
    }

    void anUnknownTypeShowsItsTextAndDoesNothing()
    {
        start();
        const QString strange = u"<b>REFUND</b>"_s;
        _t->hosts.balancer().setFault(kActionsPath, standin::Fault::jsonAnswer(reply({offer(strange)})));
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        SmallButton *button = actions->button(strange);
        QVERIFY(button);
        QCOMPARE(button->text(), strange);
        QCOMPARE(button->buttonStyle(), BtnStyle::none);
        QVERIFY(!_t->engine->isExternalPaid());
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        QVERIFY(!actions->busy());
        QVERIFY(!DialogGuard::form().isSet());
        QVERIFY(_t->hosts.balancer().requests(kActionPath).isEmpty());
    }

    // "Pay" waits for the channel to say whether the guest paid online, and
    // says so: a slow answer keeps it off until it comes, a failed one for
    // good, an order paid online keeps it off.
    void payWaitsForTheChannel_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("paidOnline");
        QTest::addColumn<bool>("payable");
        QTest::addColumn<bool>("hint");
        QTest::newRow("a slow answer: not paid online") << 200 << false << true << false;
        QTest::newRow("a slow answer: paid online") << 200 << true << false << false;
        QTest::newRow("a failed answer") << 500 << false << false << true;
    }

    void payWaitsForTheChannel()
    {
        QFETCH(int, status);
        QFETCH(bool, paidOnline);
        QFETCH(bool, payable);
        QFETCH(bool, hint);
        start();
        standin::Fault slow = status == 200
            ? standin::Fault::jsonAnswer(reply({offer(u"READY"_s, u"Ready"_s)}, false, paidOnline))
            : standin::Fault::answer(status, "boom");
        slow.delayMs = 1500;
        _t->hosts.balancer().setFault(kActionsPath, slow);
        CartFooter *cart = footer();
        QVERIFY(!cart->mainIsClose());
        QVERIFY(cart->externalPaidHint()->isVisibleTo(cart));
        QCOMPARE(cart->externalPaidHint()->text(),
            u"Waiting for the channel to confirm whether the order was paid online"_s);
        // While the channel has not answered.
        QVERIFY(!cart->mainButton()->isEnabled());
        QVERIFY(!_t->engine->externalPaidKnown());
        QTRY_VERIFY_WITH_TIMEOUT(!_t->hosts.balancer().requests(kActionsPath).isEmpty(), 5000);
        auto *panel = cart->findChild<ExternalOrderActions *>();
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->busy(), 10000);
        settle();
        QCOMPARE(cart->mainButton()->isEnabled(), payable);
        QCOMPARE(cart->externalPaidHint()->isVisibleTo(cart), hint);
    }

    // The channel's answer belongs to the order it was read for: another
    // order opened after it is unknown until its own answer, and an answer
    // that comes back for an order no longer open is dropped.
    void theChannelsAnswerBelongsToItsOrder()
    {
        start();
        _t->engine->setIsExternalPaid(kChannelOrder, false);
        QVERIFY(_t->engine->externalPaidKnown());
        QVERIFY(!_t->engine->externalPaymentBlocked());
        // A reload of the same order keeps what the channel said.
        runTask(_t->engine->getOrder(kChannelOrder, RestaurantIntegration::menuOrder, true, QString()));
        QVERIFY(_t->engine->externalPaidKnown());

        PosOrder other(newTimeUuid());
        other.restaurantId = kRestaurant;
        other.orderType = 1;
        other.externalSystem = u"marketplace"_s;
        other.code = u"A-0008"_s;
        other.created = u"2024-05-01 13:05:00"_s;
        runTask(DB::insert(u"pos_order"_s, other.toJsonDB()));
        runTask(_t->engine->getOrder(other.id, RestaurantIntegration::menuOrder, true, QString()));
        QCOMPARE(_t->engine->order()->id, other.id);
        QVERIFY(!_t->engine->externalPaidKnown());
        QVERIFY(!_t->engine->isExternalPaid());
        QVERIFY(_t->engine->externalPaymentBlocked());
        // The first order's answer, late.
        _t->engine->setIsExternalPaid(kChannelOrder, false);
        QVERIFY(!_t->engine->externalPaidKnown());
        QVERIFY(_t->engine->externalPaymentBlocked());
        _t->engine->setIsExternalPaid(other.id, true);
        QVERIFY(_t->engine->isExternalPaid());
        QVERIFY(_t->engine->externalPaymentBlocked());
    }

    // A failed load says so, in the panel and under "Pay", and offers to ask
    // again; the answer then comes and "Pay" follows it.
    void aFailedLoadShowsItsTextAndAsksAgain()
    {
        start();
        _t->hosts.balancer().setFault(kActionsPath, standin::Fault::answer(500, "down"));
        CartFooter *cart = footer();
        auto *actions = cart->findChild<ExternalOrderActions *>();
        QVERIFY(actions);
        QTRY_VERIFY(actions->loadError());
        QVERIFY(!actions->busy());
        auto *error = actions->findChild<QLabel *>(u"externalActionsError"_s);
        QVERIFY(error);
        QCOMPARE(error->text(), u"Unable to retrieve available actions for order"_s);
        QVERIFY(SnackBar::current(actions));
        QTRY_COMPARE(cart->externalPaidHint()->text(),
            u"Unable to learn from the channel whether the order was paid online"_s);
        QVERIFY(cart->externalPaidHint()->isVisibleTo(cart));
        QVERIFY(!cart->mainButton()->isEnabled());

        _t->hosts.balancer().setFault(
            kActionsPath, standin::Fault::jsonAnswer(reply({offer(u"READY"_s, u"Ready"_s)}, false, false)));
        auto *retry = actions->findChild<SmallButton *>(u"externalActionsRetry"_s);
        QVERIFY(retry);
        QCOMPARE(retry->shownLabel(), u"Try again"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        // Asked again: waiting once more, until the answer.
        QCOMPARE(cart->externalPaidHint()->text(),
            u"Waiting for the channel to confirm whether the order was paid online"_s);
        QTRY_VERIFY(actions->button(u"READY"_s));
        QVERIFY(!actions->loadError());
        QTRY_VERIFY(cart->mainButton()->isEnabled());
        QVERIFY(!cart->externalPaidHint()->isVisibleTo(cart));
    }

    // Two accept offers: one button, whose choice is confirmed locally,
    // posted with its own token, and printed as kitchen tickets by station.
    void acceptChosenFromTwoOffersPrintsByStation()
    {
        // Station 3's printer and the one of station 5.
        start({{u"kitchen_receipt_all_stations"_s, 1}}, {kitchenPrinter(3), kitchenPrinter(5)});
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        QTest::mouseClick(actions->button(u"ACCEPT"_s), Qt::LeftButton);
        auto *form = shownForm<ActionForm>();
        QVERIFY(form);
        const auto rows = form->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1)->title(), u"Ready in 30 minutes"_s);
        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);

        QTRY_COMPARE(queue()->queue().size(), 2);
        QTRY_VERIFY(!actions->busy());
        const QJsonObject posted = lastBody(_t->hosts, kActionPath);
        QCOMPARE(posted.value(u"action_type"_s).toString(), u"ACCEPT"_s);
        QCOMPARE(posted.value(u"order_id"_s).toString(), kChannelOrder);
        QCOMPARE(posted.value(u"restaurant_id"_s).toString(), kRestaurant);
        QCOMPARE(posted.value(u"close_reason"_s).toInt(), 0);
        QCOMPARE(_t->engine->order()->status, OrderStatus::processed);
        const auto *ticket = dynamic_cast<const PrintTask *>(queue()->queue().first().get());
        QVERIFY(ticket);
        QCOMPARE(ticket->printerNum, 3);
        QCOMPARE(names(ticket->items), (QStringList {u"Soup"_s, u"Stew"_s}));
        QCOMPARE(names(ticket->others), QStringList {u"Beer"_s});
        QVERIFY(ticket->isAll);
        // The reply's next offers are on show, and the screen stays.
        QVERIFY(actions->button(u"IN_PREPARATION"_s));
        QVERIFY(routeNow().isEmpty());
    }

    void deliveringNeedsACourier_data()
    {
        QTest::addColumn<bool>("extDelivery");
        QTest::newRow("the restaurant delivers") << false;
        QTest::newRow("the channel delivers") << true;
    }

    void deliveringNeedsACourier()
    {
        QFETCH(bool, extDelivery);
        start({}, {}, 2);
        _t->hosts.balancer().setFault(
            kActionsPath, standin::Fault::jsonAnswer(reply({offer(u"DELIVERING"_s)}, extDelivery)));
        _t->hosts.balancer().setFault(
            kActionPath, standin::Fault::jsonAnswer(reply({offer(u"DELIVERED"_s)})));
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        SmallButton *deliver = actions->button(u"DELIVERING"_s);
        QVERIFY(deliver);
        QCOMPARE(deliver->text(), u"Deliver"_s);
        QCOMPARE(actions->courierChooser() != nullptr, !extDelivery);
        QCOMPARE(deliver->isEnabled(), extDelivery);
        if (!extDelivery) {
            QTest::mouseClick(deliver, Qt::LeftButton);
            settle();
            QVERIFY(_t->hosts.balancer().requests(kActionPath).isEmpty());
            emit actions->courierChooser()->box()->activated(1);
            QCOMPARE(actions->chosenCourier(), u"c-rider"_s);
            QVERIFY(deliver->isEnabled());
            // A courier a settings download adds can be chosen at once; the
            // one picked stays picked.
            PosUser late(u"c-late"_s, u"Late"_s, Role::courier, 1);
            late.restaurantIds = {kRestaurant};
            insertRows(u"pos_user"_s, {late.toJsonDB()});
            runTask(_t->tree->restaurant().getWaiters());
            const auto offered = [actions] {
                QStringList ids;
                for (const DropdownEntry &e : actions->courierChooser()->box()->entries())
                    ids << e.value.toString();
                return ids;
            };
            QTRY_VERIFY(offered().contains(u"c-late"_s));
            QCOMPARE(actions->courierChooser()->box()->value().toString(), u"c-rider"_s);
        }
        QTest::mouseClick(deliver, Qt::LeftButton);
        QTRY_COMPARE(_t->hosts.balancer().requests(kActionPath).size(), 1);
        QTRY_VERIFY(!actions->busy());
        QCOMPARE(_t->engine->order()->statusKitchen, OrderStatusKitchen::delivery);
        QCOMPARE(_t->engine->order()->courierId, extDelivery ? QString() : u"c-rider"_s);
        QVERIFY(actions->button(u"DELIVERED"_s));
    }

    // "READY" whose reply allows nothing more leaves for the order list;
    // "FINISH" whose reply is empty too stays.
    void anEmptyReplyAfterReadyLeavesForTheList_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("ready") << u"READY"_s << true;
        QTest::newRow("finish") << u"FINISH"_s << false;
    }

    void anEmptyReplyAfterReadyLeavesForTheList()
    {
        QFETCH(QString, type);
        QFETCH(bool, leaves);
        start();
        _t->hosts.balancer().setFault(kActionsPath, standin::Fault::jsonAnswer(reply({offer(type)})));
        _t->hosts.balancer().setFault(kActionPath, standin::Fault::jsonAnswer(reply({})));
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        QPointer<ExternalOrderActions> watched(actions);
        QTest::mouseClick(actions->button(type), Qt::LeftButton);
        QTRY_COMPARE(_t->hosts.balancer().requests(kActionPath).size(), 1);
        if (leaves) {
            QTRY_COMPARE(routeNow(), routes::orders);
            QCOMPARE(_t->engine->order()->statusKitchen, OrderStatusKitchen::ready);
        } else {
            QTRY_VERIFY(watched && !watched->busy());
            QVERIFY(watched->actions().isEmpty());
            QVERIFY(routeNow().isEmpty());
        }
    }

    // A reply the terminal cannot read (a wrong type) frees the panel and
    // says so; the buttons stay as they were.
    void anUnreadableReplyFreesThePanel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("ready") << u"READY"_s;
        QTest::newRow("finish") << u"FINISH"_s;
    }

    void anUnreadableReplyFreesThePanel()
    {
        QFETCH(QString, type);
        start();
        _t->hosts.balancer().setFault(kActionsPath, standin::Fault::jsonAnswer(reply({offer(type)})));
        _t->hosts.balancer().setFault(
            kActionPath, standin::Fault::jsonAnswer(QJsonObject {{u"order_paid"_s, u"yes"_s}}));
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        QPointer<ExternalOrderActions> watched(actions);
        QTest::mouseClick(actions->button(type), Qt::LeftButton);
        QTRY_COMPARE(_t->hosts.balancer().requests(kActionPath).size(), 1);
        QTRY_VERIFY(watched && !watched->busy());
        QVERIFY(SnackBar::current(watched));
        QVERIFY(watched->button(type));
        QVERIFY(routeNow().isEmpty());
    }

    // A cancellation asks its reason, posts it with the comment and closes
    // the order; when the post fails the order stays open and the panel is
    // free again (the channel still holds it open).
    void cancellationClosesOnlyWhatTheChannelClosed_data()
    {
        QTest::addColumn<bool>("postFails");
        QTest::newRow("posted") << false;
        QTest::newRow("post fails") << true;
    }

    void cancellationClosesOnlyWhatTheChannelClosed()
    {
        QFETCH(bool, postFails);
        start();
        if (postFails)
            _t->hosts.balancer().setFault(kActionPath, standin::Fault::answer(500, "down"));
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        QPointer<ExternalOrderActions> watched(actions);
        QTest::mouseClick(actions->button(u"CANCEL"_s), Qt::LeftButton);
        auto *form = shownForm<CancelOrderForm>();
        QVERIFY(form);
        giveReason(form);
        QTRY_COMPARE(_t->hosts.balancer().requests(kActionPath).size(), 1);
        const QJsonObject posted = lastBody(_t->hosts, kActionPath);
        QCOMPARE(posted.value(u"action_type"_s).toString(), u"CANCEL"_s);
        QCOMPARE(posted.value(u"close_reason"_s).toInt(), 2);
        QCOMPARE(posted.value(u"cancellation_comment"_s).toString(), u"regular guest"_s);
        if (postFails) {
            QTRY_VERIFY(watched && !watched->busy());
            QVERIFY(SnackBar::current(watched));
            QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
            QCOMPARE(watched->actions().size(), 3);
            const Row row
                = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {kChannelOrder}}))
                      .first();
            QCOMPARE(row.value(u"status"_s).toInt(), 0);
        } else {
            QTRY_COMPARE(routeNow(), routes::orders);
            QCOMPARE(_t->engine->order()->status, OrderStatus::removed);
            QCOMPARE(_t->engine->order()->closeReason, OrderCloseReason::onTheHouse);
        }
    }

    // A post the channel may have had although no answer came (it never
    // answers, or drops the connection once it has read the post) is no
    // failure: the panel says the channel may have taken the action until
    // the next one is sent, shows the channel's list asked again, and a
    // cancelled order stays open here. The action sent again, as the channel
    // now offers it, is carried out.
    void aPostThatMayHaveReachedTheChannelIsToldSo_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("cancel, no answer") << u"CANCEL"_s << false;
        QTest::newRow("cancel, dropped after the post") << u"CANCEL"_s << true;
        QTest::newRow("accept, no answer") << u"ACCEPT"_s << false;
        QTest::newRow("accept, dropped after the post") << u"ACCEPT"_s << true;
    }

    void aPostThatMayHaveReachedTheChannelIsToldSo()
    {
        QFETCH(QString, type);
        QFETCH(bool, dropped);
        start({}, {}, 1, true);
        runTask(_orders->getOrders(true));
        StandinHosts &hosts = _t->hosts;
        hosts.balancer().setFault(kActionsPath, standin::Fault::jsonAnswer(reply({offer(type)}, true)));
        hosts.balancer().setFault(kActionPath, dropped ? standin::Fault::drop() : standin::Fault::timeout());
        // The failed post moves the terminal to the direct host, where the
        // channel offers the action again with a token of its own.
        hosts.direct().setFault(
            kActionsPath, standin::Fault::jsonAnswer(reply({offer(type, u"again"_s)}, true)));
        hosts.direct().setFault(kActionPath, standin::Fault::jsonAnswer(reply({})));
        ExternalOrderActions *actions = panel();
        QTRY_VERIFY(!actions->busy());
        const qint64 before = storedOrder().value(u"status"_s).toLongLong();

        // The shortest time-out: the post's own is fixed as it leaves.
        Network::setTimeoutSecond(std::chrono::milliseconds(20));
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        QTest::mouseClick(actions->button(type), Qt::LeftButton);
        const bool cancel = type == u"CANCEL"_s;
        if (cancel) {
            QTRY_VERIFY(shownForm<CancelOrderForm>());
            giveReason(shownForm<CancelOrderForm>());
        }
        QTRY_COMPARE(hosts.balancer().requests(kActionPath).size(), 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));

        QTRY_COMPARE(hosts.direct().requests(kActionsPath).size(), 1);
        QTRY_VERIFY(!actions->busy());
        QVERIFY(actions->unsure());
        // Each rebuild of the panel's content shows its notice on the next
        // turn of the event loop, and the content it replaced goes later.
        const auto shownNotice = [actions]() -> QLabel * {
            const QList<QLabel *> notices = actions->findChildren<QLabel *>(u"externalActionsUnsure"_s);
            for (QLabel *notice : notices) {
                if (notice->isVisibleTo(actions))
                    return notice;
            }
            return nullptr;
        };
        QTRY_VERIFY(shownNotice());
        QCOMPARE(shownNotice()->text(),
            u"The channel did not confirm the action; it may have taken it. The buttons show what it allows now"_s);
        // Never told as failed.
        QVERIFY(!SnackBar::current(actions));
        QVERIFY(!SnackBar::current(_t->window->get()));
        QCOMPARE(actions->actions().size(), 1);
        QCOMPARE(actions->actions().first().token, u"tok-"_s + type + u"again"_s);
        // Not closed here: the channel may still hold the order open. An
        // accept's local change stays, as after a failed post.
        QCOMPARE(storedOrder().value(u"status"_s).toLongLong(),
            cancel ? before : enumCode(OrderStatus::processed));
        QCOMPARE(_t->engine->order()->id, kChannelOrder);
        QVERIFY(routeNow().isEmpty());
        QVERIFY(listed());

        // Sent again: the channel answers, and the order follows.
        QTest::mouseClick(actions->button(type), Qt::LeftButton);
        if (cancel) {
            QTRY_VERIFY(shownForm<CancelOrderForm>());
            giveReason(shownForm<CancelOrderForm>());
        }
        QTRY_COMPARE(hosts.direct().requests(kActionPath).size(), 1);
        const QJsonObject again
            = QJsonDocument::fromJson(hosts.direct().requests(kActionPath).first().body).object();
        QCOMPARE(again.value(u"token"_s).toString(), u"tok-"_s + type + u"again"_s);
        if (cancel) {
            QTRY_COMPARE(routeNow(), routes::orders);
            QCOMPARE(storedOrder().value(u"status"_s).toLongLong(), enumCode(OrderStatus::removed));
            QCOMPARE(
                storedOrder().value(u"close_reason"_s).toLongLong(), enumCode(OrderCloseReason::onTheHouse));
            QTRY_VERIFY(!listed());
        } else {
            QTRY_VERIFY(!actions->busy());
            QVERIFY(!actions->unsure());
            QTRY_VERIFY(!actions->findChild<QLabel *>(u"externalActionsUnsure"_s));
            QVERIFY(actions->actions().isEmpty());
        }
    }

    // An action the channel carried out whose answer did not come back as
    // its readable word (dropped, held past the time-out, a gateway's 502 or
    // 504, an unreadable or a cut body): the list read again no longer
    // offers it, so the order is finished here as the answer would have
    // finished it, once, and the action is never posted again; a cancelled
    // order is closed with its reason and the screen leaves for the list,
    // an accepted one shows the channel's next step. A refusal the channel
    // reads out changes nothing at the channel and is told.
    void anActionTheChannelCarriedOutIsFinishedOnce_data()
    {
        using Relay = AnswerRelay;
        QTest::addColumn<QString>("type");
        QTest::addColumn<Relay::Misbehaviour>("how");
        for (const QString &type : {u"CANCEL"_s, u"ACCEPT"_s}) {
            for (const Relay::Misbehaviour how :
                {Relay::Misbehaviour::drop, Relay::Misbehaviour::hold, Relay::Misbehaviour::badGateway,
                    Relay::Misbehaviour::gatewayTimeout, Relay::Misbehaviour::unreadable,
                    Relay::Misbehaviour::cut, Relay::Misbehaviour::refused}) {
                QTest::addRow("%s, %s", qPrintable(type.toLower()), qPrintable(Relay::name(how)))
                    << type << how;
            }
        }
    }

    void anActionTheChannelCarriedOutIsFinishedOnce()
    {
        QFETCH(QString, type);
        QFETCH(AnswerRelay::Misbehaviour, how);
        const bool refused = how == AnswerRelay::Misbehaviour::refused;
        const bool cancel = type == u"CANCEL"_s;
        start({}, {kitchenPrinter(3)}, 1, true);
        runTask(_orders->getOrders(true));
        StandinHosts &hosts = _t->hosts;
        AnswerRelay relay(hosts.balancer().baseUrl());
        hosts.pointBalancerAt(relay.baseUrl());
        const auto unrelay = qScopeGuard([&hosts] { hosts.pointBalancerAt(hosts.balancer().baseUrl()); });
        // The channel's own list: two accept offers and a cancel.
        // The panel goes with the screen when the order is done.
        QPointer<ExternalOrderActions> actions = panel();
        QTRY_VERIFY(!actions->busy());
        QVERIFY(actions->button(type));
        const qint64 before = storedOrder().value(u"status"_s).toLongLong();
        const auto acted = [&hosts] {
            return hosts.balancer().requests(kActionPath).size() + hosts.direct().requests(kActionPath).size();
        };

        relay.misbehave(kActionPath, how);
        // A time-out is fixed as the post leaves: a short one for the one
        // held past it.
        if (how == AnswerRelay::Misbehaviour::hold)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        QTest::mouseClick(actions->button(type), Qt::LeftButton);
        if (cancel) {
            QTRY_VERIFY(shownForm<CancelOrderForm>());
            giveReason(shownForm<CancelOrderForm>());
        } else {
            QTRY_VERIFY(shownForm<ActionForm>());
            auto *form = shownForm<ActionForm>();
            QTest::mouseClick(form->rows().at(0), Qt::LeftButton);
            QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(relay.passedOn(kActionPath) + relay.spoiled(kActionPath) >= 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));
        QTRY_COMPARE(relay.spoiled(kActionPath), 1);

        if (refused) {
            // Nothing reached the channel; told as refused, not as unsure.
            QTRY_VERIFY(!actions->busy());
            QTRY_VERIFY(SnackBar::current(actions));
            QVERIFY(!actions->unsure());
            settle();
            QCOMPARE(acted(), 0);
            QCOMPARE(storedOrder().value(u"status"_s).toLongLong(),
                cancel ? before : enumCode(OrderStatus::processed));
            QVERIFY(actions->button(type));
            QVERIFY(routeNow().isEmpty());
            QVERIFY(listed());
            return;
        }
        if (cancel) {
            QTRY_COMPARE(routeNow(), routes::orders);
            QCOMPARE(storedOrder().value(u"status"_s).toLongLong(), enumCode(OrderStatus::removed));
            QCOMPARE(
                storedOrder().value(u"close_reason"_s).toLongLong(), enumCode(OrderCloseReason::onTheHouse));
            QTRY_VERIFY(!listed());
        } else {
            QTRY_VERIFY(actions->button(u"IN_PREPARATION"_s));
            QTRY_VERIFY(!actions->busy());
            QCOMPARE(storedOrder().value(u"status"_s).toLongLong(), enumCode(OrderStatus::processed));
            // The kitchen gets its ticket once.
            QTRY_COMPARE(queue()->queue().size(), 1);
            QVERIFY(!actions->unsure());
            QVERIFY(!actions->button(u"ACCEPT"_s));
            QVERIFY(routeNow().isEmpty());
        }
        settle();
        // Carried out once, and never told as failed or unsure.
        QCOMPARE(acted(), 1);
        QCOMPARE(relay.passedOn(kActionPath), 1);
        QVERIFY(!SnackBar::current(_t->window->get()));
        if (!cancel) {
            QVERIFY(!SnackBar::current(actions));
            for (QLabel *notice : actions->findChildren<QLabel *>(u"externalActionsUnsure"_s))
                QVERIFY(!notice->isVisibleTo(actions));
            QCOMPARE(queue()->queue().size(), 1);
        }
    }

    // Once confirmed, an action is carried out for the order it was offered
    // for whether or not the panel still exists: the panel goes while its
    // dialog is open (the offer's choice, the cancel's reason), or, in the
    // last row, after the cancel went out and before the channel answered.
    // The channel gets the action, the order is stored changed (closed with
    // its reason), the list shows it so, and the screen leaves when the
    // order is done.
    void aConfirmedActionOutlivesItsPanel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("offers");
        QTest::addColumn<bool>("limbo");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<qint64>("kitchen"); // -1: not checked
        QTest::addColumn<int>("tickets");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("elsewhere"); // another order opened before the answer
        const qint64 fresh = enumCode(OrderStatus::isNew);
        const qint64 removed = enumCode(OrderStatus::removed);
        QTest::newRow("accept, chosen") << u"ACCEPT"_s << 2 << false << enumCode(OrderStatus::processed)
                                        << qint64(-1) << 1 << false << false << false;
        QTest::newRow("in preparation, chosen")
            << u"IN_PREPARATION"_s << 2 << false << enumCode(OrderStatus::processed) << qint64(-1) << 1
            << false << false << false;
        QTest::newRow("ready, chosen") << u"READY"_s << 2 << false << fresh
                                       << enumCode(OrderStatusKitchen::ready) << 0 << true << false << false;
        QTest::newRow("deliver, chosen")
            << u"DELIVERING"_s << 2 << false << fresh << enumCode(OrderStatusKitchen::delivery) << 0 << true
            << false << false;
        QTest::newRow("delivered, chosen")
            << u"DELIVERED"_s << 2 << false << fresh << enumCode(OrderStatusKitchen::delivered) << 0 << true
            << false << false;
        QTest::newRow("finish, chosen")
            << u"FINISH"_s << 2 << false << fresh << qint64(-1) << 0 << false << false << false;
        QTest::newRow("cancel, chosen, then its reason")
            << u"CANCEL"_s << 2 << false << removed << enumCode(OrderStatusKitchen::removed) << 0 << true
            << false << false;
        QTest::newRow("cancel with its reason")
            << u"CANCEL"_s << 1 << false << removed << enumCode(OrderStatusKitchen::removed) << 0 << true
            << false << false;
        QTest::newRow("cancel answered after the panel went")
            << u"CANCEL"_s << 1 << true << removed << enumCode(OrderStatusKitchen::removed) << 0 << true
            << false << false;
        QTest::newRow("cancel answered after another order was opened")
            << u"CANCEL"_s << 1 << true << removed << enumCode(OrderStatusKitchen::removed) << 0 << false
            << false << true;
        QTest::newRow("cancel refused by the channel, the panel gone")
            << u"CANCEL"_s << 1 << false << fresh << qint64(-1) << 0 << false << true << false;
    }

    void aConfirmedActionOutlivesItsPanel()
    {
        QFETCH(QString, type);
        QFETCH(int, offers);
        QFETCH(bool, limbo);
        QFETCH(qint64, status);
        QFETCH(qint64, kitchen);
        QFETCH(int, tickets);
        QFETCH(bool, leaves);
        QFETCH(bool, refused);
        QFETCH(bool, elsewhere);
        start({}, {kitchenPrinter(3)}, 1, true);
        runTask(_orders->getOrders(true));
        QVERIFY(listed());
        QJsonArray offered;
        for (int i = 0; i < offers; ++i)
            offered.append(offer(type, i == 0 ? u"A"_s : u"B"_s));
        // The channel delivers itself: "Deliver" needs no courier here.
        _t->hosts.balancer().setFault(kActionsPath, standin::Fault::jsonAnswer(reply(offered, true)));
        standin::Fault answer
            = refused ? standin::Fault::answer(500, "down") : standin::Fault::jsonAnswer(reply({}));
        // Long enough for another order to be opened before the answer.
        if (limbo)
            answer.delayMs = elsewhere ? 3000 : 1500;
        _t->hosts.balancer().setFault(kActionPath, answer);
        QPointer<ExternalOrderActions> actions = panel();
        QTRY_VERIFY(!actions->busy());
        QTest::mouseClick(actions->button(type), Qt::LeftButton);
        const QString chosen = offers > 1 ? u"B"_s : u"A"_s;
        if (offers > 1) {
            auto *form = shownForm<ActionForm>();
            QVERIFY(form);
            delete actions.data();
            QTest::mouseClick(form->rows().at(1), Qt::LeftButton);
            QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        }
        if (type == u"CANCEL"_s) {
            QTRY_VERIFY(shownForm<CancelOrderForm>());
            auto *form = shownForm<CancelOrderForm>();
            if (!limbo)
                delete actions.data();
            giveReason(form);
        }
        QTRY_COMPARE(_t->hosts.balancer().requests(kActionPath).size(), 1);
        if (limbo) {
            QVERIFY(actions && actions->busy());
            delete actions.data();
        }
        QVERIFY(!actions);
        // The staff open another order while the channel has not answered.
        PosOrder other(newTimeUuid());
        if (elsewhere) {
            other.restaurantId = kRestaurant;
            other.orderType = 1;
            other.code = u"A-0009"_s;
            other.created = u"2024-05-01 13:10:00"_s;
            other.syncDate = 1700000000000;
            runTask(DB::insert(u"pos_order"_s, other.toJsonDB()));
            runTask(_t->engine->getOrder(other.id, RestaurantIntegration::menuOrder, true, QString()));
            QCOMPARE(_t->engine->order()->id, other.id);
            QCOMPARE(storedOrder().value(u"status"_s).toLongLong(), enumCode(OrderStatus::isNew));
        }
        const QJsonObject posted = lastBody(_t->hosts, kActionPath);
        QCOMPARE(posted.value(u"action_type"_s).toString(), type);
        QCOMPARE(posted.value(u"token"_s).toString(), u"tok-"_s + type + chosen);
        QCOMPARE(posted.value(u"order_id"_s).toString(), kChannelOrder);
        QCOMPARE(posted.value(u"restaurant_id"_s).toString(), kRestaurant);
        const bool cancel = type == u"CANCEL"_s;
        QCOMPARE(posted.value(u"close_reason"_s).toInt(), cancel ? 2 : 0);
        QCOMPARE(posted.value(u"cancellation_comment"_s).toString(), cancel ? u"regular guest"_s : QString());

        // A refusal is told on the window; the order stays open, as the
        // channel holds it.
        if (refused)
            QTRY_VERIFY(SnackBar::current(_t->window->get()));
        QTRY_COMPARE(storedOrder().value(u"status"_s).toLongLong(), status);
        if (kitchen >= 0)
            QTRY_COMPARE(storedOrder().value(u"status_kitchen"_s).toLongLong(), kitchen);
        if (cancel && !refused) {
            QCOMPARE(
                storedOrder().value(u"close_reason"_s).toLongLong(), enumCode(OrderCloseReason::onTheHouse));
            // Queued for upload: the server learns of the closing.
            QCOMPARE(storedOrder().value(u"sync_date"_s).toLongLong(), qint64(0));
        }
        if (elsewhere) {
            // The engine keeps the order the staff opened, as it was.
            QCOMPARE(_t->engine->order()->id, other.id);
            QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
            QCOMPARE(_t->engine->order()->closeReason, OrderCloseReason::none);
            const Row kept
                = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {other.id}})).first();
            QCOMPARE(kept.value(u"status"_s).toLongLong(), enumCode(OrderStatus::isNew));
            QCOMPARE(kept.value(u"sync_date"_s).toLongLong(), other.syncDate);
        }
        QTRY_COMPARE(queue()->queue().size(), tickets);
        if (tickets > 0) {
            const auto *ticket = dynamic_cast<const PrintTask *>(queue()->queue().first().get());
            QVERIFY(ticket);
            QCOMPARE(ticket->orderId, kChannelOrder);
            // Station 5 has no printer of its own: its line goes with the only one.
            QCOMPARE(names(ticket->items), (QStringList {u"Soup"_s, u"Beer"_s, u"Stew"_s}));
        }
        // The list follows what is stored: a cancelled order leaves it.
        if (cancel && !refused) {
            QTRY_VERIFY(!listed());
        } else {
            QTRY_VERIFY(listed() && enumCode(listed()->status) == status);
            if (kitchen >= 0)
                QTRY_COMPARE(enumCode(listed()->statusKitchen), kitchen);
        }
        if (leaves)
            QTRY_COMPARE(routeNow(), routes::orders);
        else
            QVERIFY(routeNow().isEmpty());
    }
};

QTEST_MAIN(TestOutsideChannel)
#include "tst_outside_channel.moc"
