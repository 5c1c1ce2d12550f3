// The orders list against the stand-in server: rows in their tabs with their
// totals, a synchronisation adding a row in place, opening an order, the one
// step each row's action button offers, the self-refreshing time cells, and
// the new-order control.
#include "db/db.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "models/helpers/json.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_delivery_config.h"
#include "models/pos_order_item.h"
#include "navigator_fixture.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/orders/order_action_button.h"
#include "screens/orders/order_delivery_time.h"
#include "screens/orders/order_filter.h"
#include "screens/orders/order_list_header.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/order_status_box.h"
#include "screens/orders/order_steps.h"
#include "screens/orders/order_time.h"
#include "screens/orders/orders_screen.h"
#include "sign_in_fixture.h"
#include "standin_server.h"
#include "sync/sync_provider.h"
#include "time_zone_rule.h"
#include "widget/courier_dropdown.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/navigator.h"
#include "widget/new_order_dropdown.h"
#include "widget/order_screen_arg.h"
#include "widget/payment_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tab_button.h"
#include "widget/tables_screen_arg.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(quelby::OrderStatus)
Q_DECLARE_METATYPE(quelby::OrderStatusKitchen)
Q_DECLARE_METATYPE(quelby::CourierType)
Q_DECLARE_METATYPE(quelby::OrderActionButton::Step)

namespace {

const QString kRestaurant = SignInFixture::kRestaurant;

// The engine's fulfilment steps, recorded.
class FakeSteps final : public OrderSteps
{
public:
    // One text per call, written before a step refuses or answers, so a refused attempt is in the
    // list too. Tests compare the whole list, which also catches a step run twice.
    QStringList calls;
    // The answer of sendToExternal() when neither a refusal nor a lost answer is set.
    bool handOver = true;
    // The hand-over got no readable answer: it may have happened.
    bool unconfirmed = false;
    // Empty lets the steps succeed. Any other text is thrown as a HandledException by
    // deliverOrder(), closeOrder() and sendToExternal(); deliveredOrder() does not look at it.
    QString refusal;

