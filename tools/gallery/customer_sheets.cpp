/*
 * Builds the gallery pages for customers: the search list, the customer card and the new and edit
 * forms. The constructor of `CustomerWorld` writes a restaurant with its groups, delivery areas
 * and customers to the database, signs in, and opens one order bound to the customer Ana. The
 * `list` and `card` helpers then make controls on that world's tree and engine, and `panel` lays
 * them side by side. List and card load after they are made, so their sheets come with ready
 * checks.
 */
#include "db/db.h"
#include "gallery.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_client.h"
#include "models/pos_client_group.h"
#include "models/pos_delivery_config.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "network/server_url.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/customers/customer_form.h"
#include "screens/customers/customer_info.h"
#include "screens/customers/customer_list.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/theme.h"

#include <QApplication>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Differs from the restaurant ids of the other sheets, so a search by restaurant does not mix
// their customers with these.
const QString kRestaurant = u"gallery-customers"_s;

// Alternates a wait for a trivial query with the delivery of posted events, so that work started
// by a handler gets time in the next round. Four rounds are a fixed allowance, not a test that
// everything is done.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// `group` is the id of a client group row; 0 matches none of the groups inserted below and leaves
// the customer without one.
PosClient sampleClient(const QString &id, const QString &first, const QString &last, qint64 group)
{
    PosClient c;
    c.id = id;
    c.restaurantId = kRestaurant;
    c.firstName = first;
    c.lastName = last;
    c.restaurantClientGroupId = group;
    return c;
}

// The sync id follows from the id, so 901 becomes `ga-s901`. `area` has to repeat the name of a
// rate in the delivery config.
PosClientAddress sampleAddress(qint64 id, const QString &clientId, const QString &line1, const QString &area)
{
    PosClientAddress a;
    a.id = id;
    a.syncId = u"ga-s"_s + QString::number(id);
    a.restaurantId = kRestaurant;
    a.clientId = clientId;
    a.address1 = line1;
    a.city = u"Bilbao"_s;
    a.zip = u"48001"_s;
    a.deliveryRate = area;
    return a;
}

// A restaurant with two customer groups, delivery areas, a handful of
// customers and one delivery order bound to the first of them.
struct CustomerWorld
{
    AppContext context;
    ProviderTree *tree = nullptr;
    OrderProvider *engine = nullptr;
    // Kept whole, addresses included, because the edit form is filled from this object and not
    // from the database.
    PosClient ana;
    // Kept so that `signIn` can save it again after another world has signed in its own
    // restaurant.
    PosSession session;

    // The list searches the customers of the process's signed-in
    // restaurant, which the other sheets' worlds change too.
    void signIn()
    {
        runToEnd(tree->session().saveSession(session));
        drain();
    }

