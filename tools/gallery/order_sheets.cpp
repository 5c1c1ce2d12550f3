/*
 * Draws the order screen for a table order and for a delivery order, the two address inputs, and
 * the notification card. OrderWorld's constructor writes the rows, creates the providers, signs
 * them in and then loads; the sheets reach it through world() and pass its context and tree to the
 * widgets. The order screens are still loading when they are created, so their sheets carry
 * loaded() as the test for readiness, while the notification sheet does its waiting inside its own
 * step, showToast().
 */
#include "db/db.h"
#include "gallery.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_user.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/order/order_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "sync/sync_provider.h"
#include "widget/form_places_autocomplete.h"
#include "widget/form_street_autocomplete.h"
#include "widget/navigator.h"
#include "widget/notification_toast.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-order"_s;

// Alternates between waiting for a query and delivering posted events, because an event handler
// may queue further database work. After four rounds it returns whether or not anything is still
// pending.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// Plays nothing: the pictures are silent.
class SilentPlayer final : public SoundPlayer
{
public:
    void play(const QString &) override { }
};

// A restaurant with guests on, a manager signed in, a table order with three
// lines in two guests and a delivery order with a comment, in a private
// database; the order engine never synchronises.
struct OrderWorld
{
    AppContext context;
    ProviderTree *tree = nullptr;
    QString tableOrder;
    QString deliveryOrder;

    OrderWorld()
    {
        // Registered first and owned by the context from here on, so a sound asked for by anything
        // built later goes to the silent player.
        context.registerSoundPlayer(std::make_unique<SilentPlayer>());
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.country = u"ES"_s;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_config"_s,
            {{{u"id"_s, u"order-cfg"_s}, {u"restaurant_id"_s, kRestaurant}, {u"enabled_grouping"_s, 1},
                {u"show_floor_plan"_s, 1}}}));
        PosUser waiter(u"w1"_s, u"Valentina Moretti"_s, Role::waiter, 1);
        waiter.restaurantIds = {kRestaurant};
        PosNotificationConfig config;
        config.type = 3;
        config.enable = true;
        waiter.notificationConfig = {config};
        runToEnd(DB::insertRows(u"pos_user"_s, {waiter.toJsonDB()}));

        // Taken from the system clock, so the dates of both orders differ from run to run.
        const QString today = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        PosOrder table(newTimeUuid());
        table.restaurantId = kRestaurant;
        table.tableId = u"t1"_s;
        table.userId = u"w1"_s;
        table.code = u"T-12"_s;
        table.created = today;
        runToEnd(DB::insertRows(u"pos_order"_s, {table.toJsonDB()}));
        tableOrder = table.id;
        struct Line
        {
            const char *name;
            double price;
            qint64 quantity;
            qint64 guest;
            OrderItemStatusKitchen kitchen;
        };
        // Three lines in three kitchen states, over two guests: guest 1 has 12.5 + 2 × 6.0 = 24.5,
        // guest 2 has 2.5, together 27.0.
        const QList<Line> lines {{"Spaghetti alla carbonara", 12.5, 1, 1, OrderItemStatusKitchen::ready},
            {"Tiramisù", 6.0, 2, 1, OrderItemStatusKitchen::none},
            {"Acqua frizzante", 2.5, 1, 2, OrderItemStatusKitchen::delivered}};
        for (const Line &l : lines) {
            // No menu row inserted here has the id m, so the name and price shown have to come
            // from the line itself. The name is held as UTF-8 bytes, and fromUtf8 keeps the accent
            // of Tiramisù.
            PosOrderItem item(u"m"_s, QString::fromUtf8(l.name), l.price, l.quantity, 1);
            item.orderId = table.id;
            item.restaurantId = kRestaurant;
            item.localId = newTimeUuid();
            item.grouping = l.guest;
            item.statusKitchen = l.kitchen;
            runToEnd(DB::insertRows(u"pos_order_item"_s, {item.toJsonDB()}));
        }

        PosOrder delivery(newTimeUuid());
        delivery.restaurantId = kRestaurant;
        delivery.orderType = 2;
        delivery.code = u"D-3"_s;
        delivery.comment = u"Ring twice, third floor"_s;
        // The goods below come to 2 × 9.0 = 18.0, so with this the order stands at 21.5.
        delivery.deliveryPrice = 3.5;
        delivery.created = today;
        runToEnd(DB::insertRows(u"pos_order"_s, {delivery.toJsonDB()}));
        deliveryOrder = delivery.id;
        PosOrderItem pizza(u"m"_s, u"Pizza margherita"_s, 9.0, 2, 1);
        pizza.orderId = delivery.id;
        pizza.restaurantId = kRestaurant;
        pizza.localId = newTimeUuid();
        runToEnd(DB::insertRows(u"pos_order_item"_s, {pizza.toJsonDB()}));

        // The menu beside the cart: categories in their colours.
        QList<Row> menu;
        const QString root = QStringView(kZeroUuid).toString();
        const QList<std::pair<const char *, const char *>> categories {{"Pasta", "red"}, {"Pizzas", "orange"},
            {"Salads", "green"}, {"Desserts", "violet"}, {"Soft drinks", "blue"}, {"Wines", "white"}};
        qint64 num = 0;
        for (const auto &[name, colour] : categories) {
            PosMenu category;
            // The counter is raised here and used again for num, so id and position agree: Pasta
            // is cat-1 with num 1, Wines is cat-6 with num 6.
            category.id = u"cat-%1"_s.arg(++num);
            category.restaurantId = kRestaurant;
            category.parentId = root;
            category.name = QString::fromUtf8(name);
            category.num = num;
            category.color = QString::fromUtf8(colour);
            category.delivery = true;
            menu.append(category.toJsonDB());
        }
        runToEnd(DB::insertRows(u"pos_menu"_s, menu));

        PosSession session;
        session.id = u"u-manager"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;

        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Keeps a session change from starting the synchronisation; together with the hour-long
        // interval this leaves the rows above as they were written.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        OrderProvider &engine = OrderProvider::addTo(*tree, context.clock());
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        engine.setSession(session);
        drain();
        // Called for the loads they start, not for their results, and only after the session is
        // set; the drain that follows lets the data arrive.
        tree->restaurant().posConfig();
        tree->restaurant().waiters();
        tree->restaurant().menu();
        drain();
        tree->sync().setWaiter(waiter);
    }
};

