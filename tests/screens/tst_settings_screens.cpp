// The device settings: the printer form with its network sweep (pointed at
// loopback only), the printers list with its test print, the scanner and
// card-terminal blocks, and the two settings pages.
#include "fake_clock.h"
#include "fake_platform.h"
#include "helpers/exceptions.h"
#include "l10n/app_localizations.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "print_outcome.h"
#include "printer/network_printer.h"
#include "printer/print_receipt_helper.h"
#include "printer/report_layout.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/app_routes.h"
#include "screens/settings/settings_bar.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_dojo.h"
#include "screens/settings/settings_printer.h"
#include "screens/settings/settings_printer_screen.h"
#include "screens/settings/settings_printer_test.h"
#include "screens/settings/settings_printers.h"
#include "screens/settings/settings_row.h"
#include "screens/settings/settings_scanner.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_switch.h"
#include "standin_hosts.h"
#include "standin_printer.h"
#include "store_fixture.h"
#include "test_db_env.h"
#include "unanswering_printer.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/navigator.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The restaurant signInAs() uses unless told otherwise. The card-terminal tests set it against
// "r-other" to see whose terminals are asked for and whose choice is stored.
const QString kSettingsScreenRestaurant = u"r-demo"_s;

// Builds a record in memory only; store() puts it in the database. An empty address makes a
// printer without a connection, which the form treats differently: its changes wait until a
// printer is chosen.
PrinterSettings networkPrinterAt(qint64 id, const QString &address, qint64 port, bool on = true)
{
    PrinterSettings printer;
    printer.id = id;
    printer.printer = on;
    printer.printerType = PrinterType::wifi;
    printer.printerWifi = address;
    printer.printerWifiPort = port;
    return printer;
}

// Puts the row straight into the table, past the provider and the forms, so a test can set its
// starting point before the widget under test loads.
void store(const PrinterSettings &printer)
{
    insertRows(u"pos_printer_config"_s, {printer.toJsonDB()});
}

// No snack bar gives an empty string, so comparing the result with QString() checks that no
// message is shown.
QString shownSnackText(const QWidget *widget)
{
    const SnackBar *bar = SnackBar::current(widget);
    return bar ? bar->text() : QString();
}

// As the user picks the entry holding `value`.
void pick(FormDropdown *dropdown, const QVariant &value)
{
    DropdownBox *box = dropdown->box();
    const int index = box->findData(value);
    // A failed check here leaves only this helper. The calling test is marked as failed but goes
    // on with its next line.
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // Setting the index in code does not count as a user's choice in a combo box, so the signal
    // for a choice is sent by hand.
    emit box->activated(index);
}

// Selects the old text first, so that the first accepted key replaces it. The keys arrive one at a
// time, so the field passes through every prefix: "40123" is 4, 40, 401 and 4012 on the way. If
// the field refuses every key, the old text stays.
void typeInto(FormInput *input, const QString &text)
{
    QLineEdit *edit = input->findChild<QLineEdit *>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Two stand-in printers on one port, at 127.77.0.7 and 127.77.0.42.
bool startPrinterPair(standin::StandinPrinter &first, standin::StandinPrinter &second)
{
    // The first printer takes whatever port is free, and the second needs that same number on its
    // own address, where it may be taken. Each new attempt starts over with a fresh port, five
    // times at most.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!first.start(0, u"127.77.0.7"_s))
            return false;
        if (second.start(first.port(), u"127.77.0.42"_s))
            return true;
        // The first printer has to let go of its port before the next attempt starts it again.
        first.stop();
    }
    return false;
}

} // namespace

// Test data columns travel in QVariant, so addColumn() and QFETCH need these enum types known to
// the meta-type system.
Q_DECLARE_METATYPE(quelby::Role)
Q_DECLARE_METATYPE(quelby::PrinterType)

class TestSettingsScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDbEnv> _env;
    // The platform context and the provider tree both point to this clock. cleanup() leaves it
    // alone, and the next init() replaces it once both of them are gone.
    std::unique_ptr<FakeClock> _clock;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<StandinHosts> _hosts;
    // The forms, blocks and pages get a reference to this tree, so it must outlive the window that
    // holds them.
    std::unique_ptr<ProviderTree> _tree;
    std::unique_ptr<NavigatorFixture> _window;

    RestaurantProvider &restaurant() { return _tree->restaurant(); }

    // Runs the provider's read to its end and returns the rows, so a check compares what is stored
    // and not what a form shows.
    QList<PrinterSettings> storedPrinters() { return runTask(restaurant().getPrinterConfig(true)); }
    // An id without a row gives a default record instead of a failure. Where a deleted printer
    // must be told from one that is switched off, the tests look at storedPrinters() itself.
    PrinterSettings storedPrinter(qint64 id)
    {
        const QList<PrinterSettings> printers = storedPrinters();
        for (const PrinterSettings &printer : printers) {
            if (printer.id == id)
                return printer;
        }
        return {};
    }
    // Keyed by parameter name. Looking up a missing name gives a default PosParams, so an empty
    // value in a check covers both a cleared parameter and one that has no row.
    QMap<QString, PosParams> storedParams() { return runTask(restaurant().getParams(true)); }

    // The widget on its own navigator page, so that dialogs and snack bars
    // have a window.
    template <class W> W *onPage(W *widget)
    {
        // The layout makes the widget a child of the page, and the page goes to the navigator, so
        // the returned pointer stays good only while that page exists.
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(widget);
        // The stretch takes the spare height, so the widget stays at the top in its natural size.
        layout->addStretch();
        _window->navigator->pushPage(page);
        return widget;
    }

    // Opens the form for one stored printer and waits until its record is in. Without turnOn the
    // form shows the stored switch position; with true it opens switched on while the stored
    // printer stays off.
    SettingsPrinter *printerForm(qint64 id, std::optional<bool> turnOn = {})
    {
        auto *form = onPage(new SettingsPrinter(_platform->context, *_tree, id, turnOn));
        // QTRY_VERIFY returns without a value when it fails, which does not compile in a function
        // that returns a pointer. The lambda takes that return, so after a time-out the form is
        // still handed back.
        [&] { QTRY_VERIFY(form->isLoaded()); }();
        return form;
    }

    // Signs a user in from nothing: restaurant row, session, then the restaurant provider, in that
    // order, so that the row exists when the provider loads it. Calling it again with another id
    // moves the providers to that restaurant and leaves the open pages open, which the
    // card-terminal tests rely on.
    void signInAs(
        Role role = Role::admin, bool dojo = false, const QString &restaurantId = kSettingsScreenRestaurant)
    {
        PosRestaurant shop;
        shop.id = restaurantId;
        shop.name = u"Trattoria"_s;
        shop.dojoEnabled = dojo;
        insertRows(u"pos_restaurant"_s, {shop.toJsonDB()});
        PosSession session = sessionFor(restaurantId);
        session.roleId = role;
        runTask(_tree->session().saveSession(session));
        // Saving the session does not count as moving the restaurant provider.
        // aTerminalPickedAcrossASignInIsRefused() leaves this step out to get a session of one
        // restaurant with the record of another.
        restaurant().setSession(SessionProvider::session());
        // Loads started by the new session end here, so the test begins with the restaurant's
        // record in place.
        drainLoads();
    }