    // Writes the rows first and then makes the providers that read them. The session is saved and
    // handed out before the lists are loaded, and the order is opened last, when its customer,
    // address and invoice are in place.
    CustomerWorld()
    {
        // The address search would ask the server: never past loopback.
        if (!qEnvironmentVariableIsSet("QUELBY_SERVER_URL")) {
            // An address that is already set is left alone; both variables are written together,
            // and the reset follows so that the new values are the ones used.
            qputenv("QUELBY_SERVER_URL", "http://127.0.0.1:9");
            qputenv("QUELBY_DIRECT_SERVER_URL", "http://127.0.0.1:9");
            ServerUrl::reset();
        }
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Txoko"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.country = u"ES"_s;
        restaurant.enableTbai = true;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        QList<Row> groups;
        // The tuples in the braces must have one common type, hence the explicit `qint64`. The ids
        // 71 and 72 are the ones the customers below refer to.
        for (const auto &[id, name, type, discount] :
            {std::tuple {qint64(71), u"VIP"_s, DiscountType::cashback, 5.0},
                std::tuple {qint64(72), u"Staff"_s, DiscountType::bonus, 12.5}}) {
            PosClientGroup g;
            g.id = id;
            g.restaurantId = kRestaurant;
            g.name = name;
            g.discountType = type;
            g.discount = discount;
            groups.append(g.toJsonDB());
        }
        runToEnd(DB::insertRows(u"pos_client_group"_s, groups));
        PosDeliveryConfig config;
        config.id = u"ga-dc"_s;
        config.restaurantId = kRestaurant;
        config.city = u"Bilbao"_s;
        PosDeliveryRate centro;
        centro.name = u"Centro"_s;
        PosDeliveryRate deusto;
        deusto.name = u"Deusto"_s;
        // The rates carry only a name, which is what the addresses refer to.
        config.rates = QList<PosDeliveryRate> {centro, deusto};
        runToEnd(DB::insertRows(u"pos_delivery_config"_s, {config.toJsonDB()}));

        ana = sampleClient(u"ga-c1"_s, u"Ana"_s, u"García Etxeberria"_s, 71);
        ana.phone = u"600 111 222"_s;
        ana.email = u"ana@example.com"_s;
        ana.dob = u"1988-04-12"_s;
        ana.gender = 2;
        ana.comment = u"Prefers the terrace"_s;
        ana.number = u"1234-5678"_s;
        ana.bonusAccount = 18.4;
        ana.bonus = 7.5;
        ana.fiscalName = u"Txoko Garcia SL"_s;
        ana.taxId = u"B95123456"_s;
        ana.fiscalDocType = u"02"_s;
        ana.fiscalDocNumber = u"B95123456"_s;
        ana.fiscalAddress = u"Gran Vía 1"_s;
        ana.fiscalZip = u"48001"_s;
        // These addresses stay with the object for the edit form; the loop further down also
        // writes them to their own table.
        ana.addresses = {sampleAddress(901, ana.id, u"Gran Vía 12, 3º izda"_s, u"Centro"_s),
            sampleAddress(902, ana.id, u"Calle Lehendakari Aguirre 5"_s, u"Deusto"_s)};
        QList<Row> clients {ana.toJsonDB()};
        // Counts from 2 because Ana is `ga-c1`; the four customers that follow become `ga-c2` to
        // `ga-c5`. The ids depend on this order: Luis is `ga-c2`, the one selected on the sheet
        // with list and card.
        int n = 2;
        for (const auto &[first, last, group] : {std::tuple {u"Luis"_s, u"Ramos"_s, qint64(72)},
                 std::tuple {u"Maite"_s, u"Zubizarreta Olabarrieta"_s, qint64(0)},
                 std::tuple {u"Jon"_s, u"Arrieta"_s, qint64(71)},
                 std::tuple {u"Carmen"_s, u"López"_s, qint64(72)}})
            clients.append(sampleClient(u"ga-c%1"_s.arg(n++), first, last, group).toJsonDB());
        runToEnd(DB::insertRows(u"pos_client"_s, clients));
        QList<Row> addresses;
        // `std::as_const` keeps the loop from detaching the shared list, which a range loop over a
        // non-const Qt container may do.
        for (const PosClientAddress &a : std::as_const(ana.addresses))
            addresses.append(a.toJsonDB());
        runToEnd(DB::insertRows(u"pos_client_address"_s, addresses));

        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        order.orderType = 2;
        order.code = u"D-4"_s;
        // Binds the order to Ana and, on the next line, to her first address, 901. The sheet of
        // the bound card relies on this.
        order.clientId = ana.id;
        order.clientAddressId = 901;
        order.created = u"2024-05-01 13:00:00"_s;
        runToEnd(DB::insertRows(u"pos_order"_s, {order.toJsonDB()}));
        PosInvoice invoice;
        invoice.id = u"ga-i1"_s;
        // Reaches Ana through the order: the invoice names the order, and the order names her.
        invoice.orderId = order.id;
        invoice.amount = 125.5;
        invoice.status = InvoiceStatus::paid;
        runToEnd(DB::insertRows(u"pos_invoice"_s, {invoice.toJsonDB()}));

        session.id = u"u-customers"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Has to come before the session is saved below, as that change would otherwise run the
        // tree's `updateSync`.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        engine = &OrderProvider::addTo(*tree, context.clock());
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        // The list searches the customers of the signed-in restaurant.
        runToEnd(tree->session().saveSession(session));
        // Saving the session does not replace these calls: the provider and the engine are given
        // it directly.
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        engine->setSession(session);
        drain();
        RestaurantProvider &r = tree->restaurant();
        // Called for the loading they start, with the results dropped; the `drain` after them
        // gives it time.
        r.clientGroups();
        r.deliveryConfig();
        drain();
        runToEnd(r.getRestaurant());
        // Opened once for the whole world. The pages below do not open another order, so the
        // engine still holds Ana's when they are made.
        runToEnd(engine->getOrder(order.id, RestaurantIntegration::menuOrder, true));
        drain();
    }
};

CustomerWorld &world()
{
    return perSheet<CustomerWorld>();
}

