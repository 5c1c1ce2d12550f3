// The demo restaurant of the stand-in server as the terminal receives it:
// its sign-in accounts, and a settings download through the synchronisation
// engine that leaves every kind of menu entry, every staff role with its PIN,
// the floor plan, the payment and order types and the point-of-sale
// configuration in the local database.
#include "db/db.h"
#include "fake_clock.h"
#include "helpers/log_helper.h"
#include "models/pos_enums.h"
#include "network/network.h"
#include "network/user_api.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "standin_server.h"
#include "standin_state.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kDemo = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kTrattoria = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
const QString kZero = u"00000000-0000-0000-0000-000000000000"_s;
const QString kDemoPassword = u"demo-secret"_s;
// Uploaded before the download and then searched for in the log, so each personal value must be
// distinctive enough not to turn up there by chance.
const QJsonObject kDemoCustomer {{u"id"_s, u"c7000000-0000-4000-8000-000000000001"_s},
    {u"restaurant_id"_s, kDemo}, {u"first_name"_s, u"Marisol"_s}, {u"last_name"_s, u"Etxeberria"_s},
    {u"phone"_s, u"+34611223344"_s}, {u"email"_s, u"marisol.etxe@example.test"_s},
    {u"tax_id"_s, u"X9876543Z"_s}, {u"fiscal_address"_s, u"Calle Inventada 7"_s}, {u"number"_s, u"C-0042"_s}};
// `client_id` repeats the customer's id, which ties the address to that customer.
const QJsonObject kCustomerAddress {{u"sync_id"_s, u"c7000000-0000-4000-8000-0000000000a1"_s},
    {u"restaurant_id"_s, kDemo}, {u"client_id"_s, u"c7000000-0000-4000-8000-000000000001"_s},
    {u"address1"_s, u"Avenida Imaginaria 99"_s}, {u"zip"_s, u"20001"_s}, {u"city"_s, u"Donostia"_s}};
// One hour in milliseconds, far longer than the run, so that no periodic synchronisation starts
// between the checks.
constexpr int kNoTimerMs = 3'600'000;

// Rows come in rowid order, which the check of the product's components relies on.
QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return runTask(DB::query(table, {.where = where, .whereArgs = args, .order = u"rowid"_s}));
}

qsizetype count(const QString &table, const QString &where, const QVariantList &args = {})
{
    return rows(table, where, args).size();
}

} // namespace

// Qt Test calls initTestCase before the first check and cleanupTestCase after the last, wherever
// they stand in the class. A slot ending in `_data` fills the table for the slot of the same name,
// which then runs once for each row. Most checks read the database that initTestCase filled, so a
// check that changed it would affect those after it.
class TestDemoRestaurant : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinHosts> _hosts;
    // Documents folder and database of the run; made before the sign-in and the download, which
    // write there.
    std::unique_ptr<TestDbEnv> _env;
    // SyncProvider is handed this clock by reference, so the clock is released after it.
    std::unique_ptr<FakeClock> _clock;
    std::unique_ptr<SyncProvider> _sync;
    // The token issued at sign-in, kept so that the log can be searched for it.
    QString _token;