OrderWorld &world()
{
    return perSheet<OrderWorld>();
}

// A page of another type gives a null cast and counts as not loaded, so this test suits only
// sheets that return an OrderScreen.
bool loaded(QWidget *page)
{
    auto *screen = qobject_cast<OrderScreen *>(page);
    return screen && !screen->loading();
}

QWidget *addressInputs()
{
    OrderWorld &w = world();
    // Nothing answers there: the picture shows the fields as typed.
    // Labelled as the customer's address form labels them, in the language
    // of the moment.
    static constexpr const char *kForm = "quelby::CustomerAddressForm";
    const auto text = [](const char *source) { return QCoreApplication::translate(kForm, source); };
    // Finds the caption by comparing its text with the translation the input was just given, then
    // hands it to appText with context and source. The language must not change between creating
    // the input and this call, or no caption matches and nothing happens.
    const auto follow = [&text](QWidget *input, const char *source) {
        for (QLabel *caption : input->findChildren<QLabel *>()) {
            if (caption->text() == text(source))
                appText(caption, kForm, source);
        }
    };
    auto *places = new FormPlacesAutocomplete(*w.tree,
        {.label = text("Address search"),
            .country = u"ES"_s,
            .restaurantId = kRestaurant,
            .baseUrl = u"http://127.0.0.1:9"_s});
    follow(places, "Address search");
    auto *streets
        = new FormStreetAutocomplete(*w.tree, {.value = u"Via Roma 12"_s, .label = text("Address line 1")});
    follow(streets, "Address line 1");
    return column(u"Address inputs"_s, {places, streets});
}

QWidget *toast()
{
    OrderWorld &w = world();
    auto *page = new QWidget;
    // The page owns the toast; no pointer is kept, since showToast() finds it again by type below
    // the navigator.
    new NotificationToast(*w.tree, w.context, page);
    return page;
}

// The card comes once the page fills the window, and the picture waits
// until it has slid in.
void showToast(Navigator *navigator)
{
    auto *toast = navigator->findChild<NotificationToast *>();
    if (!toast)
        return;
    PosNotification n;
    n.id = 1;
    n.type = NotificationType::onlineReservation;
    n.eventDate = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    QCoro::waitFor(toast->notify(n));
    // Gives up after three slide times, so a card that does not arrive cannot hang the gallery.
    QDeadlineTimer deadline(NotificationToast::kSlideMs * 3);
    while (!deadline.hasExpired()) {
        QWidget *card = toast->card();
        // The resting place is 20 pixels from the parent's right edge: in a parent 1000 wide, a
        // card 300 wide would stop at x = 680.
        if (card && card->parentWidget()
            && card->x() == card->parentWidget()->width() - NotificationToast::kCardWidth - 20)
            break;
        // The slide needs a running event loop; waiting without it would leave the card where it
        // started.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace

QList<Sheet> orderSheets()
{
    return {
        alsoSmall({u"order_table"_s,
            [] {
                // world() is called three times and must give the same instance, since the order
                // id is found only in the database that this instance filled.
                return new OrderScreen(world().context, *world().tree, {world().tableOrder, u"t1"_s, {}});
            },
            {}, loaded}),
        {u"order_delivery"_s,
            [] {
                return new OrderScreen(world().context, *world().tree, {world().deliveryOrder, {}, {}});
            },
            {}, loaded},
        {u"address_inputs"_s, addressInputs, {}},
        {u"notification_toast"_s, toast, showToast},
    };
}

} // namespace quelby::gallery
