// The courier app against the stand-in server: the two lists and their
// cards, the order screen's status button from ready to delivered, the map
// requests and the route and call links, the order lines and the chips.
#include "answer_relay.h"
#include "courier_dialog_probe.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/courier/courier_controls.h"
#include "screens/courier/courier_lists.h"
#include "screens/courier/order_courier_screen.h"
#include "screens/courier/order_items.h"
#include "screens/courier/order_map.h"
#include "services/map_image_service.h"
#include "sign_in_fixture.h"
#include "standin_restaurants.h"
#include "standin_server.h"
#include "standin_state.h"
#include "sync/sync_provider.h"
#include "widget/courier_button.h"
#include "widget/dialog_guard.h"
#include "widget/no_data.h"
#include "widget/order_courier_screen_arg.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The order most of these cases work on: the server holds it as ready, init() gives it an address,
// and its id also ends the order path that refusedAnswerOffersRetry() spoils.
const QString kReady = u"7d000000-0000-4000-8000-000000000004"_s;
// Where the status button posts. The server's record of this path is the proof of what was sent,
// and faults are set on it to spoil a step.
const QString kStatusPath = u"/api/order-update-status-courier"_s;

// Builds an order line from the fields the rows are counted from. A parent of 0 makes a product
// line, an option names its product's id. Discounts, component and fragment keep their defaults,
// and callers that need them set them afterwards.
PosOrderItem line(qint64 id, const QString &name, double price, qint64 quantity, qint64 parent = 0)
{
    PosOrderItem l;
    l.id = id;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    l.itemParentId = parent;
    return l;
}

} // namespace


// Drives the courier screens through a real navigator and provider tree against the server in the
// fixture. Each case and each data row gets a fresh, signed-in fixture from init() and leaves
// nothing behind after cleanup(). Cases that need pages call showNavigator() or openOrder() first;
// those that test a widget or a link by itself do without.
class TestCourierScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Null until showNavigator(). Its route builders hold plain pointers into _f, so it has to go
    // before _f does: cleanup() keeps that order, and so does the order of these two members.
    std::unique_ptr<NavigatorFixture> _nav;

    // The host the app talks to first. The fixture's direct host keeps its own record, so requests
    // that went there are not seen here.
    standin::StandinServer &server() { return _f->hosts->balancer(); }

    // Takes the app to the state a courier starts from: session set, sync built for it, settings
    // and restaurant loaded. A failed check returns from this helper alone, which is why init()
    // calls it last.
    void signIn()
    {
        _f->signIn(_f->session(u"u-courier"_s, Role::courier));
        _f->tree->updateSync();
        QVERIFY(runTask(_f->tree->sync().syncSettings()));
        // Both halves are needed: "not syncing" alone would not tell a finished sync from one that
        // has not begun.
        QTRY_VERIFY(!_f->tree->sync().isSyncing() && _f->tree->sync().lastSync());
        // Loads the restaurant whose name logoIsOnlyAPlainFileName() expects to find in the tree.
        runTask(_f->tree->restaurant().getRestaurant());
        drainLoads();
    }

    // Makes a new navigator of the given size and registers the routes the courier screens push by
    // name. The size matters, since the order screen lays itself out by the window's width.
    void showNavigator(QSize size = QSize(1280, 800))
    {
        _nav = std::make_unique<NavigatorFixture>(size);
        Navigator *navigator = _nav->get();
        // Taken out as plain pointers so that the builders below capture these and not the test
        // object. They hold as long as _f is not replaced.
        AppContext *ctx = &_f->platform.context;
        ProviderTree *tree = _f->tree.get();
        navigator->addRoute<OrderCourierScreenArg>(
            routes::courierOrder, [ctx, tree](const OrderCourierScreenArg &arg) -> QWidget * {
                return new OrderCourierScreen(*ctx, *tree, arg);
            });
        // Needed by the last step of an order: once it is delivered, the order screen gives way to
        // this page.
        navigator->addRoute(routes::courierFinish, []() -> QWidget * { return new FinishCourierScreen; });
        navigator->addRoute(
            routes::courierOrders, [tree]() -> QWidget * { return new OrdersCourierScreen(*tree); });
    }

    // Opens an order the way the app does, by its route and argument, and returns once it has
    // loaded. With history set the screen is the read-only one.
    OrderCourierScreen *openOrder(const QString &id, bool history = false, QSize size = QSize(1280, 800))
    {
        showNavigator(size);
        auto *screen = qobject_cast<OrderCourierScreen *>(
            _nav->get()->push(routes::courierOrder, OrderCourierScreenArg {id, history}));
        // The status button is missing until the order has been read, so it serves as the sign of
        // loading. A time-out is only a warning, because QVERIFY returns without a value and
        // cannot be used in a function that returns one. Callers may therefore get a screen with
        // no button.
        if (!QTest::qWaitFor([screen] { return screen->statusButton() != nullptr; }))
            qWarning("the order did not load");
        return screen;
    }

    // The kitchen status in each post the balancer received, in the order recorded. Both steps of
    // a delivery give {3, 4}. A body without a readable status counts as 0, so a malformed post
    // still shows up in a comparison.
    QList<qint64> sentStatuses()
    {
        QList<qint64> codes;
        for (const auto &r : server().requests(kStatusPath))
            codes << QJsonDocument::fromJson(r.body).object().value(u"status_kitchen"_s).toInteger();
        return codes;
    }