private slots:
    // Each account signs in with its password and sees its restaurants in
    // the server's order.
    void accountsSignIn_data()
    {
        // The columns are declared in the order in which each row below streams its values; the
        // types must match those fetched in the test.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("restaurants");

        const QStringList demo {kDemo};
        QTest::newRow("owner of one") << u"demo@quelby.test"_s << u"demo-secret"_s << 1 << demo;
        // The order of the ids counts, as the lists are compared element by element.
        QTest::newRow("owner of several")
            << u"chain@quelby.test"_s << u"chain-secret"_s << 1 << QStringList {kCasa, kTrattoria, kDemo};
        QTest::newRow("manager") << u"manager@quelby.test"_s << u"manager-secret"_s << 2 << demo;
        QTest::newRow("cashier") << u"cashier@quelby.test"_s << u"cashier-secret"_s << 3 << demo;
        QTest::newRow("courier") << u"rider@quelby.test"_s << u"rider-secret"_s << 4 << demo;
        QTest::newRow("kitchen") << u"cook@quelby.test"_s << u"cook-secret"_s << 5 << demo;
        QTest::newRow("reservation") << u"booking@quelby.test"_s << u"booking-secret"_s << 7 << demo;
        // The older accounts keep their restaurants.
        QTest::newRow("first owner") << u"owner@quelby.test"_s << u"owner-secret"_s << 1
                                     << QStringList {kCasa, kTrattoria};
        QTest::newRow("first waiter")
            << u"waiter@quelby.test"_s << u"waiter-secret"_s << 3 << QStringList {kCasa};
    }

    void accountsSignIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, role);
        QFETCH(QStringList, restaurants);

        // A state of this check's own, so the sign-ins here are not made on the servers that the
        // other checks use.
        standin::StandinState state;
        const QJsonObject user = state.accounts()
                                     .authenticate({{u"email"_s, email}, {u"password"_s, password}})
                                     .value(u"user"_s)
                                     .toObject();
        // An answer without a user would read as role 0, which no row expects, so a refused
        // sign-in fails here.
        QCOMPARE(user.value(u"role_id"_s).toInt(), role);
        const auto account = state.accounts().accountOf(user.value(u"token"_s).toString());
        // The account is dereferenced below, so the check has to stop here when the token leads to
        // none.
        QVERIFY(account);
        QStringList listed;
        const QJsonArray items = state.restaurants().listRestaurants(*account).value(u"items"_s).toArray();
        for (const QJsonValue &item : items)
            listed.append(item.toObject().value(u"id"_s).toString());
        QCOMPARE(listed, restaurants);
    }

    // Whoever can sign a terminal in to a restaurant is on that restaurant's
    // staff list: the PIN list offers them and lets them back in, and only
    // they can sign the terminal out again.
    void everyAccountIsStaffOfEachOfItsRestaurants()
    {
        // Reads the fixture files themselves, not the server's answers, to compare the two lists
        // at their source.
        const QString dir = qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR") + u"/tools/standin/fixtures/"_s;
        // Gives an empty object for a file that cannot be opened or parsed; the check below turns
        // that into a failure.
        const auto read = [&dir](const QString &name) {
            QFile file(dir + name);
            if (!file.open(QIODevice::ReadOnly))
                return QJsonObject {};
            return QJsonDocument::fromJson(file.readAll()).object();
        };
        const QJsonArray accounts = read(u"accounts.json"_s).value(u"accounts"_s).toArray();
        const QJsonObject settings = read(u"settings.json"_s).value(u"settings"_s).toObject();
        // With empty data the loops would run zero times and the test would pass without checking
        // anything, so this stops it and prints the folder.
        QVERIFY2(!accounts.isEmpty() && !settings.isEmpty(), qPrintable(dir));
        for (const QJsonValue &value : accounts) {
            const QJsonObject account = value.toObject();
            // These two never get past the e-mail sign-in.
            if (account.value(u"blocked"_s).toBool() || account.value(u"captcha"_s).toBool())
                continue;
            const QString id = account.value(u"id"_s).toString();
            for (const QJsonValue &restaurant : account.value(u"restaurants"_s).toArray()) {
                bool listed = false;
                // A restaurant missing from the settings gives an empty staff list, and so fails
                // below like a missing person.
                const QJsonArray staff
                    = settings.value(restaurant.toString()).toObject().value(u"users"_s).toArray();
                // Once a match is found `listed` stays true, whatever entries follow.
                for (const QJsonValue &user : staff)
                    listed = listed || user.toObject().value(u"id"_s).toString() == id;
                QVERIFY2(listed,
                    qPrintable(account.value(u"email"_s).toString() + u" at "_s + restaurant.toString()));
            }
        }
    }

    // One sign-in and one download serve every check below: they only read.
    void initTestCase()
    {
        _hosts = std::make_unique<StandinHosts>();
        // Every host name resolves to loopback, so look-ups need no real name server.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        _env = std::make_unique<TestDbEnv>();
        LogHelper::instance().cleanFile();
        // The restaurant's customers, as another terminal uploaded them.
        standin::StandinState &state = _hosts->balancer().state();
        // A second token for the same account plays the other terminal. The upload goes straight
        // into the server's state and must come before the download, which is to bring these
        // customers to this terminal.
        state.addToken(u"other-terminal"_s, u"demo@quelby.test"_s);
        state.restaurants().ordersUpload(*state.accounts().accountOf(u"other-terminal"_s), kDemo,
            QJsonObject {{u"clients"_s, QJsonArray {kDemoCustomer}},
                {u"client_address"_s, QJsonArray {kCustomerAddress}}});
        // A full sign-in, as the sign-in form makes it.
        const PosSession signedIn = runTask(UserApi::login(u"demo@quelby.test"_s, kDemoPassword));
        // Everything below needs the token. When a check fails in initTestCase, Qt Test skips the
        // test functions instead of running them on an empty database.
        QVERIFY(!signedIn.token.isEmpty());
        _token = signedIn.token;
        // Makes the issued token the one Network sends from here on.
        _hosts->signIn(signedIn.token, u"demo@quelby.test"_s);
        _clock = std::make_unique<FakeClock>(QDateTime::currentDateTimeUtc());
        // Both intervals are the long one and the sound callback is empty, so a synchronisation
        // runs when the test asks for it and no sound is played.
        _sync = std::make_unique<SyncProvider>(
            *_clock, kNoTimerMs, SyncProvider::PlaySound {}, std::chrono::milliseconds(kNoTimerMs));
        PosSession s;
        s.id = u"a1000000-0000-4000-8000-000000000101"_s;
        s.roleId = Role::owner;
        s.token = signedIn.token;
        // Expires 86400 seconds, one day, ahead of the real time, so the session stays valid for
        // the whole run.
        s.expires = QDateTime::currentSecsSinceEpoch() + 86400;
        s.restaurantId = kDemo;
        s.deviceId = u"demo-device"_s;
        // The engine needs the session first: it names the restaurant to download and carries the
        // token.
        _sync->setSession(s);
        QVERIFY(runTask(_sync->syncSettings()));
        // The orders synchronisation that follows the download.
        QTRY_VERIFY(!_sync->isSyncing());
    }

    void cleanupTestCase()
    {
        // Released from the user to the used: the engine before its clock, then the database, then
        // the servers. The resolver belongs to the process and is reset last.
        _sync.reset();
        _clock.reset();
        _env.reset();
        _hosts.reset();
        Network::setHostResolver({});
    }

    // The log file (which goes to the server) says what happened, never who
    // the customers are, and never a credential.
    void logHoldsNoPersonalDataOrSecrets()
    {
        // The customers did arrive: the log had them to hand.
        QCOMPARE(count(u"pos_client"_s, u"phone = ?"_s, {kDemoCustomer.value(u"phone"_s)}), 1);
        // A marker line. Finding it again shows that the file read below is the live log, without
        // which the search for forbidden texts would prove nothing.
        loge(u"a line that proves the file is written"_s);
        // Writes out what is still pending, so that the file holds everything logged so far.
        LogHelper::instance().flush();
        QFile file(LogHelper::getFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        QVERIFY(log.contains(u"a line that proves the file is written"_s));
        QStringList forbidden {_token, kDemoPassword};
        for (const QJsonObject &record : {kDemoCustomer, kCustomerAddress}) {
            for (const QString &key : {u"first_name"_s, u"last_name"_s, u"phone"_s, u"email"_s, u"address1"_s,
                     u"tax_id"_s, u"fiscal_address"_s}) {
                // The address record has only some of these keys. A missing one would add an empty
                // text, which every log contains, and the check would fail for no reason.
                if (record.contains(key))
                    forbidden.append(record.value(key).toString());
            }
        }
        // Four digits such as 1111 could occur in a time or an id, so a PIN is searched together
        // with its JSON key, as "pin":"1111. Users without a PIN are left out, since the bare key
        // would match any empty PIN field.
        for (const Row &user : rows(u"pos_user"_s, u"pin != ''"_s))
            forbidden.append(u"\"pin\":\""_s + user.value(u"pin"_s).toString());
        for (const QString &text : std::as_const(forbidden))
            QVERIFY2(!log.contains(text), qPrintable(text));
    }

    // The logo and the menu pictures arrive in their own folder, apart from
    // the database and the log.
    void picturesLandInTheirOwnFolder()
    {
        // An empty path would make QDir mean the working directory, so it is ruled out before the
        // path is used.
        const QString pictures = SyncProvider::picturesDirectory();
        QVERIFY(!pictures.isEmpty());
        QVERIFY(QDir(pictures) != QDir(DB::documentsPath()));
        for (const QString &name : {u"quelby_demo_logo.png"_s, u"360_360_croquettes.png"_s,
                 u"360_360_grilled_steak.png"_s, u"360_360_cheesecake.png"_s}) {
            // Polls for each file, as a picture may still be on its way when the settings are
            // already stored.
            QTRY_VERIFY2(QFileInfo::exists(QDir(pictures).filePath(name)), qPrintable(name));
            QFile file(QDir(pictures).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The first four bytes of the PNG signature, which tell a picture from an error page
            // saved under its name.
            QVERIFY(file.readAll().startsWith("\x89PNG"));
        }
    }

    // A picture name from the server never names one of the program's own files.
    void pictureNamesOfTheProgramAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // Each name belongs to the program; the second differs in case, so an exact comparison of
        // names would not be enough to refuse it.
        QTest::newRow("database") << u"quelby.db"_s;
        QTest::newRow("log, other case") << u"QUELBY_LOGS.TXT"_s;
        QTest::newRow("device id") << u"deviceID.txt"_s;
    }
    void pictureNamesOfTheProgramAreRefused()
    {
        QFETCH(QString, name);
        const QString path = u"/auth/restaurant/"_s + kDemo + u"/i/"_s + name;
        // The server would answer this path with success and a body, so a missing file can only
        // come from the terminal's refusal, not from a failed download.
        _hosts->balancer().setFault(path, standin::Fault::answer(200, "not a picture", "image/png"));
        runTask(SyncProvider::saveRestaurantLogo(kDemo, name));
        // Cleared before the checks, as a failing check returns at once and would leave the fault
        // set for later tests.
        _hosts->balancer().clearFaults();
        // No request at all: the name is refused before anything is fetched.
        QVERIFY(_hosts->balancer().requests(path).isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(SyncProvider::picturesDirectory()).filePath(name)));
        QFile database(QDir(DB::documentsPath()).filePath(u"quelby.db"_s));
        QVERIFY(database.open(QIODevice::ReadOnly));
        // An SQLite file begins with these 15 characters and a zero byte, so the database has not
        // been overwritten.
        QVERIFY(database.read(15) == "SQLite format 3");
    }

    void storesTheRestaurantAndItsCounters()
    {
        const QList<Row> restaurant = rows(u"pos_restaurant"_s, u"id = ?"_s, {kDemo});
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(restaurant.size(), 1);
        QCOMPARE(restaurant.first().value(u"name"_s).toString(), u"Quelby Demo"_s);
        QCOMPARE(restaurant.first().value(u"order_series"_s).toString(), u"D"_s);
        // The waiter shifts are switched on, so both shift forms show.
        QVERIFY(restaurant.first().value(u"experimental"_s).toString().contains(u"\"salary\":true"_s));
    }

    void storesEveryKindOfMenuEntry_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("expected");

        // Ends in AND, so each row has to add a condition of its own; "every entry" adds 1 = 1 for
        // that reason.
        const QString mine = u"restaurant_id = '"_s + kDemo + u"' AND "_s;
        // The counts overlap and do not add up to the last one: the multi-component product, for
        // example, is counted again under "with options".
        QTest::newRow("categories") << mine + u"parent_id = '"_s + kZero + u"'"_s << 6;
        QTest::newRow("options") << mine + u"is_option = 1"_s << 10;
        QTest::newRow("extras in a modifier category")
            << mine + u"is_option = 0 AND dictionary_category_id > 0"_s << 9;
        QTest::newRow("weighed") << mine + u"is_weight = 1"_s << 2;
        QTest::newRow("multi-component") << mine + u"multicomponent = 1 AND with_option = 1"_s << 1;
        QTest::newRow("custom price") << mine + u"is_custom_price = 1"_s << 1;
        QTest::newRow("with options") << mine + u"with_option = 1"_s << 4;
        // Searches the stored tax text for the name anywhere in it, so it counts entries that
        // carry this tax at whatever rate.
        QTest::newRow("taxed products") << mine + u"tax_data LIKE '%IVA%'"_s << 35;
        QTest::newRow("every entry") << mine + u"1 = 1"_s << 41;
    }

    void storesEveryKindOfMenuEntry()
    {
        QFETCH(QString, where);
        QFETCH(int, expected);
        QCOMPARE(count(u"pos_menu"_s, where), expected);
    }

    void theMultiComponentProductHasItsComponents()
    {
        const QList<Row> product
            = rows(u"pos_menu"_s, u"multicomponent = 1 AND restaurant_id = ?"_s, {kDemo});
        QCOMPARE(product.size(), 1);
        const QString id = product.first().value(u"id"_s).toString();
        QStringList components;
        // The components are options whose parent is the product. They come in the order they were
        // stored, so the comparison below also checks their sequence.
        for (const Row &row : rows(u"pos_menu"_s, u"parent_id = ? AND is_option = 1"_s, {id}))
            components.append(row.value(u"name"_s).toString());
        QCOMPARE(components, (QStringList {u"First course"_s, u"Second course"_s, u"Dessert"_s}));
    }

    void storesStaffOfEveryRoleWithTheirPins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("pin");

        QTest::newRow("owner") << u"Dana Demo"_s << 1 << u"1111"_s;
        QTest::newRow("manager") << u"Marta Manager"_s << 2 << u"2222"_s;
        QTest::newRow("cashier") << u"Carlos Cashier"_s << 3 << u"3333"_s;
        // Same role number as the cashier; the two differ only in name and PIN.
        QTest::newRow("waiter") << u"Wendy Waiter"_s << 3 << u"3434"_s;
        QTest::newRow("courier") << u"Rui Rider"_s << 4 << u"4444"_s;
        QTest::newRow("kitchen") << u"Kai Cook"_s << 5 << u"5555"_s;
        QTest::newRow("reservation") << u"Rosa Reservations"_s << 7 << u"7777"_s;
        QTest::newRow("user") << u"Uma User"_s << 0 << u"6666"_s;
        QTest::newRow("admin") << u"Adam Admin"_s << 10 << u"9999"_s;
        QTest::newRow("owner of several") << u"Chris Chain"_s << 1 << u"1212"_s;
        // A null string equals an empty one in the comparison, so this row expects the column to
        // be empty.
        QTest::newRow("new waiter without a PIN") << u"Nico New"_s << 3 << QString();
    }

    void storesStaffOfEveryRoleWithTheirPins()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, pin);
        const QList<Row> user = rows(u"pos_user"_s, u"name = ?"_s, {name});
        // The name must be unique among the staff, as the lines below look at the first match
        // only.
        QCOMPARE(user.size(), 1);
        QCOMPARE(user.first().value(u"role_id"_s).toInt(), role);
        QCOMPARE(user.first().value(u"pin"_s).toString(), pin);
        // The column holds this one id and nothing else, also for the owner of several
        // restaurants.
        QCOMPARE(user.first().value(u"restaurant_ids"_s).toString(), kDemo);
    }

    void theCookWatchesBothStations()
    {
        const QList<Row> cook = rows(u"pos_user"_s, u"name = ?"_s, {u"Kai Cook"_s});
        QCOMPARE(cook.size(), 1);
        // Compared as stored text, so the order of the two stations and the lack of a space
        // between them count.
        QVERIFY(cook.first().value(u"stations"_s).toString().contains(u"[31,32]"_s));
        QCOMPARE(count(u"pos_station"_s, u"restaurant_id = ?"_s, {kDemo}), 2);
    }

    void storesTheFloorPlanAndTheTill_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("expected");

        // The test appends its restaurant condition with AND, so a row without a filter of its own
        // still needs a true one.
        QTest::newRow("areas") << u"pos_area"_s << u"1 = 1"_s << 3;
        QTest::newRow("tables") << u"pos_table"_s << u"1 = 1"_s << 14;
        QTest::newRow("bar-mode tables") << u"pos_table"_s << u"enable_bar_mode = 1"_s << 2;
        QTest::newRow("payment types") << u"pos_payment_type"_s << u"display_pos = 1"_s << 3;
        QTest::newRow("order types") << u"pos_order_type"_s << u"1 = 1"_s << 3;
        QTest::newRow("modifier categories") << u"pos_dictionary_category"_s << u"1 = 1"_s << 2;
        QTest::newRow("finance categories") << u"pos_finance_category"_s << u"display_pos = 1"_s << 2;
        QTest::newRow("pos configuration")
            << u"pos_config"_s << u"uses_cash_shifts_closing = 1 AND use_option_categories = 1"_s << 1;
        QTest::newRow("receipt configuration") << u"pos_receipt_config"_s << u"company_name != ''"_s << 1;
    }

    void storesTheFloorPlanAndTheTill()
    {
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(int, expected);
        // Every settings table holds the demo restaurant's rows only.
        QCOMPARE(count(table, where + u" AND restaurant_id = '"_s + kDemo + u"'"_s), expected);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// the class because Q_OBJECT stands in a source file here.
QTEST_GUILESS_MAIN(TestDemoRestaurant)
#include "tst_demo_restaurant.moc"