    // Records the verb, the courier's id and the order's id, as in "deliver courier-1 o-del".
    // Without a courier the id is empty and two blanks stand before the order's id, so a missing
    // courier shows up in the comparison.
    QCoro::Task<> deliverOrder(std::optional<PosUser> courier, QString orderId) override
    {
        calls << u"deliver "_s + (courier ? courier->id : QString()) + u' ' + orderId;
        if (!refusal.isEmpty())
            throw HandledException(refusal);
        // Makes the function a coroutine. The exception above is therefore kept in the task and
        // reaches the caller where it awaits the step, not at the call itself.
        co_return;
    }
    QCoro::Task<> deliveredOrder(QString orderId) override
    {
        calls << u"delivered "_s + orderId;
        co_return;
    }
    QCoro::Task<> closeOrder(QString orderId) override
    {
        calls << u"close "_s + orderId;
        if (!refusal.isEmpty())
            throw HandledException(refusal);
        co_return;
    }
    // Has three outcomes, tested in this order: a refusal, a lost answer, then the plain answer in
    // handOver. With both refusal and unconfirmed set, the refusal wins.
    QCoro::Task<bool> sendToExternal(QString orderId) override
    {
        calls << u"external "_s + orderId;
        if (!refusal.isEmpty())
            throw HandledException(refusal);
        // The exception carries a gateway status, but what sets this case apart is mayHaveArrived:
        // the request may have reached the service, so the caller can neither report success nor
        // treat the order as not sent.
        if (unconfirmed) {
            NetworkException lost(502, u"gateway"_s, u"gateway"_s);
            lost.mayHaveArrived = true;
            throw lost;
        }
        co_return handOver;
    }
};

// Builds an order in memory only; storeOrder() writes it. Created and updated start out equal, and
// the order type, status and kitchen status keep the defaults of PosOrder unless a test sets them.
PosOrder listedOrder(const QString &id, const QString &created)
{
    PosOrder o(id);
    o.restaurantId = kRestaurant;
    o.created = created;
    o.updated = created;
    o.userId = u"u-owner"_s;
    o.syncDate = 1;
    return o;
}

// Inserts the line straight into the database, so it has to run before the list loads or be
// followed by a reload. The local id is the order's id plus the name: two lines of one order need
// different names to have different ids.
void addLine(const QString &orderId, const QString &name, double price, qint64 quantity)
{
    PosOrderItem l;
    l.restaurantId = kRestaurant;
    l.orderId = orderId;
    l.localId = orderId + name;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    l.split = 1;
    l.printed = true;
    runTask(DB::insert(u"pos_order_item"_s, l.toJsonDB()));
}

// Whether a label shows its whole text: the size its lines need in its own
// font, or, wrapped, at least its longest word and the height of all its
// lines.
bool isWhole(const QLabel *label)
{
    // A wrapped label has no single needed width. Its height is therefore asked for the width it
    // really got: a narrower label needs more lines and so more height.
    if (label->wordWrap())
        return label->width() >= label->minimumSizeHint().width()
            && label->height() >= label->heightForWidth(label->width());
    // Measuring with size() instead of a plain advance takes line breaks in the text into account.
    // The contents rectangle is compared because the frame and contents margins are not room for
    // text.
    const QSize needed = label->fontMetrics().size(0, label->text());
    return label->contentsRect().width() >= needed.width()
        && label->contentsRect().height() >= needed.height();
}

// Whether a widget lies wholly inside another that holds it.
bool isInside(const QWidget *widget, const QWidget *holder)
{
    // The widget may sit several levels down, so its corner is first mapped into the holder, which
    // must be one of its ancestors. Touching the edge is allowed: in a holder 600 wide, a widget
    // 100 wide fits at x 500 and no longer at 501.
    return holder->rect().contains(QRect(widget->mapTo(holder, QPoint(0, 0)), widget->size()));
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and again for each of its data
// rows, so no row sees the database, window or recorded pages of the one before. Tests that need
// the restaurant's data call signIn() first, then store their orders, and only then showScreen().
// The window's pages refer to the provider tree held by _f, which is why the window has to go
// before the fixture.
class TestOrdersScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Declared after _f so that it is also destroyed before it, should cleanup() not have run: the
    // pages in it refer to the tree.
    std::unique_ptr<NavigatorFixture> _nav;
    // Not owned. It points at the provider that init() adds to the tree of _f, and is valid until
    // cleanup() resets that fixture.
    OrdersProvider *_store = nullptr;
    // Route and argument of each page opened through the recording routes, in the order of
    // opening. The argument keeps its own type, so a test has to cast it back to the exact class.
    QList<std::pair<QString, std::any>> _pushed;

    // Gives a time relative to the fixture's clock, which init() sets to noon, in the text form
    // the orders store. stamp(600) is 11:50:00 today, stamp(86400) is noon yesterday, and a
    // negative value lies ahead: stamp(-600) is 12:10:00.
    QString stamp(qint64 secsAgo) const
    {
        return _f->clock.now().addSecs(-secsAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }

    // Writes to the database only. A list already on screen learns of the order when the store's
    // getOrders() runs or a synchronisation loads it.
    void storeOrder(const PosOrder &o) { runTask(DB::insert(u"pos_order"_s, o.toJsonDB())); }

    // A signed-in manager whose restaurant's settings came from the stand-in.
    void signIn(Role role = Role::manager)
    {
        _f->signIn(_f->session(u"u-owner"_s, role));
        _f->tree->updateSync();
        // A failed check in this helper leaves only the helper: the failure is recorded, but the
        // calling test goes on to its next line.
        QVERIFY(runTask(_f->tree->sync().syncSettings()));
        // Waits until nothing is synchronising and the last run was one of orders. Otherwise a run
        // still under way could write to the database while the test is storing its own orders.
        QTRY_VERIFY(!_f->tree->sync().isSyncing() && _f->tree->sync().lastSync()
            && _f->tree->sync().lastSync()->syncType == PosSync::kOrders);
        // The download fills the database; the providers hold what they last read from it. These
        // calls read the restaurant, order types, tables and people that the rows and buttons are
        // built from.
        runTask(_f->tree->restaurant().getRestaurant());
        runTask(_f->tree->restaurant().getOrderTypes());
        runTask(_f->tree->restaurant().getTables());
        runTask(_f->tree->restaurant().getDeliveryConfig());
        runTask(_f->tree->restaurant().getPosConfig());
        runTask(_f->tree->restaurant().getWaiters());
        drainLoads();
    }

    // Opens the list in a new window of the given size and returns it once it has finished
    // loading. Orders and language have to be in place before the call if the first build is to
    // show them.
    OrdersScreen *showScreen(QSize size = QSize(1280, 800))
    {
        _nav = std::make_unique<NavigatorFixture>(size);
        Navigator *navigator = _nav->get();
        for (const QString &route : {routes::order, routes::payment, routes::tables}) {
            // The route is captured by value because the loop variable is gone by the time a page
            // is opened. The blank widget takes the place of the real page, so a test sees what
            // would have opened without needing that page's data.
            navigator->addUntypedRoute(route, [this, route](const std::any &arg) -> QWidget * {
                _pushed.append({route, arg});
                return new QWidget;
            });
        }
        auto *screen = new OrdersScreen(_f->platform.context, *_f->tree);
        navigator->pushPage(screen);
        // The QTRY macros leave with a plain return, which does not compile in a function that
        // returns a pointer, so the wait is written out. On a timeout the failure is recorded and
        // the screen is still returned.
        if (!QTest::qWaitFor([screen] { return !screen->isBusy(); }))
            QTest::qFail("the list never finished loading", __FILE__, __LINE__);
        drainLoads();
        return screen;
    }

    // Lists the rows that are built, from top to bottom. For a long list that is only the part
    // near the viewport, not the orders the list holds.
    static QStringList idsOf(const OrdersScreen *screen)
    {
        QStringList ids;
        for (const OrderListItem *row : screen->rows())
            ids << row->order().id;
        return ids;
    }

private slots:
    void init()
    {
        // Some tests switch to Spanish or Italian and leave it so. The texts compared elsewhere
        // are English, so the language is set anew each time.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        _f = std::make_unique<SignInFixture>();
        // Noon: the orders of "a few minutes ago" are of today whenever the
        // test runs.
        _f->clock.set(QDateTime(QDate::currentDate(), QTime(12, 0)));
        // Both providers are given the fixture's clock, so "today" and "a minute ago" mean the
        // same to them as to stamp().
        _store = &OrdersProvider::addTo(*_f->tree, _f->clock);
        OrderProvider::addTo(*_f->tree, _f->clock);
        _pushed.clear();
    }

    void cleanup()
    {
        // The window goes first, with the widgets that use the providers. Work still under way is
        // then allowed to finish while the tree exists, and only after that is the tree destroyed.
        _nav.reset();
        settle();
        drainLoads();
        _f.reset();
    }

    void listShowsOrdersInTheirTabsWithTotals()
    {
        signIn();
        PosOrder table = listedOrder(u"o-table"_s, stamp(600));
        table.tableId = u"7a000000-0000-4000-8000-001000000001"_s;
        storeOrder(table);
        // Two at 4.50 give the 9.00 EUR expected below: the total comes from the lines, as the
        // order itself is given none.
        addLine(table.id, u"Soup"_s, 4.5, 2);
        PosOrder pickUp = listedOrder(u"o-pickup"_s, stamp(300));
        pickUp.orderType = 1;
        // En route in the kitchen's terms. This gives the row its delivery cell and keeps the
        // order out of the New tab.
        pickUp.statusKitchen = OrderStatusKitchen::delivery;
        pickUp.clientName = u"Ana"_s;
        pickUp.comment = u"ring the bell twice"_s;
        storeOrder(pickUp);
        addLine(pickUp.id, u"Pizza"_s, 10, 1);
        OrdersScreen *screen = showScreen();

        // The order made at 11:50 stands above the one made at 11:55: the oldest comes first.
        QCOMPARE(idsOf(screen), (QStringList {u"o-table"_s, u"o-pickup"_s}));
        OrderListItem *first = screen->row(u"o-table"_s);
        QCOMPARE(first->totalText(), u"9.00 EUR"_s);
        QCOMPARE(first->placeText(), u"Dining room - T1"_s);
        QCOMPARE(first->dishesText(), u"Soup"_s);
        QCOMPARE(first->markerIcon(), u"dine_in"_s);
        OrderListItem *second = screen->row(u"o-pickup"_s);
        QCOMPARE(second->totalText(), u"10.00 EUR"_s);
        // The comment has 19 characters, so the row shows its first ten, "ring the b", and three
        // dots.
        QCOMPARE(second->placeText(), u"Pick-up  ring the b..."_s);
        QVERIFY(second->deliveryCell());

        // Without a delivery configuration only All orders and New are offered.
        QCOMPARE(screen->filter()->shownTabs(), (QList<OrdersTab> {OrdersTab::all, OrdersTab::isNew}));
        const QList<TabButton *> tabs = screen->filter()->tabButtons();
        QCOMPARE(tabs.size(), 2);
        // The order en route is not new.
        tabs[1]->click();
        QTRY_COMPARE(idsOf(screen), QStringList {u"o-table"_s});
        // The buttons are asked for again after the click instead of using the list taken before
        // it, so the check holds even if the filter has built new ones.
        QTRY_VERIFY(
            screen->filter()->tabButtons().size() == 2 && screen->filter()->tabButtons()[1]->isActive());

        // A settings download that renames a table or changes the currency
        // reaches the row on screen, not only rows built afterwards.
        OrderListItem *row = screen->row(u"o-table"_s);
        // Raw updates go past the providers, just as a download writes to the database. The row
        // can change only once getTables() and getRestaurant() have read the new values.
        runTask(DB::rawUpdate(u"UPDATE pos_table SET name = 'Terrace 1' WHERE id = ?"_s, {table.tableId}));
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET currency = 'GBP'"_s, {}));
        runTask(_f->tree->restaurant().getTables());
        runTask(_f->tree->restaurant().getRestaurant());
        QTRY_COMPARE(row->placeText(), u"Dining room - Terrace 1"_s);
        QTRY_COMPARE(row->totalText(), u"9.00 GBP"_s);
        // The same pointer proves that the row on screen was updated and not replaced.
        QCOMPARE(screen->row(u"o-table"_s), row);
    }

    // In the smallest wide window the row's pay button shows its whole
    // label, in each language (drawn smaller where the cell needs it).
    void thePayButtonLabelIsWholeAt800_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("en") << u"en"_s << u"Proceed to payment"_s;
        QTest::newRow("es") << u"es"_s << u"Proceder al pago"_s;
        QTest::newRow("it") << u"it"_s << u"Procedi al pagamento"_s;
    }
    void thePayButtonLabelIsWholeAt800()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        signIn();
        PosOrder o = listedOrder(u"o-pay"_s, stamp(60));
        o.tableId = u"7a000000-0000-4000-8000-001000000001"_s;
        storeOrder(o);
        addLine(o.id, u"Soup"_s, 4, 1);
        // Set after signing in and before the screen is built, so the labels are made in this
        // language from the start.
        AppLocalizations::setCurrent(QLocale(language));
        OrdersScreen *screen = showScreen(QSize(800, 600));
        OrderListItem *row = screen->row(u"o-pay"_s);
        QVERIFY(row && row->actionCell());
        SmallButton *button = row->actionCell()->button();
        QCOMPARE(button->text(), label);
        QTRY_VERIFY(button->isVisible());
        // text() is the whole label and shownLabel() what is drawn of it, so equality means that
        // nothing was cut off. It is retried because the final width comes with the layout, after
        // the window is shown.
        QTRY_COMPARE(button->shownLabel(), label);
        QVERIFY(!row->placeText().isEmpty() && row->dishesText() == u"Soup"_s);
    }

