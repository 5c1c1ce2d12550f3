/*
 * Builds the sheets for closing a cash shift or a user shift, adding a transaction and listing the
 * functions, as pages and as dialogs. A world writes the rows for two restaurants, then makes a
 * provider tree for each and loads it before a sheet uses it. Page sheets return a screen, with a
 * test for readiness where a form has to load; dialog sheets return a blank page and open their
 * content over it in a second step. A fixed clock ties the stored times to the time the providers
 * see.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/clock.h"
#include "models/pos_cash_shift.h"
#include "models/pos_finance_category.h"
#include "models/pos_order.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/printer_settings.h"
#include "network/server_url.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/cash_shift_close_form.h"
#include "screens/cash_shift/cash_shift_close_screen.h"
#include "screens/functions/functions_list.h"
#include "screens/functions/functions_screen.h"
#include "screens/transaction/transaction_form.h"
#include "screens/transaction/transaction_screen.h"
#include "screens/user_shift/user_shift_close_form.h"
#include "screens/user_shift/user_shift_close_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "stores/shift_store.h"
#include "sync/sync_provider.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Stops the time at 22:15:05 on 1 May 2024, so that durations worked out from the rows stay the
// same from run to run: the shift opened at 09:00:00 is 13 h 15 min 5 s old, the order from
// 21:50:00 is 25 min 5 s old.
class StillClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(22, 15, 5)); }
};

// A restaurant at the end of the day: an open cash shift, one order still
// open, finance categories of two levels and a receipt printer. A second
// restaurant has no open cash shift. The process-wide session is left as it
// is: the pages read the restaurant through their own providers.
struct DeskWorld
{
    // The context and both trees are handed this very object, so it must stay in place while they
    // use it. Declared before context, it is destroyed after it.
    StillClock clock;
    AppContext context;
    ProviderTree *tree = nullptr;
    ProviderTree *empty = nullptr;
    OrdersProvider *orders = nullptr;

    static PosSession session(const QString &restaurant)
    {
        PosSession s;
        s.id = u"u-desk"_s;
        s.roleId = Role::manager;
        s.token = u"gallery"_s;
        s.expires = 4'000'000'000;
        s.restaurantId = restaurant;
        s.deviceId = u"gallery-device"_s;
        return s;
    }

    // The session goes to the restaurant provider and to the orders provider separately. store may
    // be null, as for the empty restaurant, whose orders provider no sheet asks for.
    ProviderTree *treeFor(const QString &restaurant, OrdersProvider **store)
    {
        ProviderTree::Options options;
        options.clock = &clock;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        auto *made = new ProviderTree(options, sheetScope());
        OrdersProvider *added = &OrdersProvider::addTo(*made, clock);
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        made->restaurant().setSession(session(restaurant));
        made->restaurant().setLastSync(mark);
        added->setSession(session(restaurant));
        if (store)
            *store = added;
        return made;
    }

    DeskWorld()
    {
        // The online ordering switch asks the server: never past loopback.
        if (!qEnvironmentVariableIsSet("QUELBY_SERVER_URL")) {
            // Reached only if the first variable is unset; a value given from outside leaves both
            // untouched. The reset has to come after both writes.
            qputenv("QUELBY_SERVER_URL", "http://127.0.0.1:9");
            qputenv("QUELBY_DIRECT_SERVER_URL", "http://127.0.0.1:9");
            ServerUrl::reset();
        }
        context.setClock(clock);
        // Both restaurants get the same row but for the id. The config, shift, order and
        // categories below go to gallery-desk alone, which leaves the other without an open shift.
        for (const QString &id : {u"gallery-desk"_s, u"gallery-desk-empty"_s}) {
            PosRestaurant restaurant;
            restaurant.id = id;
            restaurant.name = u"Bodega"_s;
            restaurant.currency = u"EUR"_s;
            restaurant.accRestaurantCashId = 1;
            restaurant.accRestaurantSafeId = 2;
            runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        }
        runToEnd(DB::insertRows(u"pos_config"_s,
            {Row {{u"id"_s, u"desk-config"_s}, {u"restaurant_id"_s, u"gallery-desk"_s},
                {u"uses_cash_shifts_closing"_s, 0}}}));
        PosCashShift shift(u"gallery-desk-shift"_s);
        shift.restaurantId = u"gallery-desk"_s;
        shift.isOpen = true;
        shift.startDate = u"2024-05-01 09:00:00"_s;
        runToEnd(DB::insertRows(u"pos_cash_shift"_s, {shift.toJsonDB()}));
        PosOrder open(u"gallery-desk-order"_s);
        open.restaurantId = u"gallery-desk"_s;
        open.created = u"2024-05-01 21:50:00"_s;
        open.syncDate = 1;
        runToEnd(DB::insertRows(u"pos_order"_s, {open.toJsonDB()}));
        QList<Row> categories;
        // Parent 0 marks a top level category. In the calls below 2 hangs under 1, while 1 and 3
        // are roots; the rows gather in the list and go in with one insert.
        const auto category = [&categories](qint64 id, const QString &name, qint64 parent) {
            PosFinanceCategory c;
            c.id = id;
            c.restaurantId = u"gallery-desk"_s;
            c.name = name;
            c.parentId = parent;
            c.allowIncome = true;
            c.allowExpense = true;
            c.displayPos = true;
            c.uniqName = name;
            categories << c.toJsonDB();
        };
        category(1, u"Suppliers"_s, 0);
        category(2, u"Fresh produce and vegetables from the market"_s, 1);
        category(3, u"Staff"_s, 0);
        runToEnd(DB::insertRows(u"pos_finance_category"_s, categories));
        // The same receipt printer the settings pages show.
        PrinterSettings utility;
        utility.id = 3;
        utility.printer = true;
        utility.printerType = PrinterType::utility;
        utility.printerWifiPort = 31127;
        runToEnd(DB::insertRows(u"pos_printer_config"_s, {utility.toJsonDB()}));

        // The trees are made once the rows are in, so the loads that follow find them.
        tree = treeFor(u"gallery-desk"_s, &orders);
        empty = treeFor(u"gallery-desk-empty"_s, nullptr);
        settleDatabase();
        runToEnd(tree->restaurant().getRestaurant());
        runToEnd(empty->restaurant().getRestaurant());
        QCoro::waitFor(tree->restaurant().getPrinterConfig(true));
        // The last settings download failed: its tile says so in a narrow window.
        tree->sync().setStatusForTest(false, u"sync_failed"_s, QString());
        runToEnd(orders->getOrders());
        runToEnd(orders->getOrdersCounts());
        settleDatabase();
    }

    // The restaurant's rule on closing with open orders, for the next page.
    void setClosingRule(bool on)
    {
        // Changing the row is not enough: the provider has to read the config again, so that a
        // page built next sees the rule.
        runToEnd(DB::update(
            u"pos_config"_s, u"id"_s, u"desk-config"_s, Row {{u"uses_cash_shifts_closing"_s, on ? 1 : 0}}));
        runToEnd(tree->restaurant().getPosConfig());
        settleDatabase();
    }
};

DeskWorld &world()
{
    return perSheet<DeskWorld>();
}

QWidget *background()
{
    return new QWidget;
}

// The page is ready once its form has loaded.
template <class Screen> bool loaded(QWidget *page)
{
    // The cast is not checked at run time, so Screen must be the type the same sheet's builder
    // returns.
    auto *screen = static_cast<Screen *>(page);
    return !screen->form()->isBusy();
}

// Serves both cash close dialogs. It does not set the closing rule itself; the builder that
// returns the background has to do so first.
void closeDialog(Navigator *n)
{
    DeskWorld &w = world();
    // The title goes in twice: as a text for now and as a function that can work it out again. The
    // capture refers to the world itself, not to the local name, so it does not end with this
    // function.
    showFormDialog(n, CashShiftCloseForm::title(*w.tree), new CashShiftCloseForm(w.context, *w.tree, true),
        {.titleText = [&w] { return CashShiftCloseForm::title(*w.tree); },
            .width = CashShiftCloseForm::kDialogWidth});
}

} // namespace

QList<Sheet> cashDeskSheets()
{
    // A sheet lists its name, its builder, the step that opens a dialog and the test for being
    // ready; {} in third place stands for no dialog.
    return {
        Sheet {u"desk_cash_close_page"_s,
            [] {
                // Set before the screen is made, and by each cash close sheet for itself, so none
                // depends on the value another left.
                world().setClosingRule(false);
                return new CashShiftCloseScreen(world().context, *world().tree);
            },
            {}, loaded<CashShiftCloseScreen>},
        Sheet {u"desk_cash_close_dialog"_s,
            [] {
                world().setClosingRule(false);
                return background();
            },
            closeDialog},
        Sheet {u"desk_cash_close_refused_dialog"_s,
            [] {
                // With the rule on, the order still open in the world is what the refusal is
                // about.
                world().setClosingRule(true);
                return background();
            },
            closeDialog},
        Sheet {u"desk_user_close_page"_s,
            [] { return new UserShiftCloseScreen(world().context, *world().tree); }, {},
            loaded<UserShiftCloseScreen>},
        Sheet {u"desk_user_close_dialog"_s, background,
            [](Navigator *n) {
                showFormDialog(n, FunctionsList::tr("Finish shift"),
                    new UserShiftCloseForm(world().context, *world().tree, true),
                    {.titleText = [] { return FunctionsList::tr("Finish shift"); },
                        .height = 200,
                        .width = 650});
            }},
        Sheet {u"desk_transaction_page"_s, [] { return new TransactionScreen(*world().tree); }, {},
            [](QWidget *page) {
                auto *form = static_cast<TransactionScreen *>(page)->form();
                // This test also fills in the form. It answers false while the form loads, then
                // sets the expense type and category 2, the long name on the second level, and
                // only then answers true.
                if (form->isBusy())
                    return false;
                form->setShiftTrType(ShiftTransactionType::expense);
                form->setCategoryId(2);
                return true;
            }},
        Sheet {u"desk_transaction_dialog"_s, background,
            [](Navigator *n) {
                showFormDialog(n, FunctionsList::tr("Add transaction"),
                    new TransactionForm(*world().tree, true),
                    {.titleText = [] { return FunctionsList::tr("Add transaction"); }, .width = 650});
            }},
        Sheet {u"desk_transaction_no_shift"_s, [] { return new TransactionScreen(*world().empty); }, {},
            loaded<TransactionScreen>},
        Sheet {u"desk_functions_page"_s,
            [] { return new FunctionsScreen(world().context, *world().tree, FunctionsScreenArg {}); }, {}},
        alsoSmall(Sheet {u"desk_functions_dialog"_s, background,
            [](Navigator *n) {
                // Made before the call, as the same list is both the dialog's content and the
                // measure of its height.
                auto *list = new FunctionsList(world().context, *world().tree, false);
                showFormDialog(n, FunctionsScreen::tr("Functions"), list,
                    {.titleText = [] { return FunctionsScreen::tr("Functions"); },
                        .width = 650,
                        .contentHeight = heightForWidthOf(list)});
            }}),
    };
}

} // namespace quelby::gallery