private slots:
    // Builds the surroundings from the bottom up for every data row: the database and its folders,
    // the clock, the platform that uses both, the provider tree, and last the window whose pages
    // use the tree.
    void init()
    {
        _env = std::make_unique<TestDbEnv>();
        _clock = std::make_unique<FakeClock>();
        _platform = std::make_unique<FakePlatform>(_env->documentsPath(), _env->supportPath());
        // The sweep takes its network from this address: loopback only, and a
        // block of it no other test listens on, so that a stand-in of a test
        // running beside this one is never found.
        _platform->network->address = u"127.77.0.1"_s;
        // Must come before any form is built, since the forms get this context and with it the
        // fake clock.
        _platform->context.setClock(*_clock);
        _hosts = std::make_unique<StandinHosts>();
        // The synchronisation's internet check never leaves the machine.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        // A synchronisation interval of 3,600,000 ms is one hour, so no periodic run falls into a
        // test. The session is not loaded on start either; signInAs() decides who is signed in.
        _tree = std::make_unique<ProviderTree>(
            ProviderTree::Options {.clock = _clock.get(), .syncIntervalMs = 3'600'000, .loadSession = false});
        _window = std::make_unique<NavigatorFixture>();
    }

    // Takes things down in the reverse order of their use. The widgets go first because they refer
    // to the tree and the platform context, and the database goes last because the providers work
    // on it.
    void cleanup()
    {
        _window.reset();
        // Whatever the closed pages left queued runs now, while the providers it may refer to
        // still exist.
        settle();
        _tree.reset();
        _hosts.reset();
        // The resolver is static and would otherwise stay in force after this test.
        Network::setHostResolver({});
        _platform.reset();
        _env.reset();
        // The language is process-wide as well; settingsTextsFollowTheLanguage() leaves it at
        // Spanish or Italian.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
    }

    // --- the printer form and its sweep -----------------------------------

    void sweepFindsLoopbackPrintersAndChoosingOneStoresIt()
    {
        signInAs();
        standin::StandinPrinter first;
        standin::StandinPrinter second;
        QVERIFY(startPrinterPair(first, second));
        // Stored as switched off with port 9100. The form is then opened switched on and given
        // another port, so later checks can tell the form's state from the stored one.
        store(networkPrinterAt(1, QString(), 9100, false));
        SettingsPrinter *form = printerForm(1, true);
        QVERIFY(form->isOn());
        QVERIFY(form->search()->isVisible());
        QCOMPARE(form->searchStatus()->text(), u"Search network"_s);
        // The sweep tries the port shown in the field, not the stored 9100, so the port both
        // printers listen on has to be typed in first.
        typeInto(form->portInput(), QString::number(first.port()));

        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
        QVERIFY(form->isSearching());
        // A sweep over the address block can outlast the five seconds that QTRY_VERIFY allows by
        // default.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSearching(), 20000);
        QCOMPARE(form->found(), (QStringList {u"127.77.0.7"_s, u"127.77.0.42"_s}));
        QCOMPARE(form->localAddress(), u"127.77.0.1"_s);
        QCOMPARE(form->countLabel()->text(), u"Found: 2 device(s)"_s);
        QCOMPARE(form->foundList()->count(), 2);
        // Nothing is stored by a search.
        QVERIFY(!storedPrinter(1).printer);

        emit form->foundList()->itemClicked(form->foundList()->item(1));
        QTRY_VERIFY(!form->isBusy());
        const PrinterSettings stored = storedPrinter(1);
        QVERIFY(stored.printer);
        QCOMPARE(stored.printerType, PrinterType::wifi);
        QCOMPARE(stored.printerWifi, u"127.77.0.42"_s);
        // The port stored with the address is the one typed for the search, in place of the 9100
        // the record had before.
        QCOMPARE(stored.printerWifiPort, qint64(first.port()));
        // A count of -1 means that no search result is on show. Zero is different: a search was
        // made and found nothing.
        QCOMPARE(form->foundCount(), -1);
        QVERIFY(!form->foundList()->isVisible());
        QCOMPARE(form->searchStatus()->text(), u"Connected: 127.77.0.42"_s);
    }

    // Choosing the first find while the sweep still runs stops it there.
    void choosingWhileSweepingStopsTheSweep()
    {
        signInAs();
        standin::StandinPrinter first;
        standin::StandinPrinter second;
        QVERIFY(startPrinterPair(first, second));
        store(networkPrinterAt(1, QString(), first.port(), true));
        SettingsPrinter *form = printerForm(1);
        int listed = 0;
        // The click comes from inside the row insertion, at the moment the first find is listed,
        // which is certain to be during the sweep. Waiting for the list from the test instead
        // could let the sweep finish first.
        connect(form->foundList()->model(), &QAbstractItemModel::rowsInserted, form, [&] {
            ++listed;
            emit form->foundList()->itemClicked(form->foundList()->item(0));
        });
        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
        // The macro evaluates the expression again on every try, so the database is read afresh
        // until the chosen address is there.
        QTRY_COMPARE(storedPrinter(1).printerWifi, u"127.77.0.7"_s);
        QVERIFY(!form->isSearching());
        QCOMPARE(form->foundCount(), -1);
        // A second full sweep ends meanwhile; the stopped one lists nothing more.
        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
        // The hook has to go before the new sweep lists its first find, or it would choose that
        // one and stop this sweep as well. No events are processed between the click and this
        // line, so it comes in time.
        disconnect(form->foundList()->model(), nullptr, form, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSearching(), 20000);
        // The first sweep listed one row before it was stopped. The second sweep's rows are not
        // counted, as the hook was gone by then.
        QCOMPARE(listed, 1);
        QCOMPARE(form->found(), (QStringList {u"127.77.0.7"_s, u"127.77.0.42"_s}));
    }

    void searchWithoutWifiOrWithBadPort_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("portAfter");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        // Without a local address there is no network to sweep: the count stays at -1 and no
        // message appears.
        QTest::newRow("no Wi-Fi") << QString() << u"9100"_s << u"9100"_s << -1 << QString();
        // The field takes no letters, so "abc" leaves the 9100 already there. The sweep then runs
        // on that port and ends with a count of 0.
        QTest::newRow("not a number") << u"127.77.0.1"_s << u"abc"_s << u"9100"_s << 0 << QString();
        // Digits are accepted even when the number is too large, so 70000 stays in the field. The
        // search answers with the message and a count of 0, not the -1 of the row without Wi-Fi.
        QTest::newRow("above 65535") << u"127.77.0.1"_s << u"70000"_s << u"70000"_s << 0
                                     << u"Incorrect port"_s;
        QTest::newRow("zero") << u"127.77.0.1"_s << u"0"_s << u"0"_s << 0 << u"Incorrect port"_s;
    }
    void searchWithoutWifiOrWithBadPort()
    {
        signInAs();
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, portAfter);
        QFETCH(int, count);
        QFETCH(QString, message);
        // Set before the form is built and before the click, so this row's address is in place
        // whenever the form reads it.
        _platform->network->address = address;
        // A port nothing listens on: a sweep that runs finds nothing.
        store(networkPrinterAt(1, QString(), 9100, false));
        SettingsPrinter *form = printerForm(1, true);
        typeInto(form->portInput(), port);
        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
        // Holds at once in the rows where no sweep starts, and waits for the end of it in the
        // others.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSearching(), 20000);
        QCOMPARE(form->portInput()->text(), portAfter);
        QCOMPARE(form->foundCount(), count);
        // The label shows for 0 finds as well and is hidden only for -1.
        QCOMPARE(form->countLabel()->isVisible(), count >= 0);
        QCOMPARE(shownSnackText(form), message);
        QVERIFY(!storedPrinter(1).printer);
    }

    // A port the transport would cut to 16 bits is refused, never stored.
    void choosingWithPortOutOfRangeIsRefused_data()
    {
        QTest::addColumn<QString>("port");
        // Cut to 16 bits, 99999 would become 34463 and 65536 would become 0, so the job would go
        // to a port nobody typed.
        QTest::newRow("99999") << u"99999"_s;
        QTest::newRow("65536") << u"65536"_s;
        QTest::newRow("0") << u"0"_s;
    }
    void choosingWithPortOutOfRangeIsRefused()
    {
        signInAs();
        QFETCH(QString, port);
        standin::StandinPrinter printer;
        QVERIFY(printer.start(0, u"127.77.0.7"_s));
        store(networkPrinterAt(1, QString(), printer.port(), false));
        SettingsPrinter *form = printerForm(1, true);
        // A good port is needed first to get a find into the list. The bad one is typed only
        // afterwards, so it is the choosing that refuses it and not the search.
        typeInto(form->portInput(), QString::number(printer.port()));
        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSearching(), 20000);
        QCOMPARE(form->found(), QStringList {u"127.77.0.7"_s});

        typeInto(form->portInput(), port);
        emit form->foundList()->itemClicked(form->foundList()->item(0));
        // Checked without waiting: the refusal comes straight from the click, before any store is
        // started.
        QCOMPARE(shownSnackText(form), u"Incorrect port"_s);
        QVERIFY(!form->isBusy());
        const PrinterSettings stored = storedPrinter(1);
        QVERIFY(!stored.printer);
        // The whole stored record is as before: still off, with its old port and no address.
        QCOMPARE(stored.printerWifiPort, qint64(printer.port()));
        QVERIFY(stored.printerWifi.isEmpty());
        // The list stays, so a good port can be typed and the printer chosen.
        QCOMPARE(form->foundCount(), 1);
    }

    void typeChangeSetsThePort_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<PrinterType>("storedType");
        QTest::addColumn<PrinterType>("chosen");
        QTest::addColumn<QString>("shown");
        // Changing the type swaps certain ports only. For the utility 9100 becomes 31127; for a
        // network printer 31127 and 10001 become 9100. In the other rows, 515 and 9101, the port
        // is kept as it is.
        QTest::newRow("9100 to utility")
            << qint64(9100) << PrinterType::wifi << PrinterType::utility << u"31127"_s;
        QTest::newRow("515 to utility")
            << qint64(515) << PrinterType::wifi << PrinterType::utility << u"515"_s;
        QTest::newRow("31127 to network")
            << qint64(31127) << PrinterType::utility << PrinterType::wifi << u"9100"_s;
        QTest::newRow("10001 to network")
            << qint64(10001) << PrinterType::utility << PrinterType::wifi << u"9100"_s;
        QTest::newRow("9101 to network")
            << qint64(9101) << PrinterType::utility << PrinterType::wifi << u"9101"_s;
    }
    void typeChangeSetsThePort()
    {
        signInAs();
        QFETCH(qint64, stored);
        QFETCH(PrinterType, storedType);
        QFETCH(PrinterType, chosen);
        QFETCH(QString, shown);
        PrinterSettings printer = networkPrinterAt(1, u"127.0.0.9"_s, stored);
        printer.printerType = storedType;
        store(printer);
        SettingsPrinter *form = printerForm(1);
        // The dropdown holds the enum values as integers, hence the casts here and in the checks
        // on its value.
        pick(form->typeDropdown(), int(chosen));
        // The new port shows as soon as the type is picked; only the store that may follow has to
        // be waited for.
        QCOMPARE(form->portInput()->text(), shown);
        QTRY_VERIFY(!form->isBusy());
        const PrinterSettings after = storedPrinter(1);
        if (chosen == PrinterType::utility) {
            // The utility is a connection of its own: stored at once.
            QCOMPARE(after.printerType, PrinterType::utility);
            QCOMPARE(after.printerWifiPort, shown.toLongLong());
            QVERIFY(after.printerWifi.isEmpty());
        } else {
            // A network printer is stored only when an address is chosen.
            QCOMPARE(after, printer);
        }
        // Shown again, the form shows what is stored.
        QTRY_VERIFY(!form->isBusy());
        SettingsPrinter *again = printerForm(1);
        // Only the change to the utility was stored. For a change to a network printer the second
        // form must show the old type and port, although the first form still shows the new ones.
        const bool changed = chosen == PrinterType::utility;
        QCOMPARE(again->typeDropdown()->value().toInt(), int(changed ? chosen : storedType));
        QCOMPARE(again->portInput()->text(), changed ? shown : QString::number(stored));
    }

    // Picking "Network" for a printer of the printer utility only shows the
    // search: the utility stays stored and keeps printing, and picking it
    // again shows and keeps its own port.
    void pickingNetworkKeepsTheUtilityPrinting()
    {
        signInAs();
        standin::StandinPrintService service;
        QVERIFY(service.start());
        PrinterSettings printer = networkPrinterAt(1, QString(), service.port());
        // The utility is stored with the service's own port and no address. The free port that
        // start() took is unlikely to be one of the defaults, which makes a silent reset to a
        // default visible.
        printer.printerType = PrinterType::utility;
        store(printer);
        const QString port = QString::number(service.port());
        SettingsPrinter *form = printerForm(1);
        QCOMPARE(form->portInput()->text(), port);

        pick(form->typeDropdown(), int(PrinterType::wifi));
        QTRY_VERIFY(!form->isBusy());
        QCOMPARE(form->typeDropdown()->value().toInt(), int(PrinterType::wifi));
        QVERIFY(!form->search()->isHidden());
        QCOMPARE(form->searchStatus()->text(), u"Search network"_s);
        QCOMPARE(storedPrinter(1), printer);
        // The provider's list in memory has to agree with the database, since other users of the
        // provider read the printer from there.
        QCOMPARE(restaurant().printers().value(0), printer);

        // Meanwhile a job on the stored printer reaches the print service.
        runTask(PrintReceiptHelper::instance().printTestReceipt(storedPrinter(1), 0));
        QCOMPARE(service.bodies().size(), 1);
        // The print service receives the page as base64 text inside the request body, so the
        // expected bytes are encoded before they are looked for.
        QVERIFY(service.bodies().at(0).contains(buildTestPage(printer.paperSize).toBase64()));

        pick(form->typeDropdown(), int(PrinterType::utility));
        QTRY_VERIFY(!form->isBusy());
        QCOMPARE(form->portInput()->text(), port);
        QCOMPARE(storedPrinter(1), printer);
    }

    // The port shown is the port used: a port typed for the connected
    // printer is stored once the typing ends, for the printer utility as for
    // a network printer, and every keystroke reaches the field. A port
    // outside 1 to 65535 gets "Incorrect port": nothing of it is stored (not
    // the valid port its first keystrokes formed) and the field shows the
    // stored port again.
    void aTypedPortIsStored_data()
    {
        QTest::addColumn<PrinterType>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("storedPort");
        QTest::addColumn<QString>("message");
        QTest::newRow("printer utility")
            << PrinterType::utility << QString() << u"40123"_s << qint64(40123) << QString();
        QTest::newRow("network") << PrinterType::wifi << u"127.0.0.9"_s << u"40123"_s << qint64(40123)
                                 << QString();
        // On the way to 70000 the field holds 7, 70, 700 and 7000, which are all valid ports. The
        // stored 9100 shows that none of them was saved while typing.
        QTest::newRow("network, 70000")
            << PrinterType::wifi << u"127.0.0.9"_s << u"70000"_s << qint64(9100) << u"Incorrect port"_s;
        QTest::newRow("printer utility, 0")
            << PrinterType::utility << QString() << u"0"_s << qint64(31127) << u"Incorrect port"_s;
    }
    void aTypedPortIsStored()
    {
        signInAs();
        QFETCH(PrinterType, type);
        QFETCH(QString, address);
        QFETCH(QString, typed);
        QFETCH(qint64, storedPort);
        QFETCH(QString, message);
        // The starting port depends on the type, 31127 for the utility and 9100 for the network,
        // and is what the two refused rows expect to find again.
        PrinterSettings printer = networkPrinterAt(1, address, type == PrinterType::utility ? 31127 : 9100);
        printer.printerType = type;
        store(printer);
        SettingsPrinter *form = printerForm(1);
        QCOMPARE(form->typeDropdown()->value().toInt(), int(type));
        typeInto(form->portInput(), typed);
        // Before Return the field must hold exactly what was typed, even 70000 or 0. The range is
        // checked when the typing ends.
        QCOMPARE(form->portInput()->text(), typed);
        // The key goes to the inner line edit, as in typeInto(), because that is the widget that
        // handles it.
        QTest::keyClick(form->portInput()->findChild<QLineEdit *>(), Qt::Key_Return);
        QTRY_VERIFY(!form->isBusy());
        QCOMPARE(shownSnackText(form), message);
        // Accepted rows show the new port here, and refused rows are back at the stored one.
        QCOMPARE(form->portInput()->text(), QString::number(storedPort));
        const PrinterSettings stored = storedPrinter(1);
        QCOMPARE(stored.printerWifiPort, storedPort);
        QCOMPARE(stored.printerType, type);
        QCOMPARE(stored.printerWifi, address);
        QVERIFY(stored.printer);
    }

    // A tap that ends the typing of a port does what it was aimed at as
    // well: the port is stored and the switch or box tapped changes too.
    void aTapThatEndsTypingAPortCounts_data()
    {
        QTest::addColumn<bool>("kitchen");
        QTest::newRow("kitchen printer switch") << true;
        QTest::newRow("cash drawer box") << false;
    }
    void aTapThatEndsTypingAPortCounts()
    {
        signInAs();
        QFETCH(bool, kitchen);
        store(networkPrinterAt(1, u"127.0.0.9"_s, 9100));
        SettingsPrinter *form = printerForm(1);
        QLineEdit *edit = form->portInput()->findChild<QLineEdit *>();
        edit->setFocus();
        // The tap ends the typing by taking the focus away, so the field must really have it
        // first.
        QTRY_VERIFY(edit->hasFocus());
        typeInto(form->portInput(), u"40123"_s);
        // The two branches give pointers to different widget classes. The cast brings them to a
        // common type, without which the conditional does not compile.
        QWidget *tapped = kitchen ? static_cast<QWidget *>(form->kitchenSwitch()) : form->cashBoxCheck();
        // On the switch, or on the box's square.
        const QPoint spot = kitchen ? tapped->rect().center() : QPoint(10, tapped->height() / 2);
        QTest::mouseClick(tapped, Qt::LeftButton, {}, spot);
        QVERIFY(!edit->hasFocus());
        QTRY_VERIFY(!form->isBusy());
        // The port and the tapped change are stored one after the other:
        // wait for both, whatever the machine's speed.
        QTRY_COMPARE(storedPrinter(1).printerWifiPort, qint64(40123));
        // Each row changes one of the two settings and leaves the other at false, so this pair of
        // checks also catches a tap that changed the wrong one.
        QTRY_COMPARE(storedPrinter(1).isKitchen, kitchen);
        QTRY_COMPARE(storedPrinter(1).openCashBox, !kitchen);
        QTRY_VERIFY(!form->isBusy());
        // Looked at once more after both stores: the one made for the switch or box must not have
        // written the old port, 9100, back.
        QCOMPARE(storedPrinter(1).printerWifiPort, qint64(40123));
    }

    void switchingOffStoresAtOnceAndKeepsTheRest()
    {
        signInAs();
        // The fields are set away from their defaults, so that comparing the whole record shows
        // exactly which of them switching off resets.
        PrinterSettings printer = networkPrinterAt(1, u"127.0.0.9"_s, 9101);
        printer.printerBluetoothAddress = u"AA:BB"_s;
        printer.printerBluetoothType = 2;
        printer.isKitchen = true;
        printer.paperSize = PrinterPaperSize::mm58;
        store(printer);
        SettingsPrinter *form = printerForm(1);
        QVERIFY(form->isOn());
        QVERIFY(!form->block()->isInactive());
        QTest::mouseClick(form->toggle(), Qt::LeftButton);
        QTRY_VERIFY(!form->isBusy());
        // Switching off on the form clears the network address and both Bluetooth fields. The port
        // 9101, the kitchen flag and the 58 mm paper are kept for the next time it is switched on.
        PrinterSettings expected = printer;
        expected.printer = false;
        expected.printerWifi.clear();
        expected.printerBluetoothAddress.clear();
        expected.printerBluetoothType = 0;
        QCOMPARE(storedPrinter(1), expected);
        QVERIFY(form->block()->isInactive());
        QVERIFY(!form->search()->isVisible());
    }

    // Changes to a printer without a connection wait for the next store.
    void changesWaitForAConnection()
    {
        signInAs();
        standin::StandinPrinter device;
        QVERIFY(device.start(0, u"127.77.0.7"_s));
        store(networkPrinterAt(1, QString(), device.port(), false));
        SettingsPrinter *form = printerForm(1, true);
        // The value 1 stands for 58 mm paper here, as the stored record shows once a printer has
        // been chosen.
        pick(form->paperDropdown(), 1);
        form->cashBoxCheck()->click();
        // The form already shows the new settings, but the database still has 80 mm and no cash
        // drawer.
        QCOMPARE(storedPrinter(1).paperSize, PrinterPaperSize::mm80);
        QVERIFY(!storedPrinter(1).openCashBox);

        typeInto(form->portInput(), QString::number(device.port()));
        QTest::mouseClick(form->searchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSearching(), 20000);
        // Choosing a printer gives the record its connection, and the paper size and cash drawer
        // setting that were waiting are stored along with the address.
        emit form->foundList()->itemClicked(form->foundList()->item(0));
        QTRY_VERIFY(!form->isBusy());
        const PrinterSettings stored = storedPrinter(1);
        QVERIFY(stored.printer);
        QCOMPARE(stored.paperSize, PrinterPaperSize::mm58);
        QVERIFY(stored.openCashBox);

        // Connected, each change is stored at once.
        form->cashBoxCheck()->click();
        // Read again until the change arrives. No printer is chosen this time; the click alone
        // causes the store.
        QTRY_VERIFY(!storedPrinter(1).openCashBox);
    }

    void deleteAsksFirst()
    {
        signInAs();
        store(networkPrinterAt(1, u"127.0.0.9"_s, 9100));
        SettingsPrinter *form = printerForm(1);
        QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
        // The dialog is reached through the guard that keeps its route, which is set as soon as
        // the button is clicked.
        OverlayRoute *route = DialogGuard::confirm().route();
        QVERIFY(route);
        QVERIFY(_window->findIn<QLabel>(route, u"Are you sure you wish to delete the printer?"_s));
        QTest::mouseClick(_window->findIn<SmallButton>(route, u"Cancel"_s), Qt::LeftButton);
        QCOMPARE(storedPrinters().size(), 1);

        // Asks a second time after the cancel, which also shows that cancelling leaves the guard
        // free for a new dialog. The route is fetched anew because the first dialog is closed.
        QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(
            _window->findIn<SmallButton>(DialogGuard::confirm().route(), u"Continue"_s), Qt::LeftButton);
        QTRY_VERIFY(storedPrinters().isEmpty());
    }

    // --- the printers list and the test print -----------------------------

    void addTwiceListsTwoPrintersSwitchedOff()
    {
        signInAs();
        auto *block = onPage(new SettingsPrinters(*_tree));
        QTRY_VERIFY(!block->isLoading());
        QVERIFY(block->printers().isEmpty());
        QTest::mouseClick(block->addButton(), Qt::LeftButton);
        QTRY_COMPARE(block->printers().size(), 1);
        // The row can appear in the list before the button is ready again, and a click on a
        // disabled button is lost.
        QTRY_VERIFY(block->addButton()->isEnabled());
        QTest::mouseClick(block->addButton(), Qt::LeftButton);
        QTRY_COMPARE(block->printers().size(), 2);
        const QList<PrinterSettings> stored = storedPrinters();
        QCOMPARE(stored.size(), 2);
        for (const PrinterSettings &printer : stored) {
            QVERIFY(!printer.printer);
            // A new printer starts switched off with port 9100, and its name in the list is made
            // from its id, such as "Printer 1".
            QCOMPARE(printer.printerWifiPort, qint64(9100));
            QCOMPARE(block->nameOf(*printer.id)->text(), u"Printer %1"_s.arg(*printer.id));
            QVERIFY(!block->switchOf(*printer.id)->isChecked());
            // A printer that is switched off cannot be tested, so its button stays disabled until
            // a connection is stored.
            QVERIFY(!block->testOf(*printer.id)->button()->isEnabled());
        }
        // The page was not opened.
        QCOMPARE(_window->navigator->pageCount(), 2);
    }

    void switchingOffInTheListKeepsTheAddress()
    {
        signInAs();
        PrinterSettings printer = networkPrinterAt(1, u"127.0.0.9"_s, 9101);
        printer.printerBluetoothAddress = u"AA:BB"_s;
        printer.isKitchen = true;
        printer.stations = {3};
        store(printer);
        auto *block = onPage(new SettingsPrinters(*_tree));
        // switchOf() gives null until the list has loaded and built its line for printer 1.
        QTRY_VERIFY(block->switchOf(1));
        // The kitchen flag changes the name shown from "Printer 1" to "Kitchen printer 1".
        QCOMPARE(block->nameOf(1)->text(), u"Kitchen printer 1"_s);
        QTest::mouseClick(block->switchOf(1), Qt::LeftButton);
        QTRY_VERIFY(!block->isBusy());
        // Only the switch and the network address change. Unlike the switch on the form, the one
        // in the list keeps the Bluetooth address; the port, the kitchen flag and the station stay
        // too.
        PrinterSettings expected = printer;
        expected.printer = false;
        expected.printerWifi.clear();
        QCOMPARE(storedPrinter(1), expected);
        QVERIFY(!block->switchOf(1)->isChecked());
    }

    // Switching on opens the printer page with that form on; nothing is
    // stored, and the line shows the printer still off after going back.
    void switchingOnOpensThePrinterPage()
    {
        signInAs();
        // The list opens the printer page by its route, so the routes must be registered before
        // the switch is clicked.
        AppRoutes::registerAll(*_window->navigator, _platform->context, *_tree);
        store(networkPrinterAt(1, QString(), 9100, false));
        store(networkPrinterAt(2, QString(), 9100, false));
        auto *block = onPage(new SettingsPrinters(*_tree));
        QTRY_VERIFY(block->switchOf(2));
        QTest::mouseClick(block->switchOf(2), Qt::LeftButton);
        // The page is there as soon as the click returns. The cast gives null if any other page is
        // on top.
        auto *page = qobject_cast<SettingsPrinterScreen *>(_window->navigator->currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->forms().size(), 2);
        QTRY_VERIFY(page->formOf(2)->isLoaded() && page->formOf(1)->isLoaded());
        QVERIFY(page->formOf(2)->isOn());
        // The page shows the forms of both printers, but only the one whose switch was tapped
        // opens switched on.
        QVERIFY(!page->formOf(1)->isOn());
        _window->navigator->pop();
        // Lets the closing of the page finish before the list below is looked at.
        settle();
        QTRY_VERIFY(!block->isLoading());
        QVERIFY(!block->switchOf(2)->isChecked());
        QVERIFY(!storedPrinter(2).printer);
    }

    void testButtonPrintsTheTestPage()
    {
        signInAs();
        standin::StandinPrinter device;
        QVERIFY(device.start());
        store(networkPrinterAt(1, u"127.0.0.1"_s, device.port()));
        auto *block = onPage(new SettingsPrinters(*_tree));
        QTRY_VERIFY(block->testOf(1));
        QToolButton *button = block->testOf(1)->button();
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The loading dialog and the disabled button are checked without waiting, since together
        // they keep a second click from starting another test print.
        QVERIFY(DialogGuard::loading().isSet());
        QVERIFY(!button->isEnabled());
        QTRY_COMPARE(device.documentCount(), 1);
        // The network transport sends four bytes ahead of the page. They are written out here, not
        // taken from NetworkPrinter::prefix(), so a change to that prefix fails this check.
        QCOMPARE(device.documents().at(0),
            QByteArray::fromHex("1b401c2e") + buildTestPage(PrinterPaperSize::mm80));
        QTRY_VERIFY(button->isEnabled());
        // By the time the button can be used again the loading dialog must be closed.
        QVERIFY(!DialogGuard::loading().isSet());
        QCOMPARE(shownSnackText(block), QString());
    }

    void testPrintFailureShowsItsMessage()
    {
        signInAs();
        // Nothing listens on this port, so the connection is refused at once instead of running
        // into a time-out.
        store(networkPrinterAt(1, u"127.0.0.1"_s, standin::StandinPrinter::closedPort()));
        auto *block = onPage(new SettingsPrinters(*_tree));
        QTRY_VERIFY(block->testOf(1));
        QTest::mouseClick(block->testOf(1)->button(), Qt::LeftButton);
        QTRY_COMPARE(shownSnackText(block), u"Unable to connect printer"_s);
        QVERIFY(!DialogGuard::loading().isSet());
        QVERIFY(block->testOf(1)->button()->isEnabled());
    }

    // A printer that takes the page but never closes holds the job; the
    // cancel drops the connection and the late failure shows nothing.
    void cancellingATestPrint()
    {
        signInAs();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        store(networkPrinterAt(1, u"127.0.0.1"_s, silent.serverPort()));
        auto *block = onPage(new SettingsPrinters(*_tree));
        QTRY_VERIFY(block->testOf(1));
        QTest::mouseClick(block->testOf(1)->button(), Qt::LeftButton);
        // Waits until the job has really connected, so that the cancel has a connection to drop.
        QTRY_VERIFY(silent.hasPendingConnections());
        auto *cancel = _window->findIn<QPushButton>(DialogGuard::loading().route(), u"Cancel"_s);
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The message comes with the click itself, before the transport has finished the job; that
        // is waited for below.
        QCOMPARE(shownSnackText(block), u"Printing canceled"_s);
        QVERIFY(block->testOf(1)->button()->isEnabled());
        PrinterTransport &transport = PrintReceiptHelper::instance().transportFor(PrinterType::wifi);
        QTRY_VERIFY(!transport.isBusy());
        settle();
        // The dropped job ends with an error of its own after the cancel. If that were reported,
        // its text would have taken the place of this one.
        QCOMPARE(shownSnackText(block), u"Printing canceled"_s);
    }

    // The cancel of a test print ends that test print only: a kitchen
    // ticket that started after it, on a slow printer, arrives whole and is
    // told it printed, and the test print's connection is gone long before
    // its own time-out.
    void cancellingATestPrintLeavesOtherJobsAlone()
    {
        signInAs();
        UnansweringPrinter unanswering;
        QVERIFY(unanswering.start());
        store(networkPrinterAt(1, u"127.0.0.1"_s, unanswering.port()));
        // At 4096 bytes a read, the ticket of 150,020 bytes takes about 37 reads with 10 ms
        // pauses, so at least a third of a second. The small receive buffer leaves much of the
        // ticket waiting on the sending side, which keeps the job running when the cancel comes.
        standin::StandinPrinter kitchen({.receiveBuffer = 4096, .bytesPerRead = 4096, .readPauseMs = 10});
        QVERIFY(kitchen.start());
        auto *block = onPage(new SettingsPrinters(*_tree));
        QTRY_VERIFY(block->testOf(1));
        QTest::mouseClick(block->testOf(1)->button(), Qt::LeftButton);
        PrinterTransport &transport = PrintReceiptHelper::instance().transportFor(PrinterType::wifi);
        QVERIFY(transport.isBusy());

        QByteArray ticket;
        // The loop stops at the first whole line past the wanted size, and the truncation below
        // brings the ticket to exactly 150,020 bytes.
        while (ticket.size() < 150'020)
            ticket += "2x Paella valenciana / mesa 4 / sin marisco\n";
        ticket.truncate(150'020);
        // Has no value while the job runs. An empty string then means that it printed.
        std::optional<QString> kitchenOutcome;
        auto kitchenJob = noteOutcome(PrintReceiptHelper::instance().printBytes(
                                          networkPrinterAt(2, u"127.0.0.1"_s, kitchen.port()), ticket, 0),
            kitchenOutcome);
        // The kitchen ticket must already be on its way when the test print is cancelled, or the
        // test would not show that the two jobs are kept apart.
        QTRY_VERIFY(kitchen.bytesRead() > 0);

        auto *cancel = _window->findIn<QPushButton>(DialogGuard::loading().route(), u"Cancel"_s);
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(shownSnackText(block), u"Printing canceled"_s);
        // Hang guard only: the ticket ends once the slow printer read it.
        QTRY_VERIFY_WITH_TIMEOUT(kitchenOutcome.has_value(), 30000);
        QCOMPARE(*kitchenOutcome, QString());
        QTRY_COMPARE(kitchen.documentCount(), 1);
        // The document must be the prefix followed by the ticket byte for byte, so a job cut short
        // by the cancel would not pass.
        QVERIFY(kitchen.documents().at(0) == NetworkPrinter::prefix() + ticket);
        // Checked without waiting: when the kitchen ticket is done no job is left on the shared
        // transport, so the cancelled test print has already gone.
        QVERIFY(!transport.isBusy());
        QVERIFY(block->testOf(1)->button()->isEnabled());
        settle();
        QCOMPARE(shownSnackText(block), u"Printing canceled"_s);
    }

    void printErrorMessages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no printer") << u"no_printer_chosen"_s << u"No printer found"_s;
        QTest::newRow("connection") << u"connection_failed"_s << u"Unable to connect printer"_s;
        QTest::newRow("print") << u"print_failed"_s << u"Unable to print"_s;
        QTest::newRow("cancelled") << u"print_cancelled"_s << u"Printing canceled"_s;
        // "socket" has no text of its own, so it gets the general message, as a code not listed by
        // name is meant to.
        QTest::newRow("other") << u"socket"_s << u"An error occured while printing data"_s;
    }
    void printErrorMessages()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        // The mapping from code to text is a static function, so no block, window or printer is
        // needed here.
        QCOMPARE(SettingsPrinterTest::errorMessage(code), message);
    }

    void listFailureShowsTheDatabaseMessage()
    {
        signInAs();
        // Only inserts into the printer table fail. Reading still works, so the block loads an
        // empty list and the failure comes with the click on the add button.
        StoreFixture::failOn(u"INSERT"_s, u"pos_printer_config"_s);
        auto *block = onPage(new SettingsPrinters(*_tree));
        QTRY_VERIFY(!block->isLoading());
        QTest::mouseClick(block->addButton(), Qt::LeftButton);
        QTRY_COMPARE(shownSnackText(block), u"An error occured while recieving data"_s);
        QVERIFY(!block->isBusy());
        // After the failure the button must be usable again, so that the user can make another
        // attempt.
        QVERIFY(block->addButton()->isEnabled());
        QVERIFY(block->printers().isEmpty());
    }

    // --- the printer page -----------------------------------------------

    void printerPageFollowsTheList()
    {
        signInAs();
        for (qint64 id = 1; id <= 3; ++id)
            store(networkPrinterAt(id, u"127.0.0.%1"_s.arg(id + 10), 9100 + id));
        auto *page = onPage(new SettingsPrinterScreen(_platform->context, *_tree, {1, {}}));
        QTRY_COMPARE(page->forms().size(), 3);
        // The window is wide here, so the forms stand two to a row: three printers make one full
        // row and one with a single form.
        QCOMPARE(page->rows().size(), 2);
        SettingsPrinter *second = page->formOf(2);
        SettingsPrinter *third = page->formOf(3);
        QTRY_VERIFY(page->formOf(1)->isLoaded() && second->isLoaded() && third->isLoaded());

        // The record given shares only its id with the stored printer, so the deletion has to go
        // by the id alone.
        runTask(restaurant().deletePrinterConfig(networkPrinterAt(1, QString(), 0)));
        // The pointers are compared, not just the number: the two remaining forms must be the same
        // objects moved up, not new ones. Rebuilding them would lose whatever the user had typed.
        QTRY_COMPARE(page->forms(), (QList<SettingsPrinter *> {second, third}));
        QCOMPARE(page->rows().size(), 1);
        QCOMPARE(third->record().printerWifiPort, qint64(9103));
        QCOMPARE(second->portInput()->text(), u"9102"_s);
        // Qt hides a widget that is given a new parent, so forms moved to another row have to be
        // shown again.
        QTRY_VERIFY(second->isVisible() && third->isVisible());
    }

    // Two forms a row only in a wide window (the 700-pixel rule), also when
    // the window is narrowed or widened with the page on show.
    void printerPageRowsFollowTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("600") << 600 << 2;
        QTest::newRow("699") << 699 << 2;
        QTest::newRow("1280") << 1280 << 1;
    }
    void printerPageRowsFollowTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        signInAs();
        for (qint64 id = 1; id <= 2; ++id)
            store(networkPrinterAt(id, u"127.0.0.%1"_s.arg(id + 10), 9100 + id));
        // The window gets its width before the page is built, so the first arrangement is already
        // made for that width.
        _window->navigator->resize(width, 800);
        auto *page = onPage(new SettingsPrinterScreen(_platform->context, *_tree, {1, {}}));
        QTRY_COMPARE(page->forms().size(), 2);
        QTRY_COMPARE(page->rows().size(), rows);
        // Across the rule and back.
        const int other = width >= 700 ? 699 : 1280;
        _window->navigator->resize(other, 800);
        QTRY_COMPARE(page->rows().size(), other >= 700 ? 1 : 2);
        _window->navigator->resize(width, 800);
        QTRY_COMPARE(page->rows().size(), rows);
    }

    // The window decides, not the page's own width: a page wider than its
    // narrow window still shows one form a row, and it follows the window
    // across the rule while its own size stays.
    void printerPageRowsFollowTheWindowNotThePage_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("rows");
        QTest::newRow("narrow window, wide page") << 699 << 2;
        QTest::newRow("wide window, wide page") << 700 << 1;
    }
    void printerPageRowsFollowTheWindowNotThePage()
    {
        QFETCH(int, window);
        QFETCH(int, rows);
        signInAs();
        for (qint64 id = 1; id <= 2; ++id)
            store(networkPrinterAt(id, u"127.0.0.%1"_s.arg(id + 10), 9100 + id));
        // A plain window is used instead of the navigator, so that nothing but this test sets the
        // size of the page.
        QWidget host;
        host.resize(window, 800);
        auto *page = new SettingsPrinterScreen(_platform->context, *_tree, {1, {}}, &host);
        page->setGeometry(0, 0, 1280, 800); // no layout: the page keeps this size
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_COMPARE(page->forms().size(), 2);
        QTRY_COMPARE(page->rows().size(), rows);
        // The two widths, 699 and 700, lie one pixel either side of the limit, so a comparison
        // that is off by one fails here.
        const int other = window >= 700 ? 699 : 700;
        host.resize(other, 800);
        QTRY_COMPARE(page->rows().size(), other >= 700 ? 1 : 2);
        // The page has kept its 1280 pixels, so the new number of rows can only come from the
        // width of the window.
        QCOMPARE(page->width(), 1280);
        host.resize(window, 800);
        QTRY_COMPARE(page->rows().size(), rows);
    }

    // --- scanner ----------------------------------------------------------

    void scannerSwitchStoresDefaultsThenEnabled()
    {
        signInAs();
        auto *scanner = onPage(new SettingsScanner(*_tree));
        QTRY_VERIFY(!scanner->isBusy());
        // With no parameters stored the scanner is off and the block shows its empty state, with
        // neither box ticked and no buffer time.
        QVERIFY(!scanner->isOn());
        QVERIFY(!scanner->keyDownBox()->isChecked());
        QVERIFY(!scanner->timerBox()->isChecked());
        QVERIFY(!scanner->bufferDropdown()->isVisible());
        QVERIFY(scanner->block()->isInactive());

        QTest::mouseClick(scanner->toggle(), Qt::LeftButton);
        // Both conditions are needed: the switch may show its new position while the parameters
        // are still being written.
        QTRY_VERIFY(scanner->isOn() && !scanner->isBusy());
        const QMap<QString, PosParams> params = storedParams();
        QCOMPARE(params.value(u"scanner_enabled"_s).value, u"true"_s);
        // An empty restaurant id marks a setting of the device, which applies whichever restaurant
        // is signed in.
        QCOMPARE(params.value(u"scanner_enabled"_s).restaurantId, QString());
        const PosParams stored = params.value(u"scanner"_s);
        QCOMPARE(stored.type, PosParams::kStructured);
        QCOMPARE(stored.restaurantId, QString());
        QCOMPARE(stored.details, std::optional<JsonObject>(PosParams::scannerDefaultDetails()));
        QVERIFY(!scanner->keyDownBox()->isChecked());
        // Switching on for the first time stores the default details, and with them the timer box
        // is ticked and the buffer time reads 700.
        QVERIFY(scanner->timerBox()->isChecked());
        QVERIFY(scanner->bufferDropdown()->isVisible());
        QCOMPARE(scanner->bufferDropdown()->value().toInt(), 700);
        QVERIFY(!scanner->block()->isInactive());

        // Off keeps the settings.
        QTest::mouseClick(scanner->toggle(), Qt::LeftButton);
        QTRY_VERIFY(!scanner->isOn() && !scanner->isBusy());
        QCOMPARE(storedParams().value(u"scanner_enabled"_s).value, u"false"_s);
        // The whole parameter is compared with the one read before, so switching off may touch
        // "scanner_enabled" only.
        QCOMPARE(storedParams().value(u"scanner"_s), stored);
    }

    void scannerSettingChanges()
    {
        signInAs();
        PosParams enabled;
        enabled.name = u"scanner_enabled"_s;
        enabled.value = u"true"_s;
        // Stores the switch alone, which gives an enabled scanner without any details of its own.
        runTask(restaurant().saveParam(enabled));
        auto *scanner = onPage(new SettingsScanner(*_tree));
        QTRY_VERIFY(!scanner->isBusy());
        QVERIFY(scanner->isOn());
        // No "scanner" row: the first change starts from the defaults.
        scanner->timerBox()->click();
        QTRY_VERIFY(!scanner->isBusy());
        JsonObject expected = PosParams::scannerDefaultDetails();
        // The expected details are the full defaults with one entry replaced. A change must write
        // the complete set, not just the entry that was changed.
        expected.insert(u"useTimer"_s, false);
        QCOMPARE(storedParams().value(u"scanner"_s).details, std::optional<JsonObject>(expected));
        QVERIFY(!scanner->timerBox()->isChecked());
        QVERIFY(!scanner->bufferDropdown()->isVisible());

        // The buffer time belongs to the timer, so the timer goes back on before a duration can be
        // picked.
        scanner->timerBox()->click();
        QTRY_VERIFY(!scanner->isBusy());
        pick(scanner->bufferDropdown(), 1500);
        QTRY_VERIFY(!scanner->isBusy());
        expected.insert(u"useTimer"_s, true);
        expected.insert(u"bufferDuration"_s, 1500);
        QCOMPARE(storedParams().value(u"scanner"_s).details, std::optional<JsonObject>(expected));
        QCOMPARE(scanner->bufferDropdown()->value().toInt(), 1500);
    }

    // --- card terminal --------------------------------------------------

    void dojoBlockClearsATerminalNoLongerListed()
    {
        signInAs(Role::owner, true);
        PosParams chosen;
        chosen.name = u"dojo_terminal"_s;
        // A terminal that is missing from the list below, which holds only tid-1 and tid-2.
        chosen.value = u"tid-gone"_s;
        runTask(restaurant().saveParam(chosen));
        QString asked;
        auto *dojo
            = onPage(new SettingsDojo(*_tree, [&asked](QString id) -> QCoro::Task<QList<DojoTerminal>> {
                  asked = id;
                  DojoTerminal a;
                  a.tid = u"tid-1"_s;
                  DojoTerminal b;
                  b.tid = u"tid-2"_s;
                  co_return QList<DojoTerminal> {a, b};
              }));
        QTRY_COMPARE(dojo->terminals().size(), 2);
        QCOMPARE(asked, kSettingsScreenRestaurant);
        // The stored choice is emptied because tid-gone is not among the two terminals listed. The
        // dropdown then asks the user to select one.
        QCOMPARE(storedParams().value(u"dojo_terminal"_s).value, QString());
        QVERIFY(dojo->dropdown()->isVisible());
        QCOMPARE(dojo->dropdown()->box()->currentText(), u"Please select"_s);

        pick(dojo->dropdown(), u"tid-2"_s);
        QTRY_VERIFY(!dojo->isBusy());
        QCOMPARE(storedParams().value(u"dojo_terminal"_s).value, u"tid-2"_s);
    }

    // Each restaurant signed in on the device keeps its own terminal: the
    // block of a restaurant that does not list another's terminal never
    // clears it, and a value stored device-wide before goes to the
    // restaurant that lists it.
    void dojoChoiceStaysWithItsRestaurant()
    {
        const QString other = u"r-other"_s;
        PosParams before;
        before.name = u"dojo_terminal"_s;
        before.value = u"tid-1"_s;
        // Written straight to the table without a restaurant id, as a device-wide value; saving it
        // through the provider might already tie it to a restaurant.
        insertRows(u"pos_params"_s, {before.toJsonDB()});
        auto openBlock = [this](QStringList tids) -> SettingsDojo * {
            // The list is captured by value because the block keeps this function after
            // openBlock() has returned.
            auto *dojo = onPage(new SettingsDojo(*_tree, [tids](QString) -> QCoro::Task<QList<DojoTerminal>> {
                QList<DojoTerminal> terminals;
                for (const QString &tid : tids) {
                    DojoTerminal terminal;
                    terminal.tid = tid;
                    terminals.append(terminal);
                }
                co_return terminals;
            }));
            // The QTRY macros return without a value and do not fit a lambda that returns a
            // pointer. This one gives null on a time-out, and the caller checks for it.
            const bool loaded
                = QTest::qWaitFor([dojo] { return !dojo->isBusy() && !dojo->terminals().isEmpty(); }, 20000);
            return loaded ? dojo : nullptr;
        };
        // Looking up a terminal signs the device in to that restaurant and leaves it signed in, so
        // the order of these calls is part of the test.
        auto terminalIn = [this](const QString &restaurantId) {
            signInAs(Role::owner, true, restaurantId);
            return storedParams().value(u"dojo_terminal"_s).value;
        };

        signInAs(Role::owner, true, other);
        // The other restaurant goes first and lists only tid-9. It must neither take over the
        // device-wide tid-1 nor delete it.
        QVERIFY(openBlock({u"tid-9"_s}));
        QCOMPARE(storedParams().value(u"dojo_terminal"_s).value, QString());
        // The value is still there for the restaurant that has not opened its block yet.
        QCOMPARE(terminalIn(kSettingsScreenRestaurant), u"tid-1"_s);

        SettingsDojo *dojo = openBlock({u"tid-1"_s, u"tid-2"_s});
        QVERIFY(dojo);
        // Once the block that lists tid-1 has loaded, the value belongs to this restaurant and is
        // no longer device-wide.
        QCOMPARE(dojo->stored()->restaurantId, kSettingsScreenRestaurant);
        QCOMPARE(dojo->dropdown()->box()->currentText(), u"tid-1"_s);
        pick(dojo->dropdown(), u"tid-2"_s);
        QTRY_VERIFY(!dojo->isBusy());

        QCOMPARE(terminalIn(other), QString());
        QVERIFY(openBlock({u"tid-9"_s}));
        // The other restaurant's block was opened again in between and still does not list tid-2,
        // yet the choice made here is unchanged.
        QCOMPARE(terminalIn(kSettingsScreenRestaurant), u"tid-2"_s);
        QCOMPARE(restaurant().params().value(u"dojo_terminal"_s).value, u"tid-2"_s);
    }

    // A terminal picked on a block of restaurant A after a sign-in to B (the
    // block left open, or opened before B's record has loaded) lists A's
    // terminals: it is stored under neither restaurant.
    void aTerminalPickedAcrossASignInIsRefused_data()
    {
        QTest::addColumn<bool>("openedAfter"); // the block is opened after the sign-in to B
        QTest::addColumn<bool>("reloaded"); // B's records have loaded before the pick
        QTest::newRow("block left open, B loaded") << false << true;
        QTest::newRow("block left open, B not loaded yet") << false << false;
        QTest::newRow("block opened before B loaded") << true << false;
    }
    void aTerminalPickedAcrossASignInIsRefused()
    {
        QFETCH(bool, openedAfter);
        QFETCH(bool, reloaded);
        const QString other = u"r-other"_s;
        signInAs(Role::owner, true);
        // The earlier choice of restaurant A. It has to be the same at the end, so a pick stored
        // under the wrong restaurant shows up as tid-2.
        runTask(restaurant().saveParam(SettingsDojo::terminalChoice(kSettingsScreenRestaurant, u"tid-1"_s)));
        QStringList asked;
        auto openBlock = [this, &asked] {
            return onPage(new SettingsDojo(*_tree, [&asked](QString id) -> QCoro::Task<QList<DojoTerminal>> {
                asked << id;
                DojoTerminal a;
                a.tid = u"tid-1"_s;
                DojoTerminal b;
                b.tid = u"tid-2"_s;
                co_return QList<DojoTerminal> {a, b};
            }));
        };
        SettingsDojo *dojo = nullptr;
        // In these rows the block loads A's two terminals while A is still signed in, and then
        // stays open through the sign-in to B.
        if (!openedAfter) {
            dojo = openBlock();
            QTRY_VERIFY(!dojo->isBusy() && dojo->terminals().size() == 2);
        }
        if (reloaded) {
            signInAs(Role::owner, true, other);
        } else {
            // The steps of signInAs() without the last one: the session is already B's, while the
            // restaurant provider has not been told and still holds A's record.
            PosRestaurant shop;
            shop.id = other;
            shop.dojoEnabled = true;
            insertRows(u"pos_restaurant"_s, {shop.toJsonDB()});
            PosSession session = sessionFor(other);
            session.roleId = Role::owner;
            runTask(_tree->session().saveSession(session));
        }
        if (openedAfter) {
            dojo = openBlock();
            QTRY_VERIFY(!dojo->isBusy());
        }
        // The block may answer the sign-in by hiding its dropdown, which leaves nothing to pick
        // from. If it is still shown, the pick is made and must be refused.
        if (dojo->dropdown()->isVisible()) {
            pick(dojo->dropdown(), u"tid-2"_s);
            QTRY_VERIFY(!dojo->isBusy());
        }
        // A store that was wrongly started would end here, before the database is checked.
        drainLoads();

        // A block opened under A asks once, for A, and does not ask again for B. One opened while
        // session and record disagree asks for neither.
        const QStringList before {openedAfter ? QStringList {} : QStringList {kSettingsScreenRestaurant}};
        QCOMPARE(asked, before);
        // Each restaurant's value can be read only while it is signed in, so the device goes to B
        // and then back to A for the two checks.
        signInAs(Role::owner, true, other);
        QCOMPARE(storedParams().value(u"dojo_terminal"_s).value, QString());
        signInAs(Role::owner, true);
        QCOMPARE(storedParams().value(u"dojo_terminal"_s).value, u"tid-1"_s);
    }

    // The settings page open across a sign-in elsewhere: the card-terminal
    // block of the old restaurant goes, the new one's lists its own.
    void theSettingsPageFollowsASignInElsewhere()
    {
        QStringList asked;
        signInAs(Role::owner, true);
        auto *screen = onPage(new SettingsScreen(
            _platform->context, *_tree, [&asked](QString id) -> QCoro::Task<QList<DojoTerminal>> {
                asked << id;
                DojoTerminal terminal;
                // The terminal's name is made from the id asked for, so the block's content shows
                // which restaurant it was loaded for.
                terminal.tid = u"tid-"_s + id;
                co_return QList<DojoTerminal> {terminal};
            }));
        QVERIFY(screen->dojo());
        QTRY_VERIFY(!screen->dojo()->isBusy() && !screen->dojo()->terminals().isEmpty());
        signInAs(Role::owner, true, u"r-other"_s);
        emit _tree->session().changed();
        // The block is replaced during the change, so the condition fetches it anew on each try
        // and tests for null first, before it looks at the restaurant and the loaded list.
        QTRY_VERIFY(screen->dojo() && screen->dojo()->restaurantId() == u"r-other"_s
            && !screen->dojo()->isBusy() && !screen->dojo()->terminals().isEmpty());
        QCOMPARE(screen->dojo()->terminals().first().tid, u"tid-r-other"_s);
        // One request for each restaurant: signalling the session change does not make the page
        // ask twice.
        QCOMPARE(asked, (QStringList {kSettingsScreenRestaurant, u"r-other"_s}));
        // Counting the children also finds an old block that the page no longer points to but has
        // not deleted.
        QCOMPARE(screen->findChildren<SettingsDojo *>().size(), 1);
    }

    void dojoBlockMessages_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        // A restaurant without the card terminal gets the same text as one with an empty list, but
        // the server is not asked at all.
        QTest::newRow("disabled") << false << false << u"Dojo terminal list is empty"_s;
        QTest::newRow("none listed") << true << false << u"Dojo terminal list is empty"_s;
        QTest::newRow("server failure") << true << true << u"Unable to load terminal list"_s;
    }
    void dojoBlockMessages()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, fails);
        QFETCH(QString, message);
        signInAs(Role::owner, enabled);
        int asked = 0;
        auto *dojo
            = onPage(new SettingsDojo(*_tree, [&asked, fails](QString) -> QCoro::Task<QList<DojoTerminal>> {
                  ++asked;
                  // Thrown inside the coroutine, the exception reaches the block where it awaits
                  // the list, just as a failed request would.
                  if (fails)
                      throw NetworkException(500, u"down"_s, u"connection_error"_s);
                  co_return QList<DojoTerminal> {};
              }));
        QTRY_VERIFY(!dojo->isBusy() && dojo->message()->isVisible());
        QCOMPARE(dojo->message()->text(), message);
        QCOMPARE(asked, enabled ? 1 : 0);
        // The failure is told inside the block itself; a snack bar on top would say it twice.
        QCOMPARE(shownSnackText(dojo), QString());
    }

    // --- the settings screen --------------------------------------------

    void cardTerminalRowForOwnersAndManagers_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("dojo");
        QTest::addColumn<bool>("shown");
        // The row needs both an owner or manager role and a restaurant with the terminal enabled.
        // The last two rows each lack one of these.
        QTest::newRow("owner") << Role::owner << true << true;
        QTest::newRow("manager") << Role::manager << true << true;
        QTest::newRow("waiter") << Role::waiter << true << false;
        QTest::newRow("owner, no terminal") << Role::owner << false << false;
    }
    void cardTerminalRowForOwnersAndManagers()
    {
        QFETCH(Role, role);
        QFETCH(bool, dojo);
        QFETCH(bool, shown);
        signInAs(role, dojo);
        AppRoutes::registerAll(*_window->navigator, _platform->context, *_tree);
        // Opened by its route, as in the running program, and checked straight after the push,
        // before any further events are handled.
        auto *screen = qobject_cast<SettingsScreen *>(_window->navigator->push(routes::settings));
        QVERIFY(screen);
        QCOMPARE(screen->dojo() != nullptr, shown);
        // The block is built once, however often the providers notify while
        // it is built and after.
        emit restaurant().changed();
        emit _tree->session().changed();
        // Without a terminal row dojo() is null, so it may be waited for only when the block is
        // expected.
        if (shown)
            QTRY_VERIFY(!screen->dojo()->isBusy());
        drainLoads();
        QCOMPARE(screen->findChildren<SettingsDojo *>().size(), shown ? 1 : 0);
    }

    void settingsTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        // The four texts come from the page title, the printers block, the scanner block and the
        // back button, so each part of the page has to translate itself.
        QTest::newRow("es") << u"es"_s
                            << QStringList {u"Configuración"_s, u"Impresora(s)"_s,
                                   u"Escáner de código de barras"_s, u"Atras"_s};
        QTest::newRow("it") << u"it"_s
                            << QStringList {u"Impostazioni"_s, u"Stampante/i"_s, u"Scanner codice a barre"_s,
                                   u"Indietro"_s};
    }
    void settingsTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        signInAs();
        auto *screen = onPage(new SettingsScreen(_platform->context, *_tree));
        // Collects the texts afresh on each call. Labels and buttons are searched separately
        // because a button is not a QLabel.
        const auto shown = [screen] {
            QStringList texts;
            for (const QLabel *label : screen->findChildren<QLabel *>())
                texts.append(label->text());
            for (const QAbstractButton *button : screen->findChildren<QAbstractButton *>())
                texts.append(button->text());
            return texts;
        };
        // Switched only after the page has been built in English, so the page must update the
        // texts it already shows.
        AppLocalizations::setCurrent(QLocale(language));
        // Each text gets its own wait, and a failure prints everything that was on the page at
        // that moment.
        for (const QString &text : std::as_const(expected))
            QTRY_VERIFY2(shown().contains(text), qPrintable(text + u" not in "_s + shown().join(u", "_s)));
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