// The controls on the order screen's white panels, as the customer tab
// places them.
QWidget *panel(const QList<std::pair<QWidget *, int>> &parts)
{
    // Lays the parts out in a row. The number beside a part is its stretch factor: 1 and 3 share
    // the spare width as a quarter and three quarters, while a part with 0 next to a stretched one
    // stays at the width it asks for.
    auto *page = new QWidget;
    page->setObjectName(u"customerPage"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(u"#customerPage { background: %1; }"_s.arg(Theme::background.name()));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    for (const auto &[part, share] : parts) {
        // A part that already has an object name keeps it. The white rule below selects
        // `customerPanel`, so such a part is not coloured by it.
        part->setObjectName(part->objectName().isEmpty() ? u"customerPanel"_s : part->objectName());
        part->setAttribute(Qt::WA_StyledBackground);
        // Appended to the part's own style sheet, so the rules it came with stay in force.
        part->setStyleSheet(part->styleSheet() + u" #customerPanel { background: white; }"_s);
        row->addWidget(part, share);
    }
    return page;
}

// Signs in before the list is made, so that its search runs against this world's restaurant. An
// empty `selected` leaves no customer chosen.
CustomerList *list(const QString &selected = {})
{
    CustomerWorld &w = world();
    w.signIn();
    return new CustomerList(*w.tree, *w.engine, {.selectedClientId = selected});
}

// The customer is named by id, independent of the list's selection; a page that shows both has to
// pass the same id to each.
CustomerInfo *card(const QString &id)
{
    CustomerWorld &w = world();
    return new CustomerInfo(*w.tree, *w.engine, {.clientId = id});
}

// A page without a list counts as ready.
bool listReady(QWidget *page)
{
    const auto *l = page->findChild<CustomerList *>();
    return !l || !l->isLoading();
}

// Covers pages with a card, a list or both, and waits for whichever of them is present.
bool cardReady(QWidget *page)
{
    const auto *c = page->findChild<CustomerInfo *>();
    return (!c || !c->loading()) && listReady(page);
}

} // namespace

QList<Sheet> customerSheets()
{
    return {
        {u"customers_list"_s,
            [] {
                // The empty widget holds the place of the card, so the list gets the same share of
                // the width as on the sheet with both.
                return panel({{list(), 1}, {new QWidget, 3}});
            },
            {}, listReady},
        {u"customers_list_and_card"_s,
            [] {
                return panel({{list(u"ga-c2"_s), 1}, {card(u"ga-c2"_s), 3}});
            },
            {}, cardReady},
        {u"customers_card_bound"_s,
            [] {
                // Collapsed and given share 0, so the list keeps its narrow width and the card
                // takes the rest.
                auto *folded = list(u"ga-c1"_s);
                folded->setCollapsed(true);
                return panel({{folded, 0}, {card(u"ga-c1"_s), 3}});
            },
            {}, cardReady},
        {u"customers_card_fiscal"_s,
            [] {
                CustomerInfo *c = card(u"ga-c1"_s);
                QWidget *page = panel({{c, 1}});
                // The tab strip may not exist yet, as the card is still loading; the ready check
                // below then makes the choice.
                if (c->tabs())
                    c->tabs()->setCurrent(CustomerTab::fiscal);
                return page;
            },
            {},
            [](QWidget *page) {
                auto *c = page->findChild<CustomerInfo *>();
                // Unlike `cardReady`, a page without a card is not ready here, since there would
                // be no tab to choose.
                if (!c || c->loading())
                    return false;
                // The tab strip is made once the customer is loaded, and may
                // already show the tab chosen when the page was made while
                // its pages do not: the choice is made again, as a tap would.
                if (c->tabs()) {
                    // Runs whenever the check finds the card loaded; choosing the same tab again
                    // leaves the page as it is.
                    c->tabs()->setCurrent(CustomerTab::fiscal);
                    emit c->tabs()->currentChanged(CustomerTab::fiscal);
                }
                return true;
            }},
        {u"customers_form_new"_s,
            [] {
                CustomerWorld &w = world();
                // Starts from a search text that mixes a name and digits, with no customer given.
                return panel({{new CustomerForm(*w.tree, *w.engine, {.search = u"Zoe 600 12 34"_s}), 1}});
            },
            {}},
        {u"customers_form_edit"_s,
            [] {
                CustomerWorld &w = world();
                // Given the world's own Ana, so the form has her addresses and fiscal data without
                // a read from the database.
                return panel({{new CustomerForm(*w.tree, *w.engine, {.client = w.ana}), 1}});
            },
            {}},
    };
}

} // namespace quelby::gallery
