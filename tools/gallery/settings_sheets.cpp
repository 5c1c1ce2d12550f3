/*
 * Supplies three settings pictures: a frame of bar, rows and blocks built by hand, and two real
 * screens filled from database rows. SettingsWorld writes the rows first, then creates the
 * provider tree, then signs the owner in and asks for stations and printers. The page callbacks
 * reach that data through world(), so it has to be complete when the world's constructor returns.
 * Because the screens load asynchronously, each comes with a ready callback that present() polls
 * before the picture is taken.
 */
#include "db/db.h"
#include "gallery.h"
#include "models/pos_params.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_station.h"
#include "models/printer_settings.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/settings/settings_bar.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_dojo.h"
#include "screens/settings/settings_printer.h"
#include "screens/settings/settings_printer_screen.h"
#include "screens/settings/settings_printers.h"
#include "screens/settings/settings_row.h"
#include "screens/settings/settings_scanner.h"
#include "screens/settings/settings_screen.h"
#include "services/app_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// The minimum height keeps a block visibly tall even when its text fills a single line; word wrap
// lets longer text follow the width of the block.
QWidget *body(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setContentsMargins(12, 12, 12, 12);
    label->setMinimumHeight(120);
    return label;
}

// The bar, a row with an active and an inactive block (one with a footer),
// and a row with a single block.
QWidget *framePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new SettingsBar({}, [] {});
    // The title is translated inside the callback, so every run of it looks the text up in the
    // language installed at that moment.
    followLanguage(
        bar, [bar] { bar->setTitle(QCoreApplication::translate("quelby::SettingsPrinters", "Printer/s")); });
    layout->addWidget(bar);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(16);
    auto *footer = new QPushButton(u"Test print"_s);
    footer->setMinimumHeight(48);
    // The third argument makes a block inactive: false for the kitchen printer, which also carries
    // the footer button, and true for the scanner.
    content->addWidget(new SettingsRow({new SettingsBlock(appText(new QLabel, "quelby::SettingsPrinters",
                                                              "Kitchen printer"),
                                            body(u"192.168.1.50 : 9100, 80 mm"_s), false, footer),
        new SettingsBlock(new QCheckBox(u"Scanner"_s), body(u"Switched off: the block is grey."_s), true)}));
    content->addWidget(new SettingsRow({new SettingsBlock(
        new QLabel(u"Card terminal"_s), body(u"One block: half the width when wide."_s))}));
    // Takes up the spare height, so the rows stay at the top instead of being stretched apart.
    content->addStretch();
    layout->addLayout(content);
    return page;
}

// A restaurant with the card terminal, its owner signed in, two stations,
// three printers (a connected kitchen printer, a switched-off one, the
// printer utility) and the scanner on, in a private database. Nothing
// leaves the machine: the terminal list is given, and no search runs.
struct SettingsWorld
{
    AppContext context;
    // Stays null until the constructor has written all rows, so no provider can read a half-filled
    // database.
    ProviderTree *tree = nullptr;

