// The kitchen display offscreen: the bars' wide and narrow forms, card
// widths, the texts of order and status cards, the start dialog, the line
// time against an injected clock, and the history cards.
#include "confirm_dialog_probe.h"
#include "fake_clock.h"
#include "kitchen_scene.h"
#include "models/pos_delivery_config.h"
#include "models/pos_order_type.h"
#include "models/pos_station.h"
#include "models/pos_table.h"
#include "network/network.h"
#include "order_terminal.h"
#include "providers/kitchen_provider.h"
#include "providers/orders_provider.h"
#include "restaurant_fixture.h"
#include "screens/kitchen/history_card.h"
#include "screens/kitchen/history_kitchen_screen.h"
#include "screens/kitchen/kitchen_bar.h"
#include "screens/kitchen/kitchen_bar_menu.h"
#include "screens/kitchen/kitchen_filter.h"
#include "screens/kitchen/kitchen_item_header.h"
#include "screens/kitchen/order_card.h"
#include "screens/kitchen/order_item_action.h"
#include "screens/kitchen/order_item_action_confirm.h"
#include "screens/kitchen/order_item_card.h"
#include "screens/kitchen/order_item_time.h"
#include "screens/kitchen/orders_kitchen_screen.h"
#include "screens/kitchen/status_card.h"
#include "screens/menu/menu_item_image.h"
#include "sync/sync_provider.h"
#include "widget/bar_button.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/expandable_item.h"
#include "widget/overlay_route.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tab_button.h"
#include "widget_host.h"

#include <QHostAddress>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <QTest>
#include <algorithm>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

using S = OrderItemStatusKitchen;

namespace {

const QString kShared = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kSharedToken = u"kitchen-token"_s;
const QString kCroquettes = u"7e000000-0000-4000-8000-001000000002"_s; // station 1
const QString kOmelette = u"7e000000-0000-4000-8000-001000000004"_s; // station 1
const QString kWater = u"7e000000-0000-4000-8000-001000000009"_s; // station 2

// One terminal of the restaurant the stand-in serves: its own database,
// platform fakes and provider tree, signed in with the role. Terminals take
// turns on the process's one database (`use`).
struct SharedTerminal
{
    TestDbEnv env;
    FakeClock clock {QDateTime::currentDateTimeUtc()};
    FakePlatform platform {env.documentsPath(), env.supportPath()};
    std::unique_ptr<ProviderTree> tree;
    PosSession session;

    SharedTerminal(const QString &device, Role role)
    {
        use();
        platform.context.setClock(clock);
        ProviderTree::Options options;
        options.clock = &clock;
        options.syncIntervalMs = 3'600'000;
        options.loadSession = false;
        tree = std::make_unique<ProviderTree>(options);
        QObject::disconnect(
            &tree->session(), &SessionProvider::changed, tree.get(), &ProviderTree::updateSync);
        session = sessionFor(kShared, kSharedToken);
        session.id = u"u-"_s + device;
        session.roleId = role;
        session.deviceId = device;
        session.expires = QDateTime::currentSecsSinceEpoch() + 86400;
        tree->sync().setSession(session);
    }

    void use() const
    {
        DB::close();
        DB::setDocumentsDirectory(env.documentsPath());
    }

    // Waits until no synchronisation round of this terminal runs: its
    // provider starts one of its own once it has read its restaurant, which
    // would refuse the round asked for, or reach the other terminal's
    // database once the terminals swap it. A hang guard, not a pace.
    bool settle()
    {
        return QTest::qWaitFor(
            [this] { return !tree->sync().isSyncing() && !tree->sync().isFetchingPictures(); }, 60000);
    }

    bool sync() { return settle() && runTask(tree->sync().syncOrders()); }

    // The restaurant's pick-up and delivery with "status_ready" on.
    void statusReady() const
    {
        PosDeliveryConfig config;
        config.restaurantId = kShared;
        config.activePickup = true;
        config.statusReady = true;
        insertRows(u"pos_delivery_config"_s, {config.toJsonDB()});
        runTask(tree->restaurant().getDeliveryConfig());
    }
};

} // namespace

class TestKitchenScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    std::unique_ptr<KitchenScene> _scene;
    KitchenProvider *_store = nullptr;

    void setUpTerminal(QSize size, const QVariantMap &config = {})
    {
        _t = std::make_unique<OrderTerminal>(size);
        _store = &KitchenProvider::addTo(*_t->tree, _t->clock, _t->platform.sound);
        _t->signIn(Role::kitchen, config);
        _store->setSession(_t->session);
        _scene = std::make_unique<KitchenScene>(OrderTerminal::kRestaurant);
        _scene->start = _t->clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        _scene->menu();
        QList<Row> stations;
        for (const auto &[id, name] : {std::pair {1, u"Kitchen"_s}, std::pair {2, u"Bar"_s}}) {
            PosStation s;
            s.id = id;
            s.restaurantId = OrderTerminal::kRestaurant;
            s.name = name;
            stations << s.toJsonDB();
        }
        insertRows(u"pos_station"_s, stations);
        QList<Row> types;
        for (const auto &[id, code, name] : {std::tuple {1, 0, u"Table"_s}, std::tuple {2, 1, u"Pick-up"_s},
                 std::tuple {3, 2, u"Delivery"_s}}) {
            PosOrderType t;
            t.id = id;
            t.restaurantId = OrderTerminal::kRestaurant;
            t.orderType = code;
            t.name = name;
            t.displayPos = true;
            types << t.toJsonDB();
        }
        insertRows(u"pos_order_type"_s, types);
        PosDeliveryConfig delivery;
        delivery.restaurantId = OrderTerminal::kRestaurant;
        delivery.active = true;
        delivery.activePickup = true;
        insertRows(u"pos_delivery_config"_s, {delivery.toJsonDB()});
        PosTable table;
        table.id = u"t1"_s;
        table.restaurantId = OrderTerminal::kRestaurant;
        table.name = u"T-12"_s;
        insertRows(u"pos_table"_s, {table.toJsonDB()});
        RestaurantProvider &r = _t->tree->restaurant();
        runTask(r.getStations());
        runTask(r.getOrderTypes());
        runTask(r.getDeliveryConfig());
        runTask(r.getTables());
        runTask(r.getMenu());
    }

    KitchenContext context() const { return {_t->tree.get(), _store, &_t->clock}; }

    template <class Screen> Screen *open(Screen *screen)
    {
        _t->window->navigator->pushPage(screen);
        if (!QTest::qWaitFor([screen] { return !screen->isBusy(); }))
            qWarning("the kitchen screen stayed busy");
        return screen;
    }

    OrdersKitchenScreen *openDisplay(qint64 station = 0)
    {
        return open(new OrdersKitchenScreen(*_t->tree, _t->clock, {station}));
    }