private slots:
    // Runs before every case and every data row, so faults, recorded requests and status changes
    // of one row cannot reach the next.
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        // The position comes back in the map marker that layoutFollowsTheWindowWidth() expects,
        // and the street makes the address line on the card in listsShowTheServersOrders().
        const QJsonObject address {{u"id"_s, 501}, {u"restaurant_id"_s, SignInFixture::kRestaurant},
            {u"client_id"_s, u"7f000000-0000-4000-8000-000000000001"_s}, {u"sync_id"_s, u"ca-501"_s},
            {u"address1"_s, u"Calle Mayor 5"_s}, {u"address2"_s, QString()}, {u"zip"_s, u"48001"_s},
            {u"city"_s, u"Bilbao"_s}, {u"country"_s, u"ES"_s}, {u"state"_s, QString()},
            {u"comment"_s, u"Second floor"_s}, {u"latitude"_s, 43.263}, {u"longitude"_s, -2.935},
            {u"delivery_rate"_s, u"Centro"_s}, {u"is_deleted"_s, false}, {u"sync_date"_s, 1}};
        // Set before the sign-in, so that the first list the courier is given can already carry
        // the address.
        QVERIFY(_f->hosts->balancer().state().restaurants().setClientAddress(kReady, address));
        signIn();
    }

    // Runs after failed cases too, so it must cope with a dialog still open, another language
    // still set and no navigator at all.
    void cleanup()
    {
        // The language is shared by the whole process. A case that stops halfway through its
        // switches would otherwise leave the next one comparing English texts with Spanish ones.
        AppLocalizations::setCurrent(QLocale(QLocale::English));
        // The dialog guards are static and outlive the fixture. Open routes are finished while the
        // navigator still exists, or the next case would start with a question already set.
        if (OverlayRoute *route = DialogGuard::message().route())
            route->finish();
        if (OverlayRoute *route = DialogGuard::courier().route())
            route->finish();
        // Pages go first, then the events and loads they left behind are run out, and the fixture
        // they point into goes last. Freeing _f earlier would leave late answers with nothing to
        // arrive at.
        _nav.reset();
        settle();
        drainLoads();
        _f.reset();
    }

    // ---- lists

    void listsShowTheServersOrders()
    {
        showNavigator();
        auto *orders = new OrdersCourierScreen(*_f->tree);
        _nav->get()->pushPage(orders);
        // Waits for cards as well as for the end of loading, as the next line takes the first card
        // without asking whether there is one.
        QTRY_VERIFY(!orders->isLoading() && !orders->cards().isEmpty());
        const CourierOrderCard *card = orders->cards().first();
        QCOMPARE(card->order().id, kReady);
        QVERIFY(card->statusPill());
        QCOMPARE(card->statusPill()->text(), u"Ready to delivery"_s);
        QVERIFY(card->hasAddressLine());

        auto *history = new HistoryCourierScreen(*_f->tree);
        _nav->get()->pushPage(history);
        // Checked before the event loop turns again: the history starts its own request as it is
        // pushed, and no answer can have come in yet.
        QVERIFY(history->isLoading());
        QTRY_VERIFY(!history->isLoading());
        QVERIFY(!history->cards().isEmpty());
        for (const CourierOrderCard *done : history->cards())
            QVERIFY(!done->statusPill());
        // A tap opens the order read-only.
        QTest::mouseClick(history->cards().first(), Qt::LeftButton);
        // Read without waiting, since the click is handled, and the page pushed, before
        // mouseClick() returns.
        auto *opened = qobject_cast<OrderCourierScreen *>(_nav->get()->currentPage());
        QVERIFY(opened);
    }

    // Courier Y signs in on the device courier X used, and the server fails
    // Y's first poll: Y's list shows none of X's deliveries.
    void theNextCourierSeesNothingOfTheFormersList()
    {
        showNavigator();
        auto *orders = new OrdersCourierScreen(*_f->tree);
        _nav->get()->pushPage(orders);
        // The first courier's list must really be filled, or finding it empty at the end would
        // prove nothing.
        QTRY_VERIFY(!orders->isLoading() && !orders->cards().isEmpty());

        // The fault has no once(), so it stays for all later polls. It is set before the second
        // sign-in, so that courier's first poll already meets it.
        server().setFault(u"/api/list-orders-courier"_s, standin::Fault::answer(500, "down"));
        // Forgets the first courier's requests, so that the wait below is not met by an old one.
        server().clearRequests();
        PosSession next = _f->session(u"u-courier-2"_s, Role::courier);
        // Gives the second session a token of its own, so the two sessions differ in more than the
        // user.
        next.token = u"token-courier-2"_s;
        _f->signIn(next);
        _f->tree->updateSync();
        QTRY_VERIFY(!server().requests(u"/api/list-orders-courier"_s).isEmpty());
        // A request seen by the server is not yet an answer handled by the app. Waiting for the
        // error makes sure the failed poll has been dealt with before the list is judged.
        QTRY_VERIFY(_f->tree->sync().polling()->lastApiError());
        // A new screen shows what the polling holds at this moment; the older one might just not
        // have been redrawn.
        auto *shown = new OrdersCourierScreen(*_f->tree);
        _nav->get()->pushPage(shown);
        QVERIFY(shown->cards().isEmpty());
        QVERIFY(_f->tree->sync().polling()->courierOrders().isEmpty());
    }

    // A readable answer with no orders in it is not a failure: each list shows its own text in
    // place of cards.
    void emptyListsSaySo()
    {
        // Complete in shape and empty in content, so nothing but the missing orders can cause the
        // text.
        const QJsonObject none {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonArray {}},
            {u"sub_items"_s, QJsonArray {}}, {u"totals"_s, QJsonObject {}}};
        // One fault serves both screens, since the current list and the history ask the same path.
        server().setFault(u"/api/list-orders-courier"_s, standin::Fault::jsonAnswer(none));
        showNavigator();
        auto *orders = new OrdersCourierScreen(*_f->tree);
        _nav->get()->pushPage(orders);
        QTRY_VERIFY(orders->isEmptyShown());
        QCOMPARE(orders->emptyText(), u"No orders found"_s);
        auto *history = new HistoryCourierScreen(*_f->tree);
        _nav->get()->pushPage(history);
        QTRY_VERIFY(history->isEmptyShown());
        QCOMPARE(history->emptyText(), u"Customer’s purchase reports will appear here"_s);
    }

    // An answer that cannot be read, or that holds another restaurant's
    // order, shows nothing of it: the courier sees the failure and a retry.
    void refusedAnswerOffersRetry_data()
    {
        const QString other = u"another-restaurant"_s;
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("answer");
        // Builds an order answer with no lines, so that a row differs from the others only in what
        // it puts into the order and its totals.
        const auto order = [](const QJsonObject &item, const QJsonObject &totals) {
            return QJsonObject {{u"item"_s, item}, {u"items"_s, QJsonArray {}}, {u"totals"_s, totals}};
        };
        const QString one = u"/api/order/"_s + kReady;
        QTest::newRow("order: another restaurant's")
            << one << order({{u"id"_s, kReady}, {u"restaurant_id"_s, other}}, {});
        // The order itself names no restaurant here, so only the id in the totals can give the
        // answer away.
        QTest::newRow("order: another restaurant's totals")
            << one << order({{u"id"_s, kReady}}, {{u"restaurant_id"_s, other}});
        // A string where an object is expected: valid JSON, yet not an order.
        QTest::newRow("order: unreadable") << one << QJsonObject {{u"item"_s, u"none"_s}};
        const QString history = u"/api/list-orders-courier"_s;
        QTest::newRow("history: another restaurant's order")
            << history
            << QJsonObject {{u"status"_s, u"ok"_s},
                   {u"items"_s, QJsonArray {QJsonObject {{u"id"_s, kReady}, {u"restaurant_id"_s, other}}}},
                   {u"sub_items"_s, QJsonArray {}}, {u"totals"_s, QJsonObject {}}};
        // A string where the list of orders is expected. The status still says ok, so the status
        // alone must not be enough to accept an answer.
        QTest::newRow("history: unreadable")
            << history << QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, u"none"_s}};
    }

    void refusedAnswerOffersRetry()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, answer);
        showNavigator();
        // Held until the failure shows: the list polls ask the same path.
        server().setFault(path, standin::Fault::jsonAnswer(answer));
        // The two kinds of row know in different ways that their screen has loaded. This holds the
        // right check for the row, so the steps after it are the same for both.
        std::function<bool()> loaded;
        if (path.endsWith(kReady)) {
            auto *screen = qobject_cast<OrderCourierScreen *>(
                _nav->get()->push(routes::courierOrder, OrderCourierScreenArg {kReady, false}));
            loaded = [screen] { return screen->statusButton() != nullptr; };
        } else {
            auto *history = new HistoryCourierScreen(*_f->tree);
            _nav->get()->pushPage(history);
            loaded = [history] { return !history->isLoading() && !history->cards().isEmpty(); };
        }
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
        // Nothing of the refused answer may be on the screen behind the dialog.
        QVERIFY(!loaded());
        // Cleared before the button is pressed, because the retry asks again on the same path and
        // would otherwise meet the same answer.
        server().clearFaults();
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        QTRY_VERIFY(loaded());
    }

    // A courier history longer than taken shows its first orders, with the
    // note above them that says the list was cut.
    void longHistoryShowsItsFirstOrders_data()
    {
        QTest::addColumn<qsizetype>("count");
        // Two rows on either side of the limit: a list of just the allowed length is whole and has
        // no note, and a single order more brings the note up. An error of one in the comparison
        // fails one of them.
        QTest::newRow("at the bound") << OrderApi::kMaxListedOrders;
        QTest::newRow("one past") << OrderApi::kMaxListedOrders + 1;
    }

    void longHistoryShowsItsFirstOrders()
    {
        QFETCH(qsizetype, count);
        QJsonArray orders;
        // Bare orders with an id and a code are enough here; they name no restaurant and are still
        // taken.
        for (qsizetype i = 0; i < count; ++i)
            orders.append(QJsonObject {{u"id"_s, u"o-%1"_s.arg(i)}, {u"code"_s, u"C-%1"_s.arg(i)}});
        server().setFault(u"/api/list-orders-courier"_s,
            standin::Fault::jsonAnswer(QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, orders},
                {u"sub_items"_s, QJsonArray {}}, {u"totals"_s, QJsonObject {}}}));
        showNavigator();
        auto *history = new HistoryCourierScreen(*_f->tree);
        _nav->get()->pushPage(history);
        QTRY_VERIFY(!history->isLoading());
        const qsizetype bound = OrderApi::kMaxListedOrders;
        // The same number in both rows: the order past the bound gets no card.
        QCOMPARE(history->cards().size(), bound);
        QCOMPARE(history->cutNote()->isVisible(), count > bound);
        if (count > bound)
            QCOMPARE(history->cutNote()->text(),
                u"The list is too long: only its first %1 entries are shown."_s.arg(bound));
    }

    void statusPillByKitchenStatus_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("isNew") << 0 << u"Created"_s << true;
        QTest::newRow("processed") << 1 << u"Processed"_s << true;
        QTest::newRow("ready") << 2 << u"Ready to delivery"_s << true;
        QTest::newRow("delivery") << 3 << u"Delivering"_s << true;
        QTest::newRow("delivered") << 4 << u"Delivered"_s << true;
        // A removed order has no pill, so its text is left empty and is not compared.
        QTest::newRow("removed") << 5 << QString() << false;
        QTest::newRow("processing") << 6 << u"Processing"_s << true;
    }

    void statusPillByKitchenStatus()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        OrderOut order;
        order.id = u"o-1"_s;
        order.statusKitchen = code;
        // The last argument marks a card of the history. The same order is built both ways, so the
        // missing pill below comes from that flag and not from the status.
        CourierOrderCard card(order, {}, false);
        QCOMPARE(card.statusPill() != nullptr, shown);
        if (shown)
            QCOMPARE(card.statusPill()->text(), text);
        // The order was made without an address, and the card must then leave the line out.
        QVERIFY(!card.hasAddressLine());
        CourierOrderCard inHistory(order, {}, true);
        QVERIFY(!inHistory.statusPill());
    }

    // ---- order screen

    void statusRules_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("canAct");
        // Compared only in rows where the courier can act. The 4 in the other rows is a filler and
        // is not checked.
        QTest::addColumn<int>("sends");
        QTest::newRow("isNew") << 0 << u"Order created"_s << false << 4;
        // A processed order may be acted on as well and goes straight to 4, while a ready one
        // passes through 3 first.
        QTest::newRow("processed") << 1 << u"Order processed"_s << true << 4;
        QTest::newRow("ready") << 2 << u"Mark as Delivering"_s << true << 3;
        QTest::newRow("delivery") << 3 << u"Mark as Delivered"_s << true << 4;
        QTest::newRow("delivered") << 4 << u"Order delivered"_s << false << 4;
        // A removed order is never marked delivered.
        QTest::newRow("removed") << 5 << u"Order processing"_s << false << 4;
        QTest::newRow("processing") << 6 << u"Order processing"_s << false << 4;
    }

    void statusRules()
    {
        QFETCH(int, code);
        QFETCH(QString, label);
        QFETCH(bool, canAct);
        QFETCH(int, sends);
        const OrderCourierScreen::StatusRule rule = OrderCourierScreen::ruleFor(code);
        QCOMPARE(rule.label, label);
        QCOMPARE(rule.canAct, canAct);
        // What an inert button would send is not part of the rule, so it is left unchecked.
        if (canAct)
            QCOMPARE(rule.sends, sends);
    }

    // Walks the whole delivery through the question box: a cancelled question, then 2 to 3, then 3
    // to 4 and on to the finish page.
    void readyOrderGoesOnItsWayThenToFinish()
    {
        OrderCourierScreen *screen = openOrder(kReady);
        QCOMPARE(screen->statusButton()->text(), u"Mark as Delivering"_s);
        QVERIFY(!screen->isLocked());
        // Cancel changes nothing.
        screen->confirm();
        QTRY_VERIFY(courierDialogButton(u"Cancel"_s));
        courierDialogButton(u"Cancel"_s)->click();
        // The guard must be free again before the button is clicked, as it holds the question that
        // is open.
        QTRY_VERIFY(!DialogGuard::courier().isSet());
        QVERIFY(sentStatuses().isEmpty());

        screen->statusButton()->click();
        QTRY_VERIFY(courierDialogButton(u"Yes"_s));
        courierDialogButton(u"Yes"_s)->click();
        QTRY_COMPARE(sentStatuses(), QList<qint64> {3});
        // The new label shows that the screen has taken over status 3. Clicking sooner could act
        // on the old rule and send 3 again.
        QTRY_COMPARE(screen->statusButton()->text(), u"Mark as Delivered"_s);

        screen->statusButton()->click();
        QTRY_VERIFY(courierDialogButton(u"Yes"_s));
        courierDialogButton(u"Yes"_s)->click();
        // The extra brackets keep the comma inside the list from being read as the start of
        // another macro argument.
        QTRY_COMPARE(sentStatuses(), (QList<qint64> {3, 4}));
        QTRY_VERIFY(qobject_cast<FinishCourierScreen *>(_nav->get()->currentPage()));
        auto *finish = qobject_cast<FinishCourierScreen *>(_nav->get()->currentPage());
        QCOMPARE(finish->homeButton()->text(), u"Home"_s);
    }

    // The courier's confirmed move is sent for the order and status asked
    // about also when the screen was rebuilt under the question (a poll or a
    // language switch); the server holds the order on its way.
    void aConfirmedMoveOutlivesItsScreen()
    {
        // A QPointer turns null when the screen is deleted, which the case checks before it
        // answers the question.
        QPointer<OrderCourierScreen> screen = openOrder(kReady);
        QVERIFY(!screen->isLocked());
        screen->statusButton()->click();
        QTRY_VERIFY(courierDialogButton(u"Yes"_s));
        // Deletes the screen while its question is open. The Yes button is still found below, so
        // the question must not belong to the screen or lean on it.
        delete screen.data();
        QVERIFY(!screen);
        const QString list = u"/api/list-orders-courier"_s;
        // Counted before Yes is clicked, so that the lists asked for earlier do not pass for the
        // refresh after the move.
        const qsizetype listed = server().requests(list).size();
        courierDialogButton(u"Yes"_s)->click();
        QTRY_COMPARE(sentStatuses(), QList<qint64> {3});
        // The courier's list is asked again once the move is through.
        QTRY_VERIFY(server().requests(list).size() > listed);
        // The order id has to come from the question itself, as the screen that knew it is gone.
        const QJsonObject body
            = QJsonDocument::fromJson(server().requests(kStatusPath).first().body).object();
        QCOMPARE(body.value(u"order_id"_s).toString(), kReady);
        QTRY_VERIFY(!DialogGuard::courier().isSet());
        drainLoads();
    }

    // The question follows a language switch while it is open, in the
    // centred box of a wide window and in the bottom sheet of a narrow one.
    void openQuestionFollowsLanguageSwitches_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(600, 900);
    }

    void openQuestionFollowsLanguageSwitches()
    {
        QFETCH(QSize, size);
        OrderCourierScreen *screen = openOrder(kReady, false, size);
        QVERIFY(screen->statusButton());
        screen->confirm();
        QTRY_VERIFY(courierDialogButton(u"Yes"_s));
        struct Texts
        {
            // The title is only a beginning, since the order's code follows it; the other texts
            // are compared whole.
            QString language, title, question, cancel, confirm;
        };
        // The case starts in English, so the list begins with another language and ends with
        // English. Each entry is then a real change, the return to English included.
        const QList<Texts> expected {
            {u"es"_s, u"Pedido #"_s, u"¿Marcar como en entrega?"_s, u"Cancelar"_s, u"Si"_s},
            {u"it"_s, u"Ordine n."_s, u"Segnare come In consegna?"_s, u"Annulla"_s, u"Sì"_s},
            {u"en"_s, u"Order #"_s, u"Mark as Delivering?"_s, u"Cancel"_s, u"Yes"_s}};
        for (const Texts &t : expected) {
            AppLocalizations::setCurrent(QLocale(t.language));
            // Delivers the waiting language events to all objects at once, so the texts can be
            // read right away without a timed wait.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            QVERIFY2(courierDialogButton(t.cancel), qPrintable(t.language));
            QVERIFY2(courierDialogButton(t.confirm), qPrintable(t.language));
            QStringList texts;
            // Searched from the route, not the screen, since that is where the question's labels
            // hang in both layouts.
            for (const QLabel *label : DialogGuard::courier().route()->findChildren<QLabel *>())
                texts << label->text();
            QVERIFY2(texts.contains(t.question), qPrintable(texts.join(u" | "_s)));
            // On failure the message lists the texts that were found, which shows at once whether
            // one label or the whole box stayed in the old language.
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(),
                         [&t](const QString &text) { return text.startsWith(t.title); }),
                qPrintable(texts.join(u" | "_s)));
        }
    }

    // An order opened from the history keeps the label of its status, but the lock takes the
    // action away. The label and the lock are separate things.
    void fromTheHistoryTheButtonIsGreyAndInert()
    {
        OrderCourierScreen *screen = openOrder(kReady, true);
        QCOMPARE(screen->statusButton()->text(), u"Mark as Delivering"_s);
        QVERIFY(screen->isLocked());
        QVERIFY(!screen->statusButton()->hasAction());
        // Calls confirm() directly, past the button, both with the question and with the flag that
        // skips it. The lock has to hold inside confirm() and not just on the button.
        screen->confirm();
        screen->confirm(true);
        QVERIFY(!DialogGuard::courier().isSet());
        QVERIFY(sentStatuses().isEmpty());
    }

    void failedStatusChangeShowsOkAndStays_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("status not ok") << 200 << QByteArray(R"({"status":"error"})");
        // The status word is not enough: an answer that says ok but lists errors counts as a
        // failed step.
        QTest::newRow("ok with errors") << 200 << QByteArray(R"({"status":"ok","errors":["locked"]})");
        QTest::newRow("server error") << 500 << QByteArray("{}");
    }

    void failedStatusChangeShowsOkAndStays()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, answer);
        OrderCourierScreen *screen = openOrder(kReady);
        // Spoils one post only, so a later post on this path would get the server's own answer.
        server().setFault(kStatusPath, standin::Fault::answer(httpStatus, answer, "application/json").once());
        // With true the step is sent at once, with no question to click through.
        screen->confirm(true);
        QTRY_VERIFY(MessageDialogProbe::isShown());
        // A refused step offers no retry, unlike a failed load: the courier closes the notice and
        // uses the status button again.
        QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
        QVERIFY(!screen->isBusy());
        QCOMPARE(_nav->get()->currentPage(), screen);
        // The label is unchanged, so the screen did not move ahead of the server.
        QCOMPARE(screen->statusButton()->text(), u"Mark as Delivering"_s);
    }

    // A step whose answer is not the server's readable word, after the
    // server took it: the order is read again and the screen shows the step
    // the server holds (on its way, or the finish), as the answer would have
    // made it; the step is never sent a second time. A refusal the server
    // reads out leaves the order where it was.
    void statusChangeSpoiledAfterTheServerActedShowsTheServersStep_data()
    {
        using Relay = AnswerRelay;
        QTest::addColumn<bool>("delivered"); // the second step, rather than the first
        QTest::addColumn<Relay::Misbehaviour>("how");
        for (const bool delivered : {false, true}) {
            for (const Relay::Misbehaviour how :
                {Relay::Misbehaviour::drop, Relay::Misbehaviour::hold, Relay::Misbehaviour::badGateway,
                    Relay::Misbehaviour::gatewayTimeout, Relay::Misbehaviour::unreadable,
                    Relay::Misbehaviour::cut, Relay::Misbehaviour::refused}) {
                // Puts the step and the kind of failure into the row name, for example "delivered,
                // drop", so a failing pair can be run by itself.
                QTest::addRow("%s, %s", delivered ? "delivered" : "delivering", qPrintable(Relay::name(how)))
                    << delivered << how;
            }
        }
    }

    void statusChangeSpoiledAfterTheServerActedShowsTheServersStep()
    {
        QFETCH(bool, delivered);
        QFETCH(AnswerRelay::Misbehaviour, how);
        const bool refused = how == AnswerRelay::Misbehaviour::refused;
        // The relay stands between the app and the balancer: it can let a post reach the server
        // and still spoil the answer on its way back.
        AnswerRelay relay(server().baseUrl());
        _f->hosts->pointBalancerAt(relay.baseUrl());
        // Adds the direct host's posts to the balancer's. A step sent again by the other way would
        // be missed by sentStatuses(), which reads the balancer alone.
        const auto statuses = [this] {
            QList<qint64> codes;
            for (const auto &r : server().requests(kStatusPath) + _f->hosts->direct().requests(kStatusPath))
                codes << QJsonDocument::fromJson(r.body).object().value(u"status_kitchen"_s).toInteger();
            return codes;
        };
        OrderCourierScreen *screen = openOrder(kReady);
        QVERIFY(screen->statusButton());
        QList<qint64> sent;
        // The second step needs an order that is already on its way, so the first is made here
        // while the relay still behaves.
        if (delivered) {
            screen->confirm(true);
            QTRY_COMPARE(screen->statusButton()->text(), u"Mark as Delivered"_s);
            QVERIFY(!screen->isBusy());
            sent << 3;
        }
        // Set after the first step, so that only the step under test is spoiled.
        relay.misbehave(kStatusPath, how);
        // A time-out is fixed as the post leaves: a short one for the one
        // held past it.
        if (how == AnswerRelay::Misbehaviour::hold)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        // Puts the time-out back even when a check below fails and leaves the function early;
        // otherwise the next row would run with 40 ms.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        screen->confirm(true);
        // Waits until the post has got as far as the relay, counting the first step when there was
        // one: 2 for "delivered", 1 for "delivering". Until then the time-out must not be touched.
        QTRY_VERIFY(relay.passedOn(kStatusPath) + relay.spoiled(kStatusPath) >= (delivered ? 2 : 1));
        // The reads that follow need the full second again. With 40 ms the reading back of the
        // order could itself time out.
        Network::setTimeoutSecond(std::chrono::seconds(1));
        QTRY_COMPARE(relay.spoiled(kStatusPath), 1);

        if (refused) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
            QTRY_VERIFY(!screen->isBusy());
            QCOMPARE(
                screen->statusButton()->text(), delivered ? u"Mark as Delivered"_s : u"Mark as Delivering"_s);
            // The server has no record of the refused step, so the list must hold nothing beyond
            // the first step, if there was one.
            QCOMPARE(statuses(), sent);
            return;
        }
        // From here on the server did take the step, so it is expected in the record exactly once.
        sent << (delivered ? 4 : 3);
        if (delivered) {
            QTRY_VERIFY(qobject_cast<FinishCourierScreen *>(_nav->get()->currentPage()));
        } else {
            // Checks the busy state together with the label: the screen is finished only when the
            // order has been read again and the button can be used.
            QTRY_VERIFY(!screen->isBusy() && screen->statusButton()->text() == u"Mark as Delivered"_s);
            QCOMPARE(_nav->get()->currentPage(), screen);
        }
        // Gives a late dialog or a second post time to appear, since the two checks after it look
        // for things that must be absent.
        settle();
        QVERIFY(!MessageDialogProbe::isShown());
        QCOMPARE(statuses(), sent);
    }

    void zoomStopsAtOneAndTwenty()
    {
        OrderCourierScreen *screen = openOrder(kReady);
        QCOMPARE(screen->zoom(), 16);
        // Four steps lead from 16 to 20; the other six must do nothing.
        for (int i = 0; i < 10; ++i)
            screen->zoomUp();
        QCOMPARE(screen->zoom(), 20);
        QVERIFY(!screen->mapScale()->plusButton()->isEnabled());
        QVERIFY(screen->mapScale()->minusButton()->isEnabled());
        // Waits because the picture for the new zoom need not be asked for within the click. The
        // last request has to carry the final zoom, whatever came before it.
        QTRY_COMPARE(_f->platform.maps->requests.last().zoom, 20);
        // Nineteen steps lead from 20 to 1, and the other eleven must stop there.
        for (int i = 0; i < 30; ++i)
            screen->zoomDown();
        QCOMPARE(screen->zoom(), 1);
        QVERIFY(!screen->mapScale()->minusButton()->isEnabled());
        QTRY_COMPARE(_f->platform.maps->requests.last().zoom, 1);
    }

    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("map");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<int>("scale");
        // Side by side: 885 and 395 add up to the window's 1280, both at full height. A map 885
        // wide is past 640 and is asked for at scale 2.
        QTest::newRow("wide") << QSize(1280, 800) << QRect(0, 0, 885, 800) << QRect(885, 0, 395, 800) << 2;
        // One above the other: the map is 333 high and the panel starts at 287, so it covers the
        // map's lowest 46 pixels and reaches the bottom at 287 + 613 = 900.
        QTest::newRow("narrow") << QSize(600, 900) << QRect(0, 0, 600, 333) << QRect(0, 287, 600, 613) << 1;
    }

    void layoutFollowsTheWindowWidth()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, map);
        QFETCH(QRect, panel);
        QFETCH(int, scale);
        OrderCourierScreen *screen = openOrder(kReady, false, window);
        QTRY_COMPARE(screen->mapArea()->geometry(), map);
        QCOMPARE(screen->panel()->geometry(), panel);
        QTRY_VERIFY(!_f->platform.maps->requests.isEmpty());
        const StaticMapRequest last = _f->platform.maps->requests.last();
        // The picture is asked for in the size of the map area, so it need not be stretched to
        // fit.
        QCOMPARE(QSize(last.width, last.height), map.size());
        QCOMPARE(last.scale, scale);
        QCOMPARE(last.markers, u"color:0xdc3324|43.263,-2.935"_s);
    }

    // ---- map and links

    void mapRequests_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("marker");
        QTest::newRow("700 wide") << 700.0 << 333.0 << 1.5 << 2.5 << u"700x333"_s << 2 << u"1.5,2.5"_s;
        QTest::newRow("640 by 333") << 640.0 << 333.0 << 1.5 << 2.5 << u"640x333"_s << 1 << u"1.5,2.5"_s;
        // A broken width is rounded up: 640.4 becomes 641. It is already past 640, so the scale is
        // 2, where a width of exactly 640 keeps 1.
        QTest::newRow("640.4 wide") << 640.4 << 333.0 << 1.5 << 2.5 << u"641x333"_s << 2 << u"1.5,2.5"_s;
        // Both coordinates at 0 mean there is no position, and the address becomes the marker. Its
        // "|" turns into a space, as that sign separates the parts of a marker.
        QTest::newRow("0/0 at the address")
            << 300.0 << 200.0 << 0.0 << 0.0 << u"300x200"_s << 1 << u"Calle Mayor 5 Bilbao"_s;
        // A single 0 is a real position, on the equator or the zero meridian, and is used as it
        // stands.
        QTest::newRow("one coordinate 0")
            << 300.0 << 200.0 << 51.5 << 0.0 << u"300x200"_s << 1 << u"51.5,0"_s;
    }

    void mapRequests()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, size);
        QFETCH(int, scale);
        QFETCH(QString, marker);
        const StaticMapRequest r
            = StaticMapRequest::make(latitude, longitude, u"Calle Mayor 5|Bilbao"_s, width, height, 16);
        const QUrlQuery query(r.url(QUrl(u"https://maps.test"_s), u"k"_s));
        QCOMPARE(query.queryItemValue(u"size"_s, QUrl::FullyDecoded), size);
        QCOMPARE(query.queryItemValue(u"scale"_s), QString::number(scale));
        QCOMPARE(query.queryItemValue(u"markers"_s, QUrl::FullyDecoded), u"color:0xdc3324|"_s + marker);
    }

    void addressCannotAddKeysOrMarkers()
    {
        // Coordinates of 0 bring the address into the marker. It holds the signs that mean
        // something in a link or a marker: &, =, #, + and |.
        const StaticMapRequest r
            = StaticMapRequest::make(0, 0, u"A&key=evil#x+y|markers=1,2"_s, 100, 100, 16);
        const QUrl url = r.url(QUrl(u"https://maps.test"_s), u"se&cret"_s);
        const QUrlQuery query(url);
        // Five parameters and no more: the & inside the address did not start another one.
        QCOMPARE(query.queryItems().size(), 5);
        // Asks for all values of the name, as a second key would go unseen if only the first were
        // read.
        QCOMPARE(query.allQueryItemValues(u"key"_s, QUrl::FullyDecoded), QStringList {u"se&cret"_s});
        // Only the "|" is changed, to a space. The other signs come back as typed, the + included,
        // which an unescaped query could turn into a space.
        QCOMPARE(query.queryItemValue(u"markers"_s, QUrl::FullyDecoded),
            u"color:0xdc3324|A&key=evil#x+y markers=1,2"_s);
        QCOMPARE(url.path(), u"/maps/api/staticmap"_s);
        QVERIFY(url.fragment().isEmpty());
    }

    void routeLink_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("query");
        QTest::newRow("position") << 43.263 << -2.935 << u"43.263,-2.935"_s;
        QTest::newRow("both 0") << 0.0 << 0.0 << u"Calle Mayor 5, Bilbao"_s;
        // Here one 0 is enough to fall back to the address, unlike the map marker, which falls
        // back only when both are 0.
        QTest::newRow("one 0") << 51.5 << 0.0 << u"Calle Mayor 5, Bilbao"_s;
    }

    void routeLink()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, query);
        const QUrl link = createUri(latitude, longitude, u"Calle Mayor 5, Bilbao"_s);
        QCOMPARE(link.path(), u"/maps/search/"_s);
        const QUrlQuery items(link);
        QCOMPARE(items.queryItemValue(u"api"_s), u"1"_s);
        QCOMPARE(items.queryItemValue(u"query"_s, QUrl::FullyDecoded), query);
    }

    void linksGoToTheSystemAndRefusalsShowANotice()
    {
        FakeUrlLauncher *urls = _f->platform.urls;
        // Makes the launcher refuse what it is given. It still records each link, so one click
        // tests both the link and the notice.
        urls->answer = false;
        // Declared before the buttons on purpose: locals are destroyed in reverse order, so the
        // buttons leave their parent first. The other way round the window would delete objects
        // that live on the stack.
        QWidget window;
        window.resize(800, 600);
        OrderMapBtn route(_f->platform.context, 43.263, -2.935, u"Calle Mayor 5"_s, &window);
        OrderPhoneBtn call(_f->platform.context, u"+34 600-000;x=1"_s, &window);
        OrderPhoneBtn empty(_f->platform.context, QString(), &window);
        // No number at all disables the button, while an empty number, as in the one above, leaves
        // it enabled.
        OrderPhoneBtn none(_f->platform.context, std::nullopt, &window);
        OrderMapBtn noAddress(_f->platform.context, std::nullopt, std::nullopt, std::nullopt, &window);
        window.show();
        QVERIFY(!none.button()->isEnabled());
        QVERIFY(!noAddress.button()->isEnabled());
        QCOMPARE(route.button()->text(), u"Get way"_s);
        // The call button is outlined in red, the route button green; both
        // lie flat with a double border.
        QCOMPARE(call.button()->look().label, Theme::courierRed);
        QCOMPARE(call.button()->look().border, Theme::courierRed);
        QCOMPARE(call.button()->look().fill.alpha(), 0);
        QCOMPARE(route.button()->look().fill, Theme::courierGreen);
        for (const CourierButton *b : {route.button(), call.button()}) {
            QVERIFY(!b->look().shadow.isValid());
            QCOMPARE(b->look().borderWidth, 2.0);
        }

        route.button()->click();
        QCOMPARE(urls->opened.last().host(), u"www.google.com"_s);
        QVERIFY(SnackBar::current(&window));
        // The notice names the position that was tried, not the address, although both were given.
        QCOMPARE(SnackBar::current(&window)->text(), u"Unable to launch 43.263, -2.935"_s);

        call.button()->click();
        // Only the plus and the digits stay: spaces, hyphen and ";x=" fall away and the final 1
        // joins the number, so the text cannot add a parameter to the tel link.
        QCOMPARE(urls->opened.last().toString(), u"tel:+346000001"_s);
        // The notice shows the number as it was entered, not the shortened one.
        QCOMPARE(SnackBar::current(&window)->text(), u"Unable to launch +34 600-000;x=1"_s);

        QVERIFY(empty.button()->isEnabled());
        // An empty number is still handed over, as a tel link with nothing after the scheme, and
        // the notice then ends after its blank.
        empty.button()->click();
        QCOMPARE(urls->opened.last().scheme(), u"tel"_s);
        QCOMPARE(urls->opened.last().path(), QString());
        QCOMPARE(SnackBar::current(&window)->text(), u"Unable to launch "_s);

        for (const auto &[language, text] : {std::pair {u"es"_s, u"Ver en mapa"_s},
                 std::pair {u"it"_s, u"Ottieni percorso"_s}, std::pair {u"en"_s, u"Get way"_s}}) {
            // The button stays the same object through the switches, so it has to take up the new
            // text itself. English comes last and checks the way back.
            AppLocalizations::setCurrent(QLocale(language));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            QCOMPARE(route.button()->text(), text);
        }
    }

    // ---- lines and chips

    void itemRows_data()
    {
        QTest::addColumn<PosOrderItem>("item");
        QTest::addColumn<QList<PosOrderItem>>("options");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("details");
        // The amount is price times quantity with two decimals: 1.5 x 2 = 3.00.
        QTest::newRow("Cola") << line(1, u"Cola"_s, 1.5, 2) << QList<PosOrderItem> {} << u"EUR"_s
                              << u"3.00 €"_s << QStringList {};
        // A currency with no sign of its own here is shown by its code.
        QTest::newRow("other currency") << line(1, u"Cola"_s, 1.5, 2) << QList<PosOrderItem> {} << u"CHF"_s
                                        << u"3.00 CHF"_s << QStringList {};
        // An option's quantity covers the whole line. 4 cheeses on 2 burgers are shown as 2 for
        // each, while the price counts all 4: 5 x 2 + 0.5 x 4 = 12.
        QTest::newRow("option per unit 2")
            << line(1, u"Burger"_s, 5, 2) << QList<PosOrderItem> {line(2, u"Cheese"_s, 0.5, 4, 1)} << u"EUR"_s
            << u"12.00 €"_s << QStringList {u"Cheese x 2"_s};
        // 3 rashers on 2 burgers do not divide evenly. The share comes down to 1, which is not
        // written out, but the price still counts all 3: 10 + 3 = 13.
        QTest::newRow("option count 1")
            << line(1, u"Burger"_s, 5, 2) << QList<PosOrderItem> {line(2, u"Bacon"_s, 1, 3, 1)} << u"EUR"_s
            << u"13.00 €"_s << QStringList {u"Bacon"_s};
        // Both discounts of the product and the option's own are taken off: 10 - 1 - 0.5 + 2 -
        // 0.25 = 10.25.
        PosOrderItem discounted = line(1, u"Pizza"_s, 10, 1);
        discounted.discount = 1;
        discounted.discountPromo = 0.5;
        PosOrderItem extra = line(2, u"Olives"_s, 2, 1, 1);
        extra.discount = 0.25;
        QTest::newRow("discounts") << discounted << QList<PosOrderItem> {extra} << u"EUR"_s << u"10.25 €"_s
                                   << QStringList {u"Olives"_s};
        // With a quantity of 0 there is nothing to divide by, so the option shows its own count of
        // 2. It is still charged: 4 x 0 + 1 x 2 = 2.
        QTest::newRow("quantity 0") << line(1, u"Soup"_s, 4, 0)
                                    << QList<PosOrderItem> {line(2, u"Bread"_s, 1, 2, 1)} << u"EUR"_s
                                    << u"2.00 €"_s << QStringList {u"Bread x 2"_s};
    }

    void itemRows()
    {
        QFETCH(PosOrderItem, item);
        QFETCH(QList<PosOrderItem>, options);
        QFETCH(QString, currency);
        QFETCH(QString, amount);
        QFETCH(QStringList, details);
        PosRestaurant r;
        r.currency = currency;
        CourierOrderItemRow row(item, options, {item}, r.getCurrencySymbol());
        QCOMPARE(row.quantityText(), QString::number(item.quantity));
        QCOMPARE(row.nameText(), item.name);
        QCOMPARE(row.amountText(), amount);
        // The options make one joined text, and a product without options has no such text at all,
        // not an empty one.
        QCOMPARE(row.detailTexts(), details.isEmpty() ? QStringList {} : QStringList {details.join(u", "_s)});
    }

    void multiComponentProductIsOneRowWithItsMembers()
    {
        // The "[nbsp]" mark splits the name: the part before it names the product, the part after
        // it this member.
        PosOrderItem first = line(1, u"Menu[nbsp]Soup"_s, 8, 1);
        first.componentId = u"c-1"_s;
        PosOrderItem second = line(2, u"Menu[nbsp]Fish"_s, 0, 1);
        second.componentId = u"c-1"_s;
        // A fragment gets no row of its own; it appears only as a member within the row of its
        // component.
        second.isFragment = true;
        ComponentLines members;
        members[u"c-1"_s] = {first, second};
        OptionLines options;
        // Options are found by the id of the line they belong to, so each member keeps its own: 1
        // for the soup, 2 for the fish.
        options[1] = {line(3, u"Croutons"_s, 0, 1, 1)};
        options[2] = {line(4, u"Lemon"_s, 0, 1, 2)};
        OrderItems items({first, second}, members, options, u"€"_s);
        // Two lines go in and one row comes out, since both carry the same component id.
        QCOMPARE(items.rows().size(), 1);
        const CourierOrderItemRow *row = items.rows().first();
        QCOMPARE(row->nameText(), u"Menu"_s);
        QCOMPARE(row->detailTexts(), (QStringList {u"Soup: Croutons"_s, u"Fish: Lemon"_s}));
        QCOMPARE(row->amountText(), u"8.00 €"_s);
    }

    void paymentChip_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("icon");
        // With nothing due the chip shows the amount paid, in black.
        QTest::newRow("paid in cash") << 1 << 12.5 << 0.0 << u"12.50"_s << false << u"cash"_s;
        // As soon as something is due, that amount is shown instead of the paid one, and in red:
        // 3.00 and not 12.50.
        QTest::newRow("due by card") << 2 << 12.5 << 3.0 << u"3.00"_s << true << u"card"_s;
        // A negative due counts as nothing due, so the paid 5.00 is shown. Method 0 gets the card
        // icon, like method 2.
        QTest::newRow("negative due") << 0 << 5.0 << -1.0 << u"5.00"_s << false << u"card"_s;
    }

    void paymentChip()
    {
        QFETCH(int, method);
        QFETCH(double, paid);
        QFETCH(double, due);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QFETCH(QString, icon);
        OrderPayment chip(paymentMethodOf(method), paid, due);
        QCOMPARE(chip.text(), text);
        QCOMPARE(chip.isRed(), red);
        QCOMPARE(chip.icon(), icon);
    }

    void timeChip_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        // The chip is given two times, 09:05 for the creation and 14:25 for the delivery. A new or
        // a removed order shows the first, the others listed here the second.
        QTest::newRow("isNew shows creation") << 0 << u"09:05"_s << false;
        QTest::newRow("ready in red") << 2 << u"14:25"_s << true;
        QTest::newRow("delivered in black") << 4 << u"14:25"_s << false;
        QTest::newRow("removed shows creation") << 5 << u"09:05"_s << false;
    }

    void timeChip()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, red);
        // The two times are written differently, year first with seconds and day first without,
        // and the chip has to get hours and minutes out of both.
        CourierOrderTime chip(kitchenStatusOf(status), u"2024-05-03 09:05:00"_s, u"03-05-2024 14:25"_s);
        QCOMPARE(chip.text(), text);
        QCOMPARE(chip.isRed(), red);
        // An empty time gives an empty text rather than a made-up hour.
        QCOMPARE(CourierOrderTime::shownTime(QString()), QString());
    }

    void logoIsOnlyAPlainFileName()
    {
        // Both the restaurant id and the file name are escaped, so the blanks arrive as %20 and
        // each stays one part of the path.
        QCOMPARE(RestaurantName::fallbackPath(u"r 1"_s, u"logo one.png"_s),
            u"/auth/restaurant/r%201/i/logo%20one.png"_s);
        // A name that would lead out of the folder gives no path at all; it is not trimmed to its
        // last part.
        QCOMPARE(RestaurantName::fallbackPath(u"r1"_s, u"../secret.png"_s), QString());
        QCOMPARE(RestaurantName::fallbackPath(u"r1"_s, QString()), QString());
        RestaurantName block(_f->tree->restaurant());
        QCOMPARE(block.nameText(), u"Casa Quelby"_s);
        // The restaurant loaded by signIn() leaves the block with its name and no logo.
        QCOMPARE(block.logo(), RestaurantName::Logo::none);
    }
};

// Makes the main function with an application object and runs the slots above. The class is
// declared in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestCourierScreens)
#include "tst_courier_screens.moc"