    SettingsWorld()
    {
        PosRestaurant restaurant;
        restaurant.id = u"gallery-settings"_s;
        restaurant.name = u"Trattoria"_s;
        restaurant.dojoEnabled = true;
        wait(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        PosStation grill;
        grill.id = 1;
        grill.restaurantId = restaurant.id;
        grill.name = u"Grill"_s;
        PosStation bar;
        bar.id = 2;
        bar.restaurantId = restaurant.id;
        bar.name = u"Bar"_s;
        wait(DB::insertRows(u"pos_station"_s, {grill.toJsonDB(), bar.toJsonDB()}));

        PrinterSettings kitchen;
        kitchen.id = 1;
        kitchen.printer = true;
        kitchen.printerWifi = u"192.168.1.50"_s;
        kitchen.isKitchen = true;
        // Refers to the grill station inserted above with id 1; the two have to be changed
        // together.
        kitchen.stations = {1};
        kitchen.openCashBox = true;
        // Only the id is set here; every other field keeps its default, and that is what makes
        // this the switched-off printer.
        PrinterSettings off;
        off.id = 2;
        PrinterSettings utility;
        utility.id = 3;
        utility.printer = true;
        utility.printerType = PrinterType::utility;
        utility.printerWifiPort = 31127;
        wait(DB::insertRows(
            u"pos_printer_config"_s, {kitchen.toJsonDB(), off.toJsonDB(), utility.toJsonDB()}));
        // The scanner takes two rows: one holds its structured details, the other the plain text
        // value "true" that switches it on.
        PosParams scanner;
        scanner.name = u"scanner"_s;
        scanner.type = PosParams::kStructured;
        scanner.details = PosParams::scannerDefaultDetails();
        PosParams enabled;
        enabled.name = u"scanner_enabled"_s;
        enabled.value = u"true"_s;
        wait(DB::insertRows(u"pos_params"_s, {scanner.toJsonDB(), enabled.toJsonDB()}));

        PosSession session;
        session.id = u"u-owner"_s;
        session.roleId = Role::owner;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = restaurant.id;
        session.deviceId = u"gallery-device"_s;
        // No stored session is loaded, because one is handed over by hand below. The interval of
        // 3,600,000 ms is one hour, far longer than a picture takes.
        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // The pictures never synchronise.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        // Comes after the disconnect, so a changed signal raised by the save cannot reach
        // updateSync(). The restaurant provider is given the same session separately.
        wait(tree->session().saveSession(session));
        tree->restaurant().setSession(session);
        drain();
        // The results are dropped: the calls are made for the loads they set off, and the drain()
        // after them gives the rows time to arrive.
        tree->restaurant().stations();
        tree->restaurant().printers();
        drain();
    }

    // Blocks the caller in a nested event loop until the task ends, which lets a plain constructor
    // run coroutines in a fixed order.
    static void wait(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }
    // Each round waits for a trivial query, then delivers the posted events. Several rounds are
    // needed because a delivered result may itself issue another query.
    static void drain()
    {
        for (int i = 0; i < 4; ++i) {
            QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
            QCoreApplication::sendPostedEvents();
        }
    }
};

// Called from the page callbacks only, so listing the sheets does not touch the database.
SettingsWorld &world()
{
    return perSheet<SettingsWorld>();
}

// Stands in for the terminal search: whatever the argument, it returns the same two entries
// without awaiting anything. The list must not be empty, since settingsLoaded() waits for at least
// one terminal.
QCoro::Task<QList<DojoTerminal>> galleryTerminals(QString)
{
    DojoTerminal front;
    front.tid = u"tid-front-desk"_s;
    DojoTerminal terrace;
    terrace.tid = u"tid-terrace"_s;
    co_return QList<DojoTerminal> {front, terrace};
}

// A page of another type counts as not loaded. dojo() is tested for null before it is used, so a
// screen without its terminal block keeps present() waiting.
bool settingsLoaded(QWidget *page)
{
    auto *screen = qobject_cast<SettingsScreen *>(page);
    return screen && !screen->printers()->isLoading() && !screen->scanner()->isBusy() && screen->dojo()
        && !screen->dojo()->isBusy() && !screen->dojo()->terminals().isEmpty();
}

// Three forms match the three printer rows in SettingsWorld, so adding a row there means changing
// the number here. The count is checked first because all_of() is true for an empty list, which
// would pass a screen that has no forms yet.
bool formsLoaded(QWidget *page)
{
    auto *screen = qobject_cast<SettingsPrinterScreen *>(page);
    if (!screen || screen->forms().size() != 3)
        return false;
    const QList<SettingsPrinter *> forms = screen->forms();
    return std::all_of(forms.cbegin(), forms.cend(), [](SettingsPrinter *form) { return form->isLoaded(); });
}

} // namespace

QList<Sheet> settingsSheets()
{
    // The frame is complete as soon as it is built and needs no ready callback, unlike the two
    // screens that load their rows.
    return {
        {u"settings_frame"_s, &framePage, {}},
        alsoSmall({u"settings_screen"_s,
            [] { return new SettingsScreen(world().context, *world().tree, &galleryTerminals); }, {},
            &settingsLoaded}),
        alsoSmall({u"settings_printer_page"_s,
            [] {
                return new SettingsPrinterScreen(world().context, *world().tree, {2, true});
            },
            {}, &formsLoaded}),
    };
}

} // namespace quelby::gallery