    // Every tab and every row's step button shows its whole label, at its
    // own size, in each language and window width, on rows with the widest
    // statuses and with every tab offered: the width a label needs in its
    // font is within the width it got, and it lies inside its band or row.
    void labelsFitWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        // Three languages by four widths make twelve runs. 700 is the narrowest window with the
        // wide layout, and 600 stands for the narrow one.
        for (const char *language : {"en", "es", "it"}) {
            for (const int width : {600, 700, 800, 1280})
                QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width;
        }
    }
    void labelsFitWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        signIn();
        PosDeliveryConfig config;
        config.id = u"dc-1"_s;
        config.restaurantId = kRestaurant;
        config.active = true;
        config.activePickup = true;
        config.statusReady = true;
        config.statusDelivered = true;
        runTask(DB::insert(u"pos_delivery_config"_s, config.toJsonDB()));
        runTask(DB::rawUpdate(
            u"UPDATE pos_restaurant SET enable_external_delivery = 1, external_delivery_pos = 1"_s, {}));
        // Both are read again because signIn() loaded them before the configuration and the flags
        // were written.
        runTask(_f->tree->restaurant().getRestaurant());
        runTask(_f->tree->restaurant().getDeliveryConfig());

        // The five orders bring long labels into the status and action columns: ready to pay, in
        // preparation, paid, paid and waiting to be sent, and en route with a courier. The first
        // also has a wide total, 1234.50.
        PosOrder readyToPay = listedOrder(u"o-ready"_s, stamp(900));
        readyToPay.tableId = u"7a000000-0000-4000-8000-001000000001"_s;
        readyToPay.readyToPay = true;
        readyToPay.readyToPayDate = stamp(120);
        readyToPay.total = 1234.5;
        PosOrder cooking = listedOrder(u"o-cook"_s, stamp(800));
        cooking.tableId = u"7a000000-0000-4000-8000-001000000002"_s;
        cooking.statusKitchen = OrderStatusKitchen::processing;
        PosOrder paid = listedOrder(u"o-paid"_s, stamp(700));
        paid.status = OrderStatus::paid;
        paid.statusKitchen = OrderStatusKitchen::processing;
        PosOrder toSend = listedOrder(u"o-send"_s, stamp(600));
        toSend.orderType = 2;
        toSend.status = OrderStatus::paid;
        toSend.statusKitchen = OrderStatusKitchen::ready;
        PosOrder enRoute = listedOrder(u"o-route"_s, stamp(500));
        enRoute.orderType = 2;
        enRoute.statusKitchen = OrderStatusKitchen::delivery;
        enRoute.courierId = u"u-owner"_s;
        // Due at 12:10, ten minutes ahead of the noon clock, so the row has a delivery time to
        // show.
        enRoute.deliveryDate = stamp(-600);
        const QList<PosOrder> orders {readyToPay, cooking, paid, toSend, enRoute};
        for (const PosOrder &o : orders) {
            storeOrder(o);
            addLine(o.id, u"Soup"_s, 4, 1);
        }
        AppLocalizations::setCurrent(QLocale(language));
        OrdersScreen *screen = showScreen(QSize(width, 800));
        // The same limit as in narrowWindowKeepsOrderAndTotal(), where 699 is still narrow. Below
        // it the tabs become one chooser and the rows hide their action cell.
        const bool wide = width >= 700;

        OrderFilter *band = screen->filter();
        if (wide) {
            const QList<TabButton *> tabs = band->tabButtons();
            QCOMPARE(tabs.size(), 6);
            for (const TabButton *tab : tabs) {
                const QLabel *label = nullptr;
                // A tab may hold more than one label, so the one carrying the drawn text is
                // picked. If none does, label stays null and the check after the loop fails before
                // it is used.
                for (const QLabel *l : tab->findChildren<QLabel *>()) {
                    if (l->text() == tab->shownLabel())
                        label = l;
                }
                QVERIFY(label);
                QTRY_VERIFY2(label->isVisible() && isWhole(label) && isInside(tab, band),
                    qPrintable(tab->shownLabel()));
                QVERIFY(tab->height() >= 44);
            }
            // The column titles, wrapped at their blanks.
            for (const QLabel *title : screen->header()->findChildren<QLabel *>()) {
                QTRY_VERIFY2(title->isVisible() && isWhole(title) && isInside(title, screen->header()),
                    qPrintable(title->text()));
            }
        } else {
            const DropdownBox *chooser = band->tabChooser();
            QVERIFY(chooser);
            QTRY_VERIFY(chooser->isVisible() && isInside(chooser, band));
            // Equal texts mean that the chosen tab's name is drawn in full.
            QCOMPARE(chooser->shownLabel(), chooser->shownText());
        }

        for (const PosOrder &o : orders) {
            OrderListItem *row = screen->row(o.id);
            QVERIFY(row);
            QTRY_VERIFY(row->isVisible() && row->width() <= width);
            // A narrow row has no visible step button to measure, so its checks end with its width
            // and the hidden cell.
            if (!wide) {
                QVERIFY(!row->actionCell()->isVisible());
                continue;
            }
            const SmallButton *button = row->actionCell()->button();
            QVERIFY(button);
            // The room for text is the button's box without the space on both sides: a box 200
            // wide with 16 at each side leaves 168 for the label. It is a lambda so that the retry
            // measures again after each layout.
            const auto whole = [button] {
                const int room = button->boxRect().width() - 2 * button->sideSpace();
                return room >= QFontMetrics(button->font()).horizontalAdvance(button->text());
            };
            QTRY_VERIFY2(button->isVisible() && whole() && isInside(button, row), qPrintable(button->text()));
            // Here the label has to fit in the button's normal font.
            // thePayButtonLabelIsWholeAt800() checks only that the text is complete and would
            // accept a smaller one.
            QCOMPARE(button->labelFont(), button->font());
            QCOMPARE(button->shownLabel(), button->text());
            QVERIFY(button->boxRect().height() >= 44);
            // Hidden labels have no useful size, so only those on screen are measured.
            for (const QLabel *label : row->statusCell()->findChildren<QLabel *>()) {
                if (label->isVisible())
                    QVERIFY2(isWhole(label) && isInside(label, row), qPrintable(label->text()));
            }
        }
    }

    void narrowWindowKeepsOrderAndTotal()
    {
        signIn();
        PosOrder outside = listedOrder(u"o-out"_s, stamp(60));
        outside.orderType = 2;
        outside.externalSystem = u"marketplace"_s;
        storeOrder(outside);
        // One pixel below the 700 at which the wide layout begins.
        OrdersScreen *screen = showScreen(QSize(699, 800));
        OrderListItem *row = screen->row(u"o-out"_s);
        QVERIFY(row);
        QVERIFY(!row->isWide());
        QVERIFY(screen->header()->isHidden());
        QVERIFY(screen->filter()->tabButtons().isEmpty());
        QVERIFY(screen->filter()->tabChooser());
        // A channel without a picture of ours shows its name, in red and bold
        // as drawn.
        QCOMPARE(row->channelText(), u"marketplace "_s);
        QLabel *channel = nullptr;
        for (QLabel *label : row->findChildren<QLabel *>()) {
            if (label->text() == u"marketplace "_s)
                channel = label;
        }
        QVERIFY(channel);
        QVERIFY(channel->font().weight() >= QFont::DemiBold);
        // The colour is counted in the rendered picture, so the check covers what really reaches
        // the screen. Pixels at the letters' edges are blended with the background and may miss
        // the limits; more than 20 clearly red ones are required so that a stray pixel does not
        // pass.
        const QImage drawn = channel->grab().toImage();
        int red = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 110 && c.blue() < 110)
                    ++red;
            }
        }
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
    }

    // A synchronisation that brings a new order adds its row; the other rows,
    // the scroll position and the open group stay as they were.
    void synchronisationAddsRowInPlace()
    {
        signIn();
        // Made yesterday from 11:50:00 on, one second apart. Having orders of an earlier day is
        // what makes the list group itself.
        for (int i = 0; i < 3; ++i)
            storeOrder(listedOrder(u"old-%1"_s.arg(i), stamp(86400 + 600 - i)));
        // Made today from 11:10 to 11:24, one minute apart. The number is padded to two digits, so
        // the fourth is "today-03".
        for (int i = 0; i < 15; ++i)
            storeOrder(listedOrder(u"today-%1"_s.arg(i, 2, 10, QChar(u'0')), stamp(3000 - i * 60)));
        OrdersScreen *screen = showScreen(QSize(1280, 600));
        QVERIFY(screen->isGrouped());
        QVERIFY(!screen->isPreviousOpen());
        screen->previousHeading()->click();
        QVERIFY(screen->isPreviousOpen());
        // The rows off screen follow a few a turn.
        QTRY_COMPARE(screen->rows().size(), 18);
        const QList<OrderListItem *> before = screen->rows();
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        // The bar gets its range only when the rows are laid out. Setting 200 before that would be
        // cut down to the range it has.
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(200);

        // Made at 11:59:50, later than the others, so its row belongs at the very end.
        PosOrder fresh = listedOrder(u"today-99"_s, stamp(10));
        QJsonObject upload {{u"orders"_s, QJsonArray {json::toQJson(fresh.toJson())}}};
        _f->hosts->balancer().state().restaurants().sync().upload(kRestaurant, upload, 0);
        QVERIFY(runTask(_f->tree->sync().syncOrders()));
        QTRY_COMPARE(screen->rows().size(), 19);
        drainLoads();

        const QList<OrderListItem *> after = screen->rows();
        // Compares pointers, not ids: the 18 rows have to be the very same widgets, which is what
        // keeps the scroll position from jumping.
        QCOMPARE(after.mid(0, 18), before);
        QCOMPARE(after.last()->order().id, u"today-99"_s);
        QCOMPARE(bar->value(), 200);
        QVERIFY(screen->isPreviousOpen());
        QVERIFY(!screen->isBusy());

        // A changed order gets a row of its own, in its place; the groups
        // count what they show.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET updated = ? WHERE id = ?"_s, {stamp(5), u"today-03"_s}));
        runTask(_store->getOrders());
        drainLoads();
        settle();
        const QList<OrderListItem *> changed = screen->rows();
        QCOMPARE(changed.size(), 19);
        // Index 6 is three earlier orders plus the fourth of today. The order keeps this place
        // because the list goes by the time of creation, and only the time of change was moved.
        QCOMPARE(changed[6]->order().id, u"today-03"_s);
        // A new time of change makes the list build a new row for this order, while its neighbour
        // is kept. rowStepFollowsAChangeOfTheSameSecond() shows the other case, where that time
        // stays the same.
        QVERIFY(changed[6] != after[6]);
        QCOMPARE(changed[7], after[7]);
        QVERIFY(screen->previousHeading()->text().endsWith(u" 3"_s));
        QVERIFY(screen->todayHeading()->text().endsWith(u" 16"_s));
    }

    // A list hidden under a page while its orders changed builds their rows
    // when it is shown again, and is not ready before.
    void aListShownAgainBuildsItsRows()
    {
        signIn();
        QStringList all;
        for (int i = 0; i < 8; ++i)
            all << u"o-%1"_s.arg(i);
        // Stores the orders from the first index up to, but not including, the second: 0 to 3
        // gives three orders, 3 to 8 the other five. Each is a minute younger than the one before,
        // so the list order equals the order in all.
        const auto store = [this, &all](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                storeOrder(listedOrder(all[i], stamp(3000 - i * 60)));
        };
        store(0, 3);
        OrdersScreen *screen = showScreen(QSize(1280, 900));
        QCOMPARE(idsOf(screen), all.mid(0, 3));
        // Opens the recorded blank page over the list, which hides it.
        screen->openOrder(all[0], {});
        QTRY_VERIFY(!screen->isVisible());
        store(3, all.size());
        // The store reads the five new orders while the list is hidden, so the list hears of the
        // change at a time when it does not show rows.
        runTask(_store->getOrders());
        drainLoads();
        QVERIFY(_nav->get()->pop());
        // Visible and not busy are awaited together. If the screen called itself ready before its
        // rows were built, the comparison on the next line would find only some of them.
        QTRY_VERIFY(screen->isVisible() && !screen->isBusy());
        QCOMPARE(idsOf(screen), all);
    }

    void tappingRowOpensTheOrder()
    {
        signIn();
        PosOrder o = listedOrder(u"o-tap"_s, stamp(120));
        o.tableId = u"7a000000-0000-4000-8000-001000000002"_s;
        storeOrder(o);
        OrdersScreen *screen = showScreen();
        OrderListItem *row = screen->row(u"o-tap"_s);
        QVERIFY(row);
        // The press has to land on the row itself and not on its action button, which handles its
        // own presses.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2 - 100, row->height() / 2));
        QCOMPARE(_pushed.size(), 1);
        QCOMPARE(_pushed[0].first, routes::order);
        // The pointer form of any_cast gives null for another type, so a wrong argument ends in a
        // failed check instead of an exception.
        const auto *arg = std::any_cast<OrderScreenArg>(&_pushed[0].second);
        QVERIFY(arg);
        QCOMPARE(arg->id, u"o-tap"_s);
        QCOMPARE(arg->tableId, o.tableId);
        QVERIFY(!arg->tab);
    }

    void emptyListShowsEmptyState()
    {
        signIn();
        // Two days old, and the only order: the list has an earlier group but nothing for today.
        storeOrder(listedOrder(u"old"_s, stamp(2 * 86400)));
        OrdersScreen *screen = showScreen();
        // Every order is from an earlier day: today's group shows the empty state.
        QVERIFY(screen->isGrouped());
        QVERIFY(screen->emptyState());
        QVERIFY(screen->todayHeading()->text().endsWith(u" 0"_s));
    }

    // --- a long list ------------------------------------------------------------

    // With thousands of open orders only the rows on screen and near it are
    // built, in list order, one under the other; the scroll bar spans the
    // whole list, the groups count every order, a change reaches the row on
    // screen, and scrolling to the end brings the last order's row and drops
    // the first's.
    void aLongListBuildsOnlyTheRowsNearTheViewport_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 600;
    }
    void aLongListBuildsOnlyTheRowsNearTheViewport()
    {
        QFETCH(int, width);
        constexpr int kOrders = 2000;
        constexpr int kEarlier = 50;
        // Far fewer than the list holds, more than any window shows with a
        // margin of a few screens.
        constexpr int kMostRows = 120;
        signIn();
        QList<Row> orders;
        QStringList today;
        // The first 50 orders are from two days ago, one second apart. The other 1950 are from
        // today, five seconds apart, from 09:04:10 for index 50 to 11:46:35 for index 1999. Times
        // rise with the index, so the list order equals the order of the ids.
        for (int i = 0; i < kOrders; ++i) {
            const bool earlier = i < kEarlier;
            PosOrder o = listedOrder(
                u"o-%1"_s.arg(i, 4, 10, QChar(u'0')), stamp(earlier ? 2 * 86400 - i : 3 * 3600 - i * 5));
            // The three order types take turns, and only those of type 0 get a table. With a
            // comment on each eleventh order, the rows differ in what they have to show.
            o.orderType = i % 3;
            o.tableId = o.orderType == 0 ? u"7a000000-0000-4000-8000-001000000001"_s : QString();
            o.comment = i % 11 ? QString() : u"No onions at all, please"_s;
            orders.append(o.toJsonDB());
            if (!earlier)
                today.append(o.id);
        }
        runTask(DB::insertRows(u"pos_order"_s, orders));
        OrdersScreen *screen = showScreen(QSize(width, 800));
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        const QWidget *viewport = screen->scrollArea()->viewport();
        // Accepts a missing row and answers false, since rows come and go while scrolling. Being
        // partly inside the viewport is enough.
        const auto onScreen = [viewport](const OrderListItem *row) {
            return row && row->isVisible()
                && viewport->rect().intersects(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()));
        };
        // The rows built are a run of the list, each under the one before.
        const auto checkRun = [screen, &today] {
            // A failed check in here leaves only the lambda, so the callers ask
            // currentTestFailed() after each call and stop the test themselves.
            const QList<OrderListItem *> rows = screen->rows();
            QVERIFY(!rows.isEmpty());
            QVERIFY2(rows.size() <= kMostRows, qPrintable(QString::number(rows.size())));
            // With the earlier group closed, the first row built has to be one of today's. Its
            // index is where the run starts, and the rows after it must follow the list without a
            // gap.
            const qsizetype first = today.indexOf(rows.first()->order().id);
            QVERIFY(first >= 0);
            QCOMPARE(idsOf(screen), today.mid(first, rows.size()));
            // QRect::bottom() is the last pixel row inside the rectangle. A row of height 60 at y
            // 0 has its bottom at 59, and the next one has to start at 60.
            for (qsizetype i = 1; i < rows.size(); ++i)
                QCOMPARE(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1);
        };

        QVERIFY(screen->isGrouped() && !screen->isPreviousOpen());
        QVERIFY(screen->previousHeading()->text().endsWith(u" %1"_s.arg(kEarlier)));
        QVERIFY(screen->todayHeading()->text().endsWith(u" %1"_s.arg(kOrders - kEarlier)));
        QCOMPARE(screen->todayCount(), kOrders - kEarlier);
        QTRY_VERIFY(onScreen(screen->row(today.first())));
        checkRun();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(screen->rows().first() == screen->row(today.first()));
        // The bar's maximum is the height of the content less that of the viewport, which is at
        // most the window's 800. So 1950 rows of the least height, less 800, is the lower limit,
        // although only some rows exist.
        QVERIFY(bar->maximum() >= (kOrders - kEarlier) * OrderListItem::kMinHeight - 800);

        // A change of an order on screen reaches its row.
        const QString changed = today[1];
        QVERIFY(screen->row(changed));
        QCOMPARE(screen->row(changed)->statusCell()->labelText(), u"NEW"_s);
        // The time of change is moved along with the kitchen status, so the list may build a new
        // row. That is why the row is looked up again below and no pointer to it is kept.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status_kitchen = ?, updated = ? WHERE id = ?"_s,
            {enumCode(OrderStatusKitchen::ready), stamp(1), changed}));
        runTask(_store->getOrders());
        drainLoads();
        QTRY_VERIFY(
            screen->row(changed) && screen->row(changed)->order().statusKitchen == OrderStatusKitchen::ready);
        QCOMPARE(screen->row(changed)->statusCell()->labelText(), u"READY"_s);
        QTRY_VERIFY(onScreen(screen->row(changed)));
        checkRun();
        if (QTest::currentTestFailed())
            return;

        // A jump of the scroll bar fills the screen a few rows a turn: the
        // screen is busy until the rows on screen are all there.
        bar->setValue(bar->maximum() / 2);
        // Checked straight after the jump, before any event is handled: the screen must not call
        // itself ready while rows are still to be built.
        QVERIFY(screen->isBusy());
        QTRY_VERIFY(!screen->isBusy());
        {
            const QList<OrderListItem *> rows = screen->rows();
            // The first row starts at or above the top edge and the last one ends at or below the
            // bottom edge, so the rows cover the viewport without a blank strip.
            QVERIFY(rows.first()->mapTo(viewport, QPoint(0, 0)).y() <= 0);
            QVERIFY(rows.last()->mapTo(viewport, QPoint(0, rows.last()->height())).y() >= viewport->height());
        }
        checkRun();
        if (QTest::currentTestFailed())
            return;

        // The end of the list, and back.
        QPointer<OrderListItem> firstRow = screen->row(today.first());
        // The bar is set to its end on each try and not just once, because the maximum may change
        // while rows are being built and laid out.
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            return onScreen(screen->row(today.last()));
        }());
        // The guarded pointer becomes null when the row is destroyed. That proves the row is
        // really gone, where looking it up by id would only show that it is no longer listed.
        QTRY_VERIFY(!firstRow);
        QVERIFY(!screen->row(today.first()));
        checkRun();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(screen->rows().last()->order().id, today.last());
        bar->setValue(0);
        QTRY_VERIFY(onScreen(screen->row(today.first())));
        QTRY_VERIFY(!screen->row(today.last()));
        checkRun();
        if (QTest::currentTestFailed())
            return;

        // The earlier days' group builds its rows when it is opened, on top.
        QVERIFY(!screen->row(u"o-0000"_s));
        // The bar stands at 0 here, so the opened group appears in view. Its 50 rows count towards
        // the same limit, which the check below confirms.
        screen->previousHeading()->click();
        QTRY_VERIFY(onScreen(screen->row(u"o-0000"_s)));
        QVERIFY(screen->rows().size() <= kMostRows);
        QVERIFY(!screen->row(today.last()));
    }

    // --- the action button -----------------------------------------------------

    void stepPerOrderState_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<OrderStatusKitchen>("kitchen");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<OrderActionButton::Step>("step");
        using S = OrderStatus;
        using K = OrderStatusKitchen;
        using A = OrderActionButton::Step;
        // Types 0, 1 and 2 are dine-in, pick-up and delivery. The two flags say whether the
        // restaurant uses the ready and the delivered stage. With the ready stage on, a delivery
        // not yet ready can only be paid, and once paid it offers nothing until the kitchen is
        // done.
        QTest::newRow("delivery, ready on, new, unpaid: pay")
            << qint64(2) << S::isNew << K::isNew << true << false << A::pay;
        QTest::newRow("delivery, ready on, new, paid: nothing")
            << qint64(2) << S::paid << K::isNew << true << false << A::none;
        QTest::newRow("delivery, ready on, ready: deliver")
            << qint64(2) << S::paid << K::ready << true << false << A::deliver;
        // Without the ready stage there is nothing to wait for: even a new, unpaid delivery can be
        // sent at once.
        QTest::newRow("delivery, ready off, new: deliver")
            << qint64(2) << S::isNew << K::isNew << false << false << A::deliver;
        // Once en route, the delivered stage decides: if it is in use, the order is marked
        // delivered first; if not, a paid order goes straight to being closed.
        QTest::newRow("delivery en route, delivered on: delivered")
            << qint64(2) << S::isNew << K::delivery << false << true << A::delivered;
        QTest::newRow("delivery en route, delivered off, paid: close")
            << qint64(2) << S::paid << K::delivery << false << false << A::close;
        QTest::newRow("paid dine-in: close")
            << qint64(0) << S::paid << K::processing << true << true << A::close;
        // A paid pick-up waits for the kitchen only where the ready stage is in use. The same
        // order with the stage off can be closed, as can a paid dine-in order in either case.
        QTest::newRow("paid pick-up, ready on, new: nothing")
            << qint64(1) << S::paid << K::isNew << true << false << A::none;
        QTest::newRow("paid pick-up, ready on, ready: close")
            << qint64(1) << S::paid << K::ready << true << false << A::close;
        QTest::newRow("paid pick-up, ready off: close")
            << qint64(1) << S::paid << K::isNew << false << false << A::close;
        QTest::newRow("unpaid dine-in: pay") << qint64(0) << S::isNew << K::ready << false << false << A::pay;
    }

    void stepPerOrderState()
    {
        QFETCH(qint64, type);
        QFETCH(OrderStatus, status);
        QFETCH(OrderStatusKitchen, kitchen);
        QFETCH(bool, ready);
        QFETCH(bool, delivered);
        QFETCH(OrderActionButton::Step, step);
        // The order is not stored and nobody is signed in: stepFor() decides from the order and
        // the two flags alone.
        PosOrder o = listedOrder(u"o"_s, u"2024-05-01 10:00:00"_s);
        o.orderType = type;
        o.status = status;
        o.statusKitchen = kitchen;
        QCOMPARE(OrderActionButton::stepFor(o, ready, delivered), step);
        // Never a step for an outside channel's order.
        o.courierType = CourierType::external;
        // The external courier type overrides the rest: each row of the table ends in the channel
        // step, whatever its payment or kitchen status.
        QCOMPARE(OrderActionButton::stepFor(o, ready, delivered), OrderActionButton::Step::channel);
    }

    // The courier chooser of a delivery to send shows its whole text in a
    // wide window too, whose style sheet gives it a larger font once shown,
    // and so does its "Deliver" button, whatever the chooser shows: the
    // chooser stands over the button.
    void theCourierChooserIsNeverCut()
    {
        signIn();
        PosOrder delivery = listedOrder(u"o-deliv"_s, stamp(60));
        delivery.orderType = 2;
        storeOrder(delivery);
        _nav = std::make_unique<NavigatorFixture>();
        FakeSteps steps;
        auto *row = new QHBoxLayout(_nav->page());
        auto *button = new OrderActionButton(*_f->tree, &steps, delivery);
        // The action cell of a row of the list in a 1280 window.
        button->setFixedWidth(235);
        row->addWidget(button);
        row->addStretch(1);
        // No delivery configuration is stored, so the ready stage is off and a new, unpaid
        // delivery can already be sent.
        QCOMPARE(button->step(), OrderActionButton::Step::deliver);
        QVERIFY(button->chooser());
        const DropdownBox *box = button->chooser()->box();
        QCOMPARE(box->shownText(), u"Choose a courier"_s);
        QTRY_VERIFY(box->isVisible());
        // The larger font of the style sheet comes only after showing, so the comparison is
        // retried until the layout has followed it.
        QTRY_COMPARE(box->shownLabel(), box->shownText());
        QTRY_VERIFY(button->button()->isVisible());
        QCOMPARE(button->button()->text(), u"Deliver"_s);
        QCOMPARE(button->button()->shownLabel(), u"Deliver"_s);
        QVERIFY(button->button()->height() >= 44);
    }

    void closeRunsTheStepAndRefreshes()
    {
        signIn();
        PosOrder paid = listedOrder(u"o-paid"_s, stamp(60));
        paid.status = OrderStatus::paid;
        // The button reads the order it is given and not the database. An order without dishes
        // could not be pressed, as whoMayPress() shows.
        paid.dishes = u"Soup[oid]"_s;
        storeOrder(paid);
        _nav = std::make_unique<NavigatorFixture>();
        FakeSteps steps;
        auto *button = new OrderActionButton(*_f->tree, &steps, paid, _nav->page());
        button->show();
        QCOMPARE(button->step(), OrderActionButton::Step::close);
        QCOMPARE(button->button()->text(), u"Close"_s);
        QVERIFY(button->canPress());
        // Started after the button is built, so that it counts the refresh caused by the press and
        // not earlier loads.
        QSignalSpy spy(_store, &OrdersProvider::changed);
        button->button()->click();
        QTRY_COMPARE(steps.calls, QStringList {u"close o-paid"_s});
        QTRY_VERIFY(spy.count() >= 3);
        QVERIFY(!button->isBusy());

        // A refusal of the engine shows its text and leaves the button usable.
        steps.refusal = u"order_locked"_s;
        button->button()->click();
        // Two calls: the refused attempt is recorded before the exception is thrown. Waiting for
        // both conditions makes sure that the button has dealt with the refusal.
        QTRY_VERIFY(!button->isBusy() && steps.calls.size() == 2);
        QVERIFY(button->canPress());
    }

    void whoMayPress()
    {
        // A waiter may only handle his own orders. The fixture signs in the same user id that
        // listedOrder() writes as the owner.
        signIn(Role::waiter);
        PosOrder mine = listedOrder(u"o-mine"_s, stamp(60));
        mine.dishes = u"Soup[oid]"_s;
        PosOrder others = mine;
        others.id = u"o-other"_s;
        others.userId = u"someone-else"_s;
        PosOrder noLines = mine;
        noLines.id = u"o-empty"_s;
        noLines.dishes.clear();
        _nav = std::make_unique<NavigatorFixture>();
        FakeSteps steps;
        // These buttons are locals, declared after the steps they use, so they are destroyed
        // first. Each also leaves its parent page on the way, so the page does not delete it
        // again.
        OrderActionButton own(*_f->tree, &steps, mine, _nav->page());
        OrderActionButton foreign(*_f->tree, &steps, others, _nav->page());
        OrderActionButton empty(*_f->tree, &steps, noLines, _nav->page());
        QVERIFY(own.canPress());
        QVERIFY(!foreign.canPress());
        QVERIFY(!foreign.button()->isEnabled());
        // An order without dishes still shows its step, but the step cannot be run.
        QCOMPARE(empty.button()->text(), u"Proceed to payment"_s);
        QVERIFY(!empty.canPress());
    }

    void deliverNeedsACourier_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        // The value the rest of the system stores for "no courier".
        QTest::newRow("zero uuid") << QStringView(kZeroUuid).toString();
    }
    void deliverNeedsACourier()
    {
        QFETCH(QString, stored);
        signIn();
        // The chooser offers couriers from the restaurant's people, so the new one has to be
        // stored and read in before the button is built.
        runTask(DB::insert(u"pos_user"_s, SignInFixture::user(u"courier-1"_s, Role::courier).toJsonDB()));
        runTask(_f->tree->restaurant().getWaiters());
        PosOrder o = listedOrder(u"o-del"_s, stamp(60));
        o.orderType = 2;
        o.dishes = u"Pizza[oid]"_s;
        o.courierId = stored;
        _nav = std::make_unique<NavigatorFixture>();
        FakeSteps steps;
        auto *button = new OrderActionButton(*_f->tree, &steps, o, _nav->page());
        QCOMPARE(button->step(), OrderActionButton::Step::deliver);
        QVERIFY(button->chooser());
        QVERIFY(!button->canPress());
        QVERIFY(!button->button()->isEnabled());
        // Calls the step directly, past the disabled button: press() itself has to refuse when no
        // courier is chosen.
        button->press();
        QVERIFY(steps.calls.isEmpty());
        button->chooseCourier(u"courier-1"_s);
        QVERIFY(button->canPress());
        // A courier a settings download adds can be chosen on the row on
        // screen; the courier picked stays picked.
        runTask(DB::insert(u"pos_user"_s, SignInFixture::user(u"courier-2"_s, Role::courier).toJsonDB()));
        // Reads the people again while the button is on screen. The chooser has to take in the new
        // entry without losing the choice already made.
        runTask(_f->tree->restaurant().getWaiters());
        QTRY_VERIFY([button] {
            for (const DropdownEntry &e : button->chooser()->box()->entries()) {
                if (e.value.toString() == u"courier-2")
                    return true;
            }
            return false;
        }());
        QCOMPARE(button->chooser()->box()->value().toString(), u"courier-1"_s);
        button->press();
        // The whole list of calls is compared, so this also shows that the earlier press without a
        // courier left nothing behind.
        QTRY_COMPARE(steps.calls, QStringList {u"deliver courier-1 o-del"_s});
    }

    // The list rebuilds the row (a reload) while the hand-over to the
    // outside courier service is asked: "Continue" still hands the order
    // over, and a refusal is told on the page in its sentence.
    void aHandOverOutlivesItsRow_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("unconfirmed");
        QTest::newRow("handed over") << QString() << QString() << false;
        // The first text is the engine's code, the second the sentence the user reads for it.
        QTest::newRow("refused") << u"order_locked"_s << u"Order is locked"_s << false;
        QTest::newRow("no readable answer") << QString() << QString() << true;
    }

    void aHandOverOutlivesItsRow()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, told);
        QFETCH(bool, unconfirmed);
        signIn();
        PosOrder o = listedOrder(u"o-del"_s, stamp(60));
        o.orderType = 2;
        o.dishes = u"Pizza[oid]"_s;
        storeOrder(o);
        _nav = std::make_unique<NavigatorFixture>();
        FakeSteps steps;
        steps.refusal = refusal;
        steps.unconfirmed = unconfirmed;
        // A guarded pointer, as the test deletes the button itself while the question is still
        // open.
        QPointer<OrderActionButton> button = new OrderActionButton(*_f->tree, &steps, o, _nav->page());
        button->show();
        QSignalSpy spy(_store, &OrdersProvider::changed);
        button->chooseCourier(CourierDropdown::kExternal);
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        // Stands for the list replacing the row. From here on the hand-over has to finish without
        // the button that started it.
        delete button;
        bool pressed = false;
        // Presses the first "Continue" only. The flag is tested before the text on purpose: the
        // click may close the dialog, and its other buttons must not be touched after that.
        for (SmallButton *choice : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
            if (!pressed && choice->text() == u"Continue"_s) {
                QTest::mouseClick(choice, Qt::LeftButton);
                pressed = true;
            }
        }
        QVERIFY(pressed);
        QTRY_COMPARE(steps.calls, QStringList {u"external o-del"_s});
        if (unconfirmed) {
            // Told that the service may have taken it, until seen; the lists
            // show the order as the engine kept it.
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(
                MessageDialogProbe::texts().contains(u"The courier service did not confirm the hand-over; it "
                                                     u"may have taken the order. The order stays with the "
                                                     u"external courier"_s));
            QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
            // The message has to wait for an answer, so it may not appear as a snack bar, which is
            // how a plain refusal is told.
            QVERIFY(!SnackBar::current(_nav->get()));
            QTRY_VERIFY(spy.count() >= 2);
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
        } else if (refusal.isEmpty()) {
            // The spy listens to the store and not to the button, so it still sees the refresh
            // after the button is gone.
            QTRY_VERIFY(spy.count() >= 2);
        } else {
            QTRY_VERIFY(SnackBar::current(_nav->get()));
            QCOMPARE(SnackBar::current(_nav->get())->text(), told);
        }
    }

    // A change stored within the second of the last keeps the row, and the
    // row's step follows it: a paid delivery handed to its courier is closed
    // next, not handed over again.
    void rowStepFollowsAChangeOfTheSameSecond()
    {
        signIn();
        runTask(DB::insert(u"pos_user"_s, SignInFixture::user(u"courier-1"_s, Role::courier).toJsonDB()));
        runTask(_f->tree->restaurant().getWaiters());
        PosOrder o = listedOrder(u"o-del"_s, stamp(60));
        o.orderType = 2;
        o.status = OrderStatus::paid;
        storeOrder(o);
        addLine(o.id, u"Pizza"_s, 9, 1);
        OrdersScreen *screen = showScreen();
        OrderListItem *row = screen->row(u"o-del"_s);
        QVERIFY(row && row->actionCell());
        QCOMPARE(row->actionCell()->step(), OrderActionButton::Step::deliver);

        // The time of change is left as it was, unlike in synchronisationAddsRowInPlace(). The
        // list therefore keeps the row and has to pass the new status and courier on to it.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status_kitchen = ?, courier_id = ? WHERE id = ?"_s,
            {enumCode(OrderStatusKitchen::delivery), u"courier-1"_s, o.id}));
        runTask(_store->getOrders());
        drainLoads();
        settle();
        // The widget is the same while its order and step are new. A paid delivery en route, with
        // no delivered stage in use, has closing as its next step.
        QCOMPARE(screen->row(u"o-del"_s), row);
        QCOMPARE(row->order().statusKitchen, OrderStatusKitchen::delivery);
        QCOMPARE(row->actionCell()->step(), OrderActionButton::Step::close);
        QCOMPARE(row->actionCell()->button()->text(), u"Close"_s);
        QVERIFY(row->actionCell()->canPress());
    }

    void payOpensPaymentOrOrder_data()
    {
        QTest::addColumn<qint64>("persons");
        QTest::addColumn<QString>("route");
        // An order that is not split goes straight to payment. One split between two persons opens
        // the order itself, so the route depends on the number of persons alone.
        QTest::newRow("whole order") << qint64(0) << routes::payment;
        QTest::newRow("split between two") << qint64(2) << routes::order;
    }

    void payOpensPaymentOrOrder()
    {
        QFETCH(qint64, persons);
        QFETCH(QString, route);
        signIn();
        PosOrder o = listedOrder(u"o-pay"_s, stamp(60));
        // Not a table the test has loaded. The id has to reach the payment page unchanged all the
        // same.
        o.tableId = u"t9"_s;
        o.splitPerson = persons;
        storeOrder(o);
        addLine(o.id, u"Soup"_s, 4, 1);
        OrdersScreen *screen = showScreen();
        OrderListItem *row = screen->row(u"o-pay"_s);
        QVERIFY(row && row->actionCell());
        row->actionCell()->button()->click();
        QCOMPARE(_pushed.size(), 1);
        QCOMPARE(_pushed[0].first, route);
        if (route == routes::payment) {
            const auto *arg = std::any_cast<PaymentScreenArg>(&_pushed[0].second);
            QVERIFY(arg);
            QCOMPARE(*arg, (PaymentScreenArg {u"o-pay"_s, u"t9"_s, 0, QString()}));
        } else {
            // The value form of any_cast throws for another type, so a wrong argument cannot pass
            // unnoticed here either.
            QCOMPARE(std::any_cast<OrderScreenArg>(_pushed[0].second).id, u"o-pay"_s);
        }
    }

    // --- the time cells --------------------------------------------------------

    void orderTimeSwitchesPeriods()
    {
        // The clock is 30 seconds past the order's time. Less than a minute gives no age line,
        // only the time, and the cell refreshes each minute.
        FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(10, 0, 30)));
        OrderTime cell(clock, u"2024-03-07 10:00:00"_s);
        cell.show();
        QCOMPARE(cell.lines(), QStringList {u"10:00"_s});
        QCOMPARE(cell.period(), 60);
        clock.advanceSecs(30);
        // The test moves the clock and calls tick() itself, as the timer would. At exactly 60
        // seconds the age begins with "1 min(s)".
        cell.tick();
        QCOMPARE(cell.lines(), (QStringList {u"10:00"_s, u"1 min(s)"_s}));
        clock.set(QDateTime(QDate(2024, 3, 7), QTime(12, 59, 0)));
        cell.tick();
        // The order is 2 hours and 59 minutes old. Full hours are counted, so it shows 2, and from
        // an hour on a refresh each hour is enough.
        QCOMPARE(cell.period(), 3600);
        QVERIFY(cell.isTimerActive());
        QCOMPARE(cell.lines(), (QStringList {u"10:00"_s, u"2 hour(s)"_s}));
        clock.set(QDateTime(QDate(2024, 3, 8), QTime(11, 0, 0)));
        cell.tick();
        // 25 hours later, on the next day, the cell shows the date and the time instead of an age.
        // That text no longer changes, so the timer stops.
        QVERIFY(!cell.period());
        QVERIFY(!cell.isTimerActive());
        QCOMPARE(cell.lines(), (QStringList {u"7 Mar"_s, u"10:00"_s}));
        QVERIFY(!cell.isTimeLarge());
    }

    void deliveryTimeCountsDownAndUp()
    {
        FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(10, 0, 0)));
        OrderDeliveryTime cell(clock, u"2024-03-07 11:30:00"_s);
        cell.show();
        // The order is due in 90 minutes, shown as one full hour and refreshed by the hour.
        QCOMPARE(cell.period(), 3600);
        QCOMPARE(cell.lines(), (QStringList {u"11:30"_s, u"in 1 hour(s)"_s}));
        clock.set(QDateTime(QDate(2024, 3, 7), QTime(11, 0, 0)));
        cell.tick();
        // With 30 minutes left the cell counts in minutes and refreshes each minute, so the last
        // hour is followed closely.
        QCOMPARE(cell.period(), 60);
        QCOMPARE(cell.lines(), (QStringList {u"11:30"_s, u"in 30 min(s)"_s}));
        clock.set(QDateTime(QDate(2024, 3, 7), QTime(11, 35, 0)));
        cell.tick();
        // Five minutes past the due time the same cell counts upwards and reports itself overdue.
        // Two hours past, it is back to hours and the longer period.
        QVERIFY(cell.isOverdue());
        QCOMPARE(cell.lines(), (QStringList {u"11:30"_s, u"5 min(s) ago"_s}));
        clock.set(QDateTime(QDate(2024, 3, 7), QTime(13, 30, 0)));
        cell.tick();
        QCOMPARE(cell.period(), 3600);
        QCOMPARE(cell.lines(), (QStringList {u"11:30"_s, u"2 hour(s) ago"_s}));

        OrderDeliveryTime unreadable(clock, u"soon"_s);
        unreadable.show();
        // A text that is not a time falls back to the clock's present time, 13:30, with no second
        // line.
        QCOMPARE(unreadable.lines(), QStringList {u"13:30"_s});
    }

    // On the night the clocks go back (27 October 2024 in central Europe,
    // 03:00 CEST becomes 02:00 CET) a stored time of the repeated hour is
    // the pass nearest to now: an order made at the second 02:15 is 10
    // minutes old at the second 02:25, not an hour and 10 minutes.
    void ageOnTheNightTheClocksGoBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<qint64>("nowUtc"); // seconds since the epoch
        QTest::addColumn<QString>("shown");
        // 2024-10-27 00:00 UTC: the first 02:00 local.
        const qint64 firstTwo = QDateTime(QDate(2024, 10, 27), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // The clocks go back at 01:00 UTC, so the second 02:00 local is one hour after the first.
        const qint64 secondTwo = firstTwo + 3600;
        // Now is 01:25 UTC. A stored 02:15 can mean 00:15 or 01:15 UTC, which is 70 or 10 minutes
        // ago; the nearer one gives 10 minutes. In the next row, at 00:25 UTC, the choice is 10
        // minutes ago or 50 ahead, and the first pass wins.
        QTest::newRow("made in the second pass")
            << u"2024-10-27 02:15:00"_s << false << secondTwo + 25 * 60 << u"10 min(s)"_s;
        QTest::newRow("made in the first pass")
            << u"2024-10-27 02:15:00"_s << false << firstTwo + 25 * 60 << u"10 min(s)"_s;
        // 01:50 happens only once, at 23:50 UTC, and now is 01:20 UTC: 90 minutes, shown as one
        // hour. Subtracting the local times, 02:20 less 01:50, would give only 30 minutes.
        QTest::newRow("made before the repeated hour")
            << u"2024-10-27 01:50:00"_s << false << secondTwo + 20 * 60 << u"1 hour(s)"_s;
        // Now is 23:50 UTC, and 02:20 comes first at 00:20 UTC, in 30 minutes. In the row after
        // it, at 01:05 UTC, the second 02:20 is 15 minutes ahead and the first 45 minutes past, so
        // the second is meant.
        QTest::newRow("due in the first pass")
            << u"2024-10-27 02:20:00"_s << true << firstTwo - 10 * 60 << u"in 30 min(s)"_s;
        QTest::newRow("due in the second pass")
            << u"2024-10-27 02:20:00"_s << true << secondTwo + 5 * 60 << u"in 15 min(s)"_s;
    }

    void ageOnTheNightTheClocksGoBack()
    {
        QFETCH(QString, stored);
        QFETCH(bool, countdown);
        QFETCH(qint64, nowUtc);
        QFETCH(QString, shown);
        // Has to be in force before the clock is built, since the conversion to local time on the
        // next line depends on it, and has to last until the cells have been read.
        const test::ScopedTimeZoneRule zone(test::kCentralEuropeanRule);
        FakeClock clock(QDateTime::fromSecsSinceEpoch(nowUtc).toLocalTime());
        // Takes either kind of cell, as the two are separate classes. Only the cell that the data
        // row asks for is shown and read.
        const auto linesOf = [](auto &cell) {
            cell.show();
            return cell.lines();
        };
        OrderDeliveryTime due(clock, stored);
        OrderTime made(clock, stored);
        const QStringList lines = countdown ? linesOf(due) : linesOf(made);
        // Characters 11 to 15 of the stored text are the hour and minute, "02:15" of "2024-10-27
        // 02:15:00". The cell shows them as stored, whichever pass was meant.
        QCOMPARE(lines, (QStringList {stored.mid(11, 5), shown}));
    }

    void statusLabel_data()
    {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<OrderStatusKitchen>("kitchen");
        QTest::addColumn<bool>("readyToPay");
        QTest::addColumn<QString>("label");
        using S = OrderStatus;
        using K = OrderStatusKitchen;
        QTest::newRow("new") << S::isNew << K::isNew << false << u"NEW"_s;
        QTest::newRow("preparation") << S::isNew << K::processing << false << u"PREPARATION"_s;
        // The ready-to-pay flag comes before the kitchen status: the kitchen is still at work
        // here, yet the label asks for payment.
        QTest::newRow("ready to pay") << S::processed << K::processing << true << u"READY TO PAY"_s;
        // Paid also comes before the kitchen status, so an order en route reads PAID once it is
        // paid.
        QTest::newRow("paid whatever the kitchen") << S::paid << K::delivery << false << u"PAID"_s;
        QTest::newRow("ready") << S::isNew << K::ready << false << u"READY"_s;
        QTest::newRow("en route") << S::isNew << K::delivery << false << u"EN ROUTE"_s;
        QTest::newRow("delivered") << S::isNew << K::delivered << false << u"DELIVERED"_s;
        QTest::newRow("unpaid, processed: none") << S::isNew << K::processed << false << QString();
        QTest::newRow("unpaid, removed: none") << S::isNew << K::removed << false << QString();
    }

    void statusLabel()
    {
        QFETCH(OrderStatus, status);
        QFETCH(OrderStatusKitchen, kitchen);
        QFETCH(bool, readyToPay);
        QFETCH(QString, label);
        FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(12, 0, 0)));
        OrderStatusBox box(clock, status, kitchen, u"2024-03-07 10:30:00"_s, readyToPay);
        box.show();
        QCOMPARE(box.labelText(), label);
        // A status without a label has no bar either, while the time below it is still shown.
        QCOMPARE(box.hasBar(), !label.isEmpty());
        // From 10:30 to 12:00 is an hour and a half, and only the full hour is counted.
        QCOMPARE(box.timeLines(), QStringList {u"1 hour(s)"_s});
    }

    // On the list, only an order of an outside channel leaves its ready-to-pay
    // flag to the channel; this restaurant's own order keeps it, handed to
    // the outside courier service or not.
    void rowStatusOfAReadyToPayOrder_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<CourierType>("courier");
        QTest::addColumn<QString>("label");
        QTest::newRow("own order") << QString() << CourierType::none << u"READY TO PAY"_s;
        QTest::newRow("own order, own courier") << QString() << CourierType::car << u"READY TO PAY"_s;
        QTest::newRow("own order, outside courier service")
            << QString() << CourierType::external << u"READY TO PAY"_s;
        // The channel alone makes the difference: with one set, the ready-to-pay flag is passed
        // over and the new order reads NEW. The courier type changes nothing in either group.
        QTest::newRow("outside channel") << u"glovo"_s << CourierType::none << u"NEW"_s;
        QTest::newRow("outside channel, outside courier") << u"glovo"_s << CourierType::external << u"NEW"_s;
    }

    void rowStatusOfAReadyToPayOrder()
    {
        QFETCH(QString, channel);
        QFETCH(CourierType, courier);
        QFETCH(QString, label);
        signIn();
        PosOrder order = listedOrder(u"o-ready"_s, stamp(600));
        order.orderType = 2;
        order.externalSystem = channel;
        order.courierType = courier;
        order.readyToPay = true;
        order.readyToPayDate = stamp(300);
        storeOrder(order);
        addLine(order.id, u"Soup"_s, 4.5, 1);
        OrdersScreen *screen = showScreen();
        QTRY_VERIFY(screen->row(order.id));
        QVERIFY(screen->row(order.id)->statusCell());
        QCOMPARE(screen->row(order.id)->statusCell()->labelText(), label);

        // A change of the order reaches the label of the row on screen.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET updated = ? WHERE id = ?"_s, {stamp(200), order.id}));
        // The time of change has moved to 11:56:40, so the row may be replaced. The checks below
        // therefore look it up by id again.
        runTask(_store->getOrders());
        drainLoads();
        settle();
        QTRY_VERIFY(screen->row(order.id) && screen->row(order.id)->statusCell());
        QCOMPARE(screen->row(order.id)->statusCell()->labelText(), label);
    }

    void commentIsShortened_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("shown");
        // Twelve characters are the longest comment shown whole. With one more, the first ten are
        // kept and three dots follow.
        QTest::newRow("12 characters") << u"abcdefghijkl"_s << u"abcdefghijkl"_s;
        QTest::newRow("13 characters") << u"abcdefghijklm"_s << u"abcdefghij..."_s;
    }

    void commentIsShortened()
    {
        QFETCH(QString, comment);
        QFETCH(QString, shown);
        QCOMPARE(OrderListItem::shortComment(comment), shown);
    }

    // --- the new-order control -------------------------------------------------

    void offeredTypes()
    {
        QList<PosOrderType> types;
        for (qint64 code : {0, 1, 2}) {
            PosOrderType t;
            t.id = code + 10;
            t.orderType = code;
            t.displayPos = true;
            types << t;
        }
        // The types get the ids 10, 11 and 12. The first is switched off here, and the second,
        // pick-up, drops out because the configuration enables delivery but not pick-up. That
        // leaves 12.
        types[0].displayPos = false;
        PosDeliveryConfig config;
        config.active = true;
        QList<qint64> ids;
        for (const PosOrderType &t : NewOrderDropdown::offeredTypes(types, config))
            ids << t.id;
        QCOMPARE(ids, QList<qint64> {12});
        // Without a configuration neither pick-up nor delivery is offered, although both are still
        // marked for display.
        QVERIFY(NewOrderDropdown::offeredTypes(types, std::nullopt).isEmpty());
    }

    void newDeliveryOrderOpensOnCustomerTab()
    {
        signIn();
        _nav = std::make_unique<NavigatorFixture>();
        // The dropdown is tested without the list, so the two routes it can open are registered
        // here in the way showScreen() does it.
        for (const QString &route : {routes::order, routes::tables}) {
            _nav->get()->addUntypedRoute(route, [this, route](const std::any &arg) -> QWidget * {
                _pushed.append({route, arg});
                return new QWidget;
            });
        }
        auto *dropdown = new NewOrderDropdown(*_f->tree, _nav->page());
        dropdown->show();
        // Two presses while the first order is being created make one order.
        dropdown->select(3);
        // The first call is still creating its order and has not opened a page yet, so this second
        // one has to be ignored.
        dropdown->select(3);
        QTRY_COMPARE(_pushed.size(), 1);
        QCOMPARE(_pushed[0].first, routes::order);
        const auto arg = std::any_cast<OrderScreenArg>(_pushed[0].second);
        QCOMPARE(arg.tab, OrderTab::customer);
        // Looks up the order named in the page's argument: it has to be stored by the time its
        // page opens.
        const QList<Row> rows
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {arg.id}}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"order_type"_s).toLongLong(), 2);
        // Counts the whole table without a filter, so a second order from the double press would
        // show up here.
        QCOMPARE(runTask(DB::query(u"pos_order"_s)).size(), 1);
        QVERIFY(!dropdown->isBusy());

        // Closing the new order's screen refreshes the counters.
        QSignalSpy spy(_store, &OrdersProvider::changed);
        // The spy above is set up while the order's page is open, so it counts only what closing
        // that page sets off.
        _nav->get()->pop();
        settle();
        QTRY_VERIFY(spy.count() >= 3);

        // A dine-in type with the floor plan on picks a table first.
        dropdown->select(1);
        // No waiting is needed: the tables page opens within the call, because no order is created
        // first.
        QCOMPARE(_pushed.size(), 2);
        QCOMPARE(_pushed[1].first, routes::tables);
        const auto tables = std::any_cast<TablesScreenArg>(_pushed[1].second);
        QVERIFY(tables.pickMode);
        QCOMPARE(tables.orderType, 0);
        // Still only the delivery order: a dine-in order is not stored before a table has been
        // picked.
        QCOMPARE(runTask(DB::query(u"pos_order"_s)).size(), 1);
    }
};

// Supplies main() with an application object that can show widgets. The generated file included
// below it is needed because the class with Q_OBJECT stands in this source file and not in a
// header.
QTEST_MAIN(TestOrdersScreen)
#include "tst_orders_screen.moc"