private slots:
    void cleanup()
    {
        _scene.reset();
        _t.reset();
    }

    void barsSwapFormsAtSevenHundred_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("700 wide") << 700 << true;
        QTest::newRow("699 narrow") << 699 << false;
    }

    void barsSwapFormsAtSevenHundred()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        setUpTerminal(QSize(width, 700));
        _scene->order(u"A"_s);
        _scene->line(u"A"_s, u"a"_s, u"p1"_s, S::isNew);
        // Counts read before any station was chosen must not stay on show.
        _store->countsType();
        drainLoads();
        OrdersKitchenScreen *screen = openDisplay();
        QCOMPARE(screen->chosenStation(), 1);
        QCOMPARE(screen->cards().size(), 1);
        QCOMPARE(screen->bar()->menu()->isWideForm(), wide);
        QCOMPARE(screen->filter()->isWideForm(), wide);
        if (wide) {
            QStringList tabs;
            for (TabButton *tab : screen->filter()->tabs())
                tabs << tab->text();
            QCOMPARE(tabs, (QStringList {u"All orders"_s, u"Table"_s, u"Pick-up"_s, u"Delivery"_s}));
            QTRY_COMPARE(
                qobject_cast<QLabel *>(screen->filter()->tabs().value(0)->countWidget())->text(), u"1"_s);
            QCOMPARE(screen->bar()->menu()->buttons().size(), 3);
        } else {
            QCOMPARE(screen->filter()->chooser()->value().toLongLong(), -1);
            QCOMPARE(screen->bar()->menu()->chooser()->value().toString(), u"orders_1"_s);
        }
    }

    // Status columns follow the window: a quarter of a wide one (at least
    // 350), 350 or the width less 10 in a narrow one; order cards 350 or
    // the width less 20.
    void cardWidthsFollowTheWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("order");
        // Wide: the four board columns share the strip within the window.
        QTest::newRow("1920") << 1920 << 467 << 350;
        QTest::newRow("1600") << 1600 << 387 << 350;
        QTest::newRow("1280") << 1280 << 307 << 350;
        QTest::newRow("1000") << 1000 << 280 << 350;
        QTest::newRow("300") << 300 << 290 << 280;
    }

    void cardWidthsFollowTheWindow()
    {
        QFETCH(int, window);
        QFETCH(int, status);
        QFETCH(int, order);
        setUpTerminal(QSize(window, 700));
        _scene->order(u"A"_s);
        _scene->line(u"A"_s, u"a"_s, u"p1"_s, S::ready);
        OrdersKitchenScreen *screen = openDisplay();
        QCOMPARE(screen->window()->width(), window);
        QCOMPARE(screen->cards().size(), 1);
        QCOMPARE(screen->cards().first()->width(), order);
        screen->filter()->choose(KitchenProvider::kBoard);
        QTRY_COMPARE(screen->cards().size(), 4);
        QTRY_COMPARE(screen->cards().first()->width(), status);
        // From 1280 pixels up the fourth column ends inside the window.
        if (window >= 1280) {
            QWidget *last = screen->cards().last();
            QTRY_VERIFY2(last->mapTo(screen->window(), QPoint(last->width(), 0)).x() <= window,
                qPrintable(QString::number(last->mapTo(screen->window(), QPoint(last->width(), 0)).x())));
        }
    }

    // In a narrow window the first card shows whole and the edge of the next
    // tells staff that more follow; a finger drag over the strip reaches
    // them, and a tap on a card's button still answers.
    void aNarrowStripScrollsByDrag()
    {
        setUpTerminal(QSize(600, 900));
        for (const QString &id : {u"A"_s, u"B"_s, u"C"_s}) {
            _scene->order(id);
            _scene->line(id, id.toLower(), u"p1"_s, S::isNew);
        }
        OrdersKitchenScreen *screen = openDisplay();
        QTRY_COMPARE(screen->cards().size(), 3);
        QWidget *viewport = screen->strip()->viewport();
        QScrollBar *bar = screen->strip()->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        const QList<QWidget *> cards = screen->cards();
        const QRect first(cards[0]->mapTo(viewport, QPoint()), cards[0]->size());
        QVERIFY2(viewport->rect().contains(first), qPrintable(QString::number(first.right())));
        QVERIFY(cards[1]->mapTo(viewport, QPoint()).x() < viewport->width() - 40);

        // Drag from right to left, starting on the first card's header.
        // The finger's events as the application hands them to the widget
        // the press landed on.
        const auto drag = [viewport](QPoint start, int travel) {
            QWidget *under = viewport->childAt(start);
            QVERIFY(under);
            const auto send = [under, viewport](QEvent::Type type, QPoint at, Qt::MouseButton button,
                                  Qt::MouseButtons buttons) {
                const QPoint local = under->mapFrom(viewport, at);
                QMouseEvent event(type, local, under->mapToGlobal(local), button, buttons, Qt::NoModifier);
                QApplication::sendEvent(under, &event);
            };
            send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
            for (int step = 1; step <= 10; ++step)
                send(QEvent::MouseMove, start + QPoint(step * travel / 10, 0), Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, start + QPoint(travel, 0), Qt::LeftButton, Qt::NoButton);
        };
        drag(QPoint(first.right() - 40, first.top() + 15), -250);
        QCOMPARE(bar->value(), std::min(250, bar->maximum()));

        // A drag that starts on a button moves the strip and fires nothing;
        // a tap on it opens its dialog.
        SmallButton *startButton = nullptr;
        for (SmallButton *b : screen->findChildren<SmallButton *>()) {
            if (b->text() == u"Start"_s && b->isVisible()
                && viewport->rect().contains(b->mapTo(viewport, b->rect().center())))
                startButton = b;
        }
        QVERIFY(startButton);
        const int before = bar->value();
        drag(startButton->mapTo(viewport, startButton->rect().center()), 100);
        QCOMPARE(bar->value(), before - 100);
        test::settle();
        QVERIFY(!_t->window->navigator->findChild<OrderItemActionConfirm *>());
        QTest::mouseClick(startButton, Qt::LeftButton);
        QTRY_VERIFY(_t->window->navigator->findChild<OrderItemActionConfirm *>());
    }

    void anOrderCardShowsPlaceServingsAndCustomer_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("customer");
        QTest::newRow("delivery 7") << 2ll << 7ll << u"t1"_s << u"Delivery 07"_s << u"Ana"_s;
        QTest::newRow("delivery 123") << 2ll << 123ll << u"t1"_s << u"Delivery 23"_s << u"Ana"_s;
        QTest::newRow("pick-up without number") << 1ll << 0ll << u"t1"_s << u"Pick-up"_s << u"Ana"_s;
        QTest::newRow("dine-in at a table") << 0ll << 42ll << u"t1"_s << u"T-12"_s << QString();
        QTest::newRow("dine-in, table gone") << 0ll << 42ll << u"gone"_s << u"Table 42"_s << QString();
    }

    void anOrderCardShowsPlaceServingsAndCustomer()
    {
        QFETCH(qint64, type);
        QFETCH(qint64, number);
        QFETCH(QString, table);
        setUpTerminal(QSize(1280, 800));
        insertRows(u"pos_client"_s, {{{u"id"_s, u"c1"_s}, {u"first_name"_s, u"Ana"_s}}});
        PosOrder o = _scene->order(u"A"_s, type);
        o.orderNumber = number;
        o.tableId = table;
        o.clientId = u"c1"_s;
        o.comment = u"No salt,\nplease"_s;
        insertRows(u"pos_order"_s, {o.toJsonDB()});
        _scene->line(u"A"_s, u"zero"_s, u"p1"_s, S::isNew, 0);
        _scene->line(u"A"_s, u"two"_s, u"p1"_s, S::isNew, 2);
        _scene->line(u"A"_s, u"one"_s, u"p1"_s, S::processing, 1);
        OrdersKitchenScreen *screen = openDisplay();
        auto *card = qobject_cast<OrderCard *>(screen->cards().value(0));
        QVERIFY(card);
        QTEST(card->placeText(), "place");
        QTEST(card->customerText(), "customer");
        QCOMPARE(card->codeText(), u"#C-A"_s);
        QVERIFY(card->comment());
        // Serving 0 is hidden while the order has serving numbers.
        QCOMPARE(card->headings(), (QStringList {u"Serving #1"_s, u"Serving #2"_s}));
        QStringList lines;
        for (OrderItemCard *line : card->lineCards())
            lines << line->line().localId;
        QCOMPARE(lines, (QStringList {u"one"_s, u"two"_s}));
    }

    // A product of several courses lists under each course the extras
    // chosen for it, whether an extra points at its course by the course's
    // own id or by the id the server gave the course.
    void eachCourseListsItsExtras()
    {
        setUpTerminal(QSize(1280, 800));
        _scene->order(u"A"_s);
        const QString first = u"3a000000-0000-4000-8000-000000000001"_s;
        const QString second = u"3a000000-0000-4000-8000-000000000002"_s;
        const auto course = [&](const QString &localId, qint64 id, const QString &name) {
            PosOrderItem l = _scene->make(u"A"_s, localId, u"p1"_s, S::isNew);
            l.id = id;
            l.componentId = u"k-menu"_s;
            l.name = u"Menu of the day[nbsp]"_s + name;
            KitchenScene::write(l);
        };
        course(first, 55, u"First"_s);
        course(second, 56, u"Second"_s);
        // The first course's extra still points at it by its own id alone.
        PosOrderItem sauce
            = _scene->make(u"A"_s, u"3a000000-0000-4000-8000-000000000011"_s, u"opt"_s, S::isNew, 0, first);
        sauce.name = u"Sauce"_s;
        KitchenScene::write(sauce);
        PosOrderItem salad
            = _scene->make(u"A"_s, u"3a000000-0000-4000-8000-000000000012"_s, u"p1b"_s, S::isNew, 0, second);
        salad.itemParentId = 56;
        salad.name = u"Salad"_s;
        KitchenScene::write(salad);
        OrdersKitchenScreen *screen = openDisplay();
        auto *card = qobject_cast<OrderCard *>(screen->cards().value(0));
        QVERIFY(card);
        QCOMPARE(card->lineCards().size(), 1);
        QStringList texts;
        for (const QLabel *label : card->lineCards().first()->findChildren<QLabel *>())
            texts << label->text();
        // Both courses are steaks on the menu: each is named, its extra below.
        const qsizetype firstAt = texts.indexOf(u"Steak: "_s);
        const qsizetype secondAt = texts.indexOf(u"Steak: "_s, firstAt + 1);
        QVERIFY2(firstAt >= 0 && secondAt > firstAt, qPrintable(texts.join(u" | "_s)));
        QCOMPARE(
            texts.mid(firstAt), (QStringList {u"Steak: "_s, u"1x Sauce"_s, u"Steak: "_s, u"1x Salad"_s}));
    }

    void theBoardTitlesColumnsWithTheirCounts()
    {
        setUpTerminal(QSize(1600, 800));
        _scene->order(u"A"_s);
        for (int i = 0; i < 4; ++i)
            _scene->line(u"A"_s, u"r"_s + QString::number(i), u"p1"_s, S::ready);
        _scene->line(u"A"_s, u"x"_s, u"p1"_s, S::cancelled);
        OrdersKitchenScreen *screen = openDisplay();
        screen->filter()->choose(KitchenProvider::kBoard);
        QTRY_COMPARE(screen->cards().size(), 4);
        // The four columns stand before the lines arrive in them.
        const auto title = [screen](int column) {
            const auto *card = qobject_cast<StatusCard *>(screen->cards().value(column));
            return card ? card->titleText() : QString();
        };
        QTRY_COMPARE(title(2), u"Ready: 4"_s);
        QTRY_COMPARE(title(3), u"Completed: 1"_s);
        const auto *done = qobject_cast<StatusCard *>(screen->cards().at(3));
        QTRY_COMPARE(done->lineCards().size(), 1);
        QCOMPARE(done->lineCards().first()->header()->mark(), u"close"_s);
        QVERIFY(done->lineCards().first()->expandable());
        QVERIFY(!qobject_cast<TabButton *>(screen->filter()->boardControl()));
    }

    // The start dialog offers "Cancel dish" unless the order is paid; a board
    // line whose order the store does not hold offers it too.
    void theStartDialogOffersCancellingUnlessPaid_data()
    {
        QTest::addColumn<std::optional<OrderStatus>>("status");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("paid") << std::optional(OrderStatus::paid) << false;
        QTest::newRow("unpaid") << std::optional(OrderStatus::isNew) << true;
        QTest::newRow("unknown order") << std::optional<OrderStatus>() << true;
    }

    void theStartDialogOffersCancellingUnlessPaid()
    {
        QFETCH(std::optional<OrderStatus>, status);
        QFETCH(bool, cancel);
        setUpTerminal(QSize(1280, 800));
        PosOrderItem line = _scene->line(u"A"_s, u"a"_s, u"p1"_s, S::isNew);
        line.comment = u"well done"_s;
        auto *action = new OrderItemAction(context(), line, status, 0);
        _t->window->navigator->pushPage(action);
        action->openStart();
        OrderItemActionConfirm *form = nullptr;
        QTRY_VERIFY((form = _t->window->navigator->findChild<OrderItemActionConfirm *>()));
        QVERIFY(form->confirmButton());
        QCOMPARE(form->confirmButton()->text(), u"Start"_s);
        QCOMPARE(form->cancelButton() != nullptr, cancel);
        if (cancel)
            QCOMPARE(form->cancelButton()->text(), u"Cancel dish"_s);
        // The dish's picture box is not filled: its initials are drawn as on
        // a white card, never white on the dialog's light background.
        const auto *image = form->findChild<MenuItemImage *>();
        QVERIFY(image);
        QCOMPARE(image->shown(), MenuItemImage::Shown::initials);
        QCOMPARE(image->textColor(), QColor(0xAD, 0xAD, 0xAD));
    }

    // A confirmed start or cancel changes the stored line even when the
    // board rebuilt the button under its dialog (a poll does so): the
    // button is gone before the tap, or, for a cancel, while its question
    // is up.
    void aConfirmedChangeOutlivesItsButton_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("goneAtQuestion");
        QTest::addColumn<OrderItemStatusKitchen>("stored");
        QTest::newRow("start") << false << false << S::processing;
        QTest::newRow("cancel dish") << true << false << S::cancelled;
        QTest::newRow("cancel dish, gone at the question") << true << true << S::cancelled;
    }

    void aConfirmedChangeOutlivesItsButton()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, goneAtQuestion);
        QFETCH(OrderItemStatusKitchen, stored);
        setUpTerminal(QSize(1280, 800));
        _scene->order(u"A"_s);
        const PosOrderItem line = _scene->line(u"A"_s, u"a"_s, u"p1"_s, S::isNew);
        auto *page = new QWidget;
        QPointer<OrderItemAction> action = new OrderItemAction(context(), line, OrderStatus::isNew, 0, page);
        _t->window->navigator->pushPage(page);
        action->openStart();
        OrderItemActionConfirm *form = nullptr;
        QTRY_VERIFY((form = _t->window->navigator->findChild<OrderItemActionConfirm *>()));
        if (!goneAtQuestion) {
            delete page;
            QVERIFY(!action);
        }
        if (!cancel) {
            form->confirmButton()->click();
        } else {
            form->cancelButton()->click();
            QTRY_VERIFY(DialogGuard::confirm().isSet());
            if (goneAtQuestion) {
                delete page;
                QVERIFY(!action);
            }
            SmallButton *yes = confirmDialogButton(u"Yes"_s);
            QVERIFY(yes);
            yes->click();
        }
        const auto storedStatus = [] {
            return runTask(
                DB::query(u"pos_order_item"_s, {.where = u"local_id = ?"_s, .whereArgs = {u"a"_s}}))
                .value(0)
                .value(u"status_kitchen"_s)
                .toLongLong();
        };
        QTRY_COMPARE(storedStatus(), enumCode(stored));
        QTRY_VERIFY(!DialogGuard::form().isSet() && !DialogGuard::confirm().isSet());
    }

    // When the line time turns red: after its limit, checked every minute
    // while the line runs, also past the first hour; never without a limit
    // or once the line has ended.
    void theLineTimeTurnsRedOnceOverdue_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("minutesAgo");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<bool>("overdueAfterAMinute");
        QTest::newRow("limit 15, sent 15 min ago") << 15ll << 15 << false << true << true;
        QTest::newRow("limit 15, sent 16 min ago") << 15ll << 16 << false << false << true;
        QTest::newRow("limit 0") << 0ll << 200 << false << false << false;
        QTest::newRow("limit 90, sent 90 min ago") << 90ll << 90 << false << true << true;
        QTest::newRow("ended") << 15ll << 40 << true << false << false;
    }

    void theLineTimeTurnsRedOnceOverdue()
    {
        QFETCH(qint64, limit);
        QFETCH(int, minutesAgo);
        QFETCH(bool, ended);
        QFETCH(bool, timer);
        QFETCH(bool, overdueAfterAMinute);
        FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(14, 0)));
        const QDateTime sent = clock.now().addSecs(-60 * minutesAgo);
        const QString format = u"yyyy-MM-dd HH:mm:ss"_s;
        auto *time = new OrderItemTime(
            clock, sent.toString(format), ended ? clock.now().toString(format) : QString(), limit);
        WidgetHost host(time, 400);
        QCOMPARE(time->text(), sent.toString(u"HH:mm"_s));
        QCOMPARE(time->isTimerActive(), timer);
        clock.advanceSecs(60);
        if (time->isTimerActive())
            time->tick();
        QCOMPARE(time->isOverdue(), overdueAfterAMinute);
        QCOMPARE(time->color(),
            overdueAfterAMinute ? QColor(0xED, 0x43, 0x21)
                                : (ended ? QColor(0x55, 0x5B, 0x59) : QColor(0x34, 0x38, 0x37)));
        QVERIFY(!time->isTimerActive() || !overdueAfterAMinute);
    }

    void quantityTexts_data()
    {
        QTest::addColumn<qint64>("lineQuantity");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<qint64>("optionQuantity");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("option");
        QTest::newRow("2 with option of 2") << 2ll << 0ll << 2ll << u"2x"_s << u"1x Sauce"_s;
        QTest::newRow("2 with option of 3") << 2ll << 0ll << 3ll << u"2x"_s << u"1x Sauce"_s;
        QTest::newRow("0 with option of 2") << 0ll << 0ll << 2ll << u"0x"_s << u"2x Sauce"_s;
        QTest::newRow("250 grams") << 1ll << 250ll << 1ll << u"250g x"_s << u"1x Sauce"_s;
    }

    void quantityTexts()
    {
        QFETCH(qint64, lineQuantity);
        QFETCH(qint64, weight);
        QFETCH(qint64, optionQuantity);
        PosOrderItem line;
        line.quantity = lineQuantity;
        line.weight = weight;
        PosOrderItem option;
        option.quantity = optionQuantity;
        option.name = u"Sauce"_s;
        QTEST(KitchenItemHeader::quantityText(line), "header");
        QTEST(KitchenItemHeader::optionText(option, lineQuantity), "option");
    }

    void theHistoryShowsFinishedLinesByServing()
    {
        setUpTerminal(QSize(1280, 800));
        PosOrder o = _scene->order(u"H"_s, 1);
        o.userId = u"u-gone"_s;
        _scene->line(u"H"_s, u"h2"_s, u"p1"_s, S::delivered, 2);
        _scene->line(u"H"_s, u"h1"_s, u"p2"_s, S::cancelled, 1);
        _scene->line(u"H"_s, u"h0"_s, u"p1"_s, S::delivered, 0);
        _scene->line(u"H"_s, u"run"_s, u"p1"_s, S::processing, 1);
        _store->setTypeId(KitchenProvider::kBoard);
        _store->setType(KitchenProvider::kBoard);
        auto *screen = open(new HistoryKitchenScreen(*_t->tree, _t->clock));
        QCOMPARE(_store->typeId(), KitchenProvider::kAll);
        QVERIFY(!screen->filter()->boardControl());
        // A busy machine can take seconds over the history query; the wait
        // ends as soon as the card is there.
        QTRY_COMPARE_WITH_TIMEOUT(screen->cards().size(), 1, 20000);
        auto *card = qobject_cast<HistoryCard *>(screen->cards().value(0));
        QVERIFY(card);
        QCOMPARE(card->titleText(), u"Pick-up"_s);
        QCOMPARE(card->waiterText(), QString());
        QStringList lines;
        for (OrderItemCard *line : card->lineCards()) {
            lines << line->line().localId;
            QVERIFY(!line->background().isValid());
        }
        QCOMPARE(lines, (QStringList {u"h1"_s, u"h2"_s}));
    }

    // A till and a kitchen display on one stand-in: the till's dispatch
    // reaches the display at its next synchronisation with one alert, the
    // cook takes every line through, and the till then holds them delivered
    // with the pick-up order ready.
    void aDispatchTravelsFromTheTillToTheKitchenAndBack()
    {
        StandinHosts hosts;
        hosts.signIn(kSharedToken);
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        SessionProvider::forgetCurrent();

        SharedTerminal till(u"dev-till"_s, Role::manager);
        QVERIFY(runTask(till.tree->sync().syncSettings()));
        till.statusReady();
        // The engine follows the process-wide signed-in session: the till's
        // must be it until the cook signs in, or a late update of the till's
        // providers would leave the engine signed out.
        runTask(till.tree->session().saveSession(till.session));
        OrderProvider &engine = OrderProvider::addTo(*till.tree, till.clock);
        engine.setSession(till.session);
        drainLoads();
        QVERIFY(till.settle());

        SharedTerminal cook(u"dev-cook"_s, Role::kitchen);
        runTask(cook.tree->session().saveSession(cook.session));
        KitchenProvider &store = KitchenProvider::addTo(*cook.tree, cook.clock, cook.platform.sound);
        QVERIFY(runTask(cook.tree->sync().syncSettings()));
        cook.statusReady();
        drainLoads();
        QVERIFY(cook.settle());
        NavigatorFixture window(QSize(1280, 800));
        auto *screen = new OrdersKitchenScreen(*cook.tree, cook.clock, {});
        window.navigator->pushPage(screen);
        QTRY_VERIFY(screen->emptyState());
        drainLoads();
        QCOMPARE(cook.platform.sound->played.size(), 0);

        // The till sends a pick-up order's three lines.
        till.use();
        PosOrder order(newTimeUuid());
        order.restaurantId = kShared;
        order.orderType = 1;
        order.code = u"P-1"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        insertRows(u"pos_order"_s, {order.toJsonDB()});
        QMap<QString, qint64> feeds;
        for (const QString &menu : {kCroquettes, kOmelette, kWater}) {
            PosOrderItem line(menu, u"dish"_s, 5, 1, 1);
            line.localId = newTimeUuid();
            line.orderId = order.id;
            line.restaurantId = kShared;
            insertRows(u"pos_order_item"_s, {line.toJsonDB()});
            feeds.insert(line.localId, 1);
        }
        runTask(engine.getOrder(order.id, RestaurantIntegration::menuOrder, true));
        QVERIFY(engine.order());
        QVERIFY(runTask(engine.sendToKitchen(feeds, false, false)));
        QVERIFY(till.sync());
        drainLoads();

        // The display shows the station's two lines after its next round.
        QVERIFY(till.settle());
        cook.use();
        QVERIFY(cook.sync());
        drainLoads();
        QTRY_COMPARE(screen->cards().size(), 1);
        const auto lineCards = [screen] {
            auto *card = qobject_cast<OrderCard *>(screen->cards().value(0));
            return card ? card->lineCards() : QList<OrderItemCard *> {};
        };
        QCOMPARE(lineCards().size(), 2);
        drainLoads();
        QCOMPARE(cook.platform.sound->played, QStringList {u"alert.wav"_s});

        // Start (through the dialog), Done and the check, line by line.
        const auto advance = [&](int steps) {
            for (int step = 0; step < steps; ++step) {
                QList<OrderItemCard *> open;
                for (OrderItemCard *card : lineCards()) {
                    if (card->action())
                        open << card;
                }
                QVERIFY(!open.isEmpty());
                const PosOrderItem before = open.first()->line();
                if (before.statusKitchen == S::isNew) {
                    open.first()->action()->button()->click();
                    OrderItemActionConfirm *form = nullptr;
                    QTRY_VERIFY((form = window.navigator->findChild<OrderItemActionConfirm *>()));
                    form->confirmButton()->click();
                    QTRY_VERIFY(!window.navigator->findChild<OrderItemActionConfirm *>());
                } else {
                    open.first()->action()->button()->click();
                }
                const auto stored = [&before] {
                    return runTask(DB::query(u"pos_order_item"_s,
                                       {.where = u"local_id = ?"_s, .whereArgs = {before.localId}}))
                        .value(0)
                        .value(u"status_kitchen"_s)
                        .toLongLong();
                };
                QTRY_COMPARE(stored(), enumCode(before.statusKitchen) + 1);
                drainLoads();
            }
        };
        advance(6);
        QTRY_VERIFY(screen->emptyState());

        // Station 2 through the menu; its "Done" meets a line another
        // terminal already made ready: refused without a word.
        KitchenBarMenu *menu = screen->bar()->menu();
        menu->buttons().at(1)->click();
        QTRY_COMPARE(lineCards().size(), 1);
        advance(1);
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 3 WHERE menu_id = ?"_s, {kWater}));
        OrderItemAction *done = lineCards().value(0)->action();
        QCOMPARE(done->button()->text(), u"Done"_s);
        runTask(done->changeStatus(S::ready));
        QVERIFY(!done->isBusy());
        QVERIFY(done->button()->isEnabled());
        QVERIFY(!SnackBar::current(screen));
        runTask(store.getOrders());
        drainLoads();
        QTRY_COMPARE(lineCards().value(0)->line().statusKitchen, S::ready);
        advance(1);
        QTRY_VERIFY(screen->emptyState());
        QVERIFY(cook.sync());
        drainLoads();

        // The till holds every line delivered and lists the order ready.
        QVERIFY(cook.settle());
        till.use();
        QVERIFY(till.sync());
        const QList<Row> lines
            = runTask(DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {order.id}}));
        QCOMPARE(lines.size(), 3);
        for (const Row &line : lines)
            QCOMPARE(line.value(u"status_kitchen"_s).toLongLong(), enumCode(S::delivered));
        OrdersProvider orders(till.clock);
        orders.setSession(till.session);
        runTask(orders.getDeliveryConfig());
        orders.setTab(OrdersTab::ready);
        runTask(orders.getOrders());
        QCOMPARE(orders.orders().size(), 1);
        QCOMPARE(orders.orders().first().id, order.id);
        drainLoads();
        Network::setHostResolver({});
        SessionProvider::forgetCurrent();
    }
};

QTEST_MAIN(TestKitchenScreens)
#include "tst_kitchen_screens.moc"
