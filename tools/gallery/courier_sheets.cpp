/*
 * Builds the gallery pages for a courier: the list of orders, the history with and without
 * entries, one order in several states, and the finish screen. The sample orders are made in
 * memory and given to the screens or to the sync provider's polling lists, so nothing is written
 * to a database here. The screens that need providers share the tree of one `CourierWorld`.
 */
#include "gallery.h"
#include "helpers/clock.h"
#include "models/api/order_full.h"
#include "providers/provider_tree.h"
#include "screens/courier/courier_lists.h"
#include "screens/courier/order_courier_screen.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// A blank map: the gallery asks no outside service.
class BlankMaps final : public MapImageService
{
public:
    // Finishes at once with an empty image, whatever map was asked for.
    QCoro::Task<QByteArray> fetchMap(StaticMapRequest) override { co_return QByteArray(); }
};

// The order number is taken from the last two characters of the code: `A-0041` gives the text `41`
// and the number 41. A code that does not end in digits would give 0.
OrderOut header(
    const QString &id, const QString &code, qint64 kitchen, qint64 method, double paid, double due)
{
    OrderOut o;
    o.id = id;
    o.code = code;
    o.orderNumberStr = code.right(2);
    o.orderNumber = code.right(2).toInt();
    o.statusKitchen = kitchen;
    o.paymentMethod = method;
    o.paid = paid;
    o.due = due;
    o.orderType = 2;
    o.created = u"01-05-2024 12:40"_s;
    o.deliveryDate = u"01-05-2024 13:25"_s;
    o.address1 = u"Calle Mayor 5"_s;
    o.city = u"Bilbao"_s;
    o.zip = u"48001"_s;
    return o;
}

// The id doubles as the index, so it also sets the line's position. `parent` holds the id of the
// line this one belongs to, and 0 means none.
OrderItemOut item(qint64 id, const QString &name, double price, qint64 quantity, qint64 parent = 0)
{
    OrderItemOut l;
    l.id = id;
    l.index = id;
    l.itemParentId = parent;
    l.name = name;
    l.price = price;
    l.quantity = quantity;
    return l;
}

// The amounts agree with the header: 9 + 1.5 + 4 × 2.5 = 20.5, which is paid in full with 0 due.
// The mozzarella has parent 1, which makes it an extra of the Margherita. The header repeats the
// `g-c1` entry of the polling list, so a change to one belongs in the other.
OrderFull sampleOrder()
{
    OrderFull full;
    full.item = header(u"g-c1"_s, u"A-0041"_s, 2, 2, 20.5, 0);
    full.items = {item(1, u"Margherita"_s, 9, 1), item(2, u"Extra mozzarella"_s, 1.5, 1, 1),
        item(3, u"Sparkling water"_s, 2.5, 4)};
    PosClient client;
    client.id = u"c-1"_s;
    client.phone = u"+34600000001"_s;
    full.client = client;
    PosClientAddress address;
    address.address1 = u"Calle Mayor 5"_s;
    address.city = u"Bilbao"_s;
    address.zip = u"48001"_s;
    address.comment = u"Second floor, ring twice"_s;
    address.latitude = 43.263;
    address.longitude = -2.935;
    full.clientAddress = address;
    return full;
}

struct CourierWorld
{
    AppContext context;
    ProviderTree *tree;

    CourierWorld()
    {
        // Registered before a screen is made from this context.
        context.registerMapImages(std::make_unique<BlankMaps>());
        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Fills the polling lists directly, with the first one empty. The three orders differ in
        // kitchen status, and `g-c2` is the one with money still due.
        tree->sync().polling()->setListsForTest({},
            {header(u"g-c1"_s, u"A-0041"_s, 2, 2, 20.5, 0), header(u"g-c2"_s, u"A-0042"_s, 3, 1, 0, 14.9),
                header(u"g-c3"_s, u"A-0043"_s, 0, 2, 11, 0)});
    }
};

CourierWorld &world()
{
    return perSheet<CourierWorld>();
}

// Both variants show the same sample order; `history` changes only the arguments given to the
// screen.
QWidget *orderPage(bool history = false)
{
    return new OrderCourierScreen(world().context, *world().tree, {u"g-c1"_s, history}, sampleOrder());
}

} // namespace

QList<Sheet> courierSheets()
{
    return {
        {u"courier_orders"_s, [] { return new OrdersCourierScreen(*world().tree); }, {}},
        {u"courier_history"_s,
            [] {
                return new HistoryCourierScreen(*world().tree,
                    QList<OrderOut> {header(u"g-h1"_s, u"A-0031"_s, 4, 1, 18, 0),
                        header(u"g-h2"_s, u"A-0032"_s, 4, 2, 9.5, 0)});
            },
            {}},
        {u"courier_history_empty"_s,
            [] { return new HistoryCourierScreen(*world().tree, QList<OrderOut> {}); }, {}},
        {u"courier_order"_s, [] { return orderPage(); }, {}},
        {u"courier_order_history"_s, [] { return orderPage(true); }, {}},
        {u"courier_order_confirm"_s, [] { return orderPage(); },
            [](Navigator *navigator) {
                // The cast gives null when another kind of page is current, and then nothing is
                // confirmed.
                if (auto *screen = qobject_cast<OrderCourierScreen *>(navigator->currentPage()))
                    screen->confirm();
            }},
        {u"courier_finish"_s, [] { return new FinishCourierScreen; }, {}},
    };
}

} // namespace quelby::gallery
