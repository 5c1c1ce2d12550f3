#pragma once

// Drives the real application root, as staff would, against the stand-in
// server and the stand-in printers on 127.0.0.1. A terminal is the program's
// files (database, settings, logs) plus one run of the program on them; the
// database is process-wide, so terminals of one test take turns: the one in
// use ends its run and closes its database before another starts.

#include "fake_platform.h"
#include "screens/functions/functions_list.h"
#include "standin_hosts.h"
#include "standin_printer.h"
#include "test_db_env.h"
#include "widget/navigator.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quelby {
class AppRoot;
class MenuScreen;
class NumericPad;
class OrderProvider;
class OrderScreen;
class PaymentDojo;
class PaymentForm;
class SettingsPrinter;
} // namespace quelby

namespace quelby::test {

// The demo restaurant of the stand-in and what its staff sign in with.
inline const QString kDemoRestaurant = QStringLiteral("5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03");
inline const QString kDemoPin = QStringLiteral("2468");
// The demo restaurant's staff who sign in again by their PIN.
inline const QString kDemoManager = QStringLiteral("a1000000-0000-4000-8000-000000000102");
inline const QString kDemoCashier = QStringLiteral("a1000000-0000-4000-8000-000000000103");
inline const QString kDemoRider = QStringLiteral("a1000000-0000-4000-8000-000000000105");
inline const QString kDemoCook = QStringLiteral("a1000000-0000-4000-8000-000000000106");
// The owner of the demo restaurant and of the two older ones.
inline const QString kChainOwner = QStringLiteral("a1000000-0000-4000-8000-000000000111");
// The demo restaurant's card terminal at the till.
inline const QString kDemoCardTerminal = QStringLiteral("tid-demo-till-01");
// A request to the server; a synchronisation round runs every 15 seconds.
constexpr int kServerWaitMs = 20000;
constexpr int kSyncWaitMs = 40000;

// Taps the middle of the control.
void tap(QWidget *control);
// Presses the keys of a numeric pad, one after the other.
void pressKeys(NumericPad *pad, const QStringList &keys);

// A dish as staff find it on the menu: its category card, then its own.
struct Dish
{
    QString category;
    QString name;
};

// One run of the program on a terminal's files: the root in a shown window,
// started as the program starts it.
struct AppRun
{
    std::unique_ptr<QWidget> window;
    AppRoot *root = nullptr;

    AppRun(AppContext &context, QSize size);
    ~AppRun();

    Navigator *navigator() const;
    QString route() const;
    template <class T> T *page() const
    {
        Navigator *n = navigator();
        return n ? qobject_cast<T *>(n->currentPage()) : nullptr;
    }
};

// The stand-in server with both hosts, a kitchen and a receipt printer, and
// every name the terminal looks up resolved to this machine.
class E2eService
{
public:
    E2eService();
    ~E2eService();

    StandinHosts hosts;
    standin::StandinPrinter kitchen;
    standin::StandinPrinter receipts;

    // The server's copy of a record of the demo restaurant (or another).
    std::optional<QJsonObject> record(
        const QString &kind, const QString &id, const QString &restaurant = kDemoRestaurant);
    // The server holds the order as paid, with every invoice of it stored
    // in this terminal's database held paid.
    bool paidOnServer(const QString &orderId, const QString &restaurant = kDemoRestaurant);
    // How many order uploads carried the text (an id, say), on either host.
    int uploadsCarrying(const QString &text);

    // The document as text, and the cash drawer pulses in the documents.
    static QString rendering(const QByteArray &document);
    static int drawerPulses(const QList<QByteArray> &documents);
};

class E2eTerminal
{
public:
    explicit E2eTerminal(QSize size = QSize(1280, 800));
    ~E2eTerminal();
    E2eTerminal(const E2eTerminal &) = delete;
    E2eTerminal &operator=(const E2eTerminal &) = delete;

    FakePlatform &platform() { return *_platform; }
    AppRun *run() const { return _run.get(); }
    QWidget *window() const { return _run ? _run->window.get() : nullptr; }
    Navigator *navigator() const;
    QString route() const { return _run ? _run->route() : QString(); }
    template <class T> T *page() const { return _run ? _run->template page<T>() : nullptr; }

    // Starts the program on this terminal's files (after `end` of any other).
    void start();
    // Ends the run as the program ends: the work under way is let finish,
    // then the database is closed, so another terminal may start.
    void end();

    // A fresh install: the start page, the e-mail sign-in (and the choice of
    // `restaurant`, by its name, for an account of several), a new PIN typed
    // twice, and the shift opened as it stands. Ends on `landing`.
    void signInFresh(const QString &email, const QString &password, const QString &landing,
        const QString &restaurant = {});
    // The same from the sign-in page on show (after a sign-out, say); an
    // account whose staff row this terminal holds already types that row's
    // PIN (`pin`).
    void signInHere(const QString &email, const QString &password, const QString &landing,
        const QString &restaurant = {}, const QString &pin = kDemoPin);
    // A run on files with a stored session: the staff member picks herself
    // and types her PIN. Ends on `landing`.
    void signInAgain(const QString &userId, const QString &landing);
    // The same in the run under way, from its start or sign-in page.
    void signInAgainHere(const QString &userId, const QString &landing);

    void openTab(const QString &label);
    void openFunction(FunctionsList::Tile tile);
    // Back through the pages to the route.
    void backTo(const QString &wanted);
    // Opens the order from the orders list on show.
    void openOrder(const QString &orderId);

    // Where taking an order ends: on the order, or back on the orders list.
    enum class EndOn { order, list };
    // From the orders list: a new order of the type named in the new-order
    // menu ("Pick-up", "Delivery"), on its receipt tab, with one of each dish
    // (each taken from the menu's categories, which show again after it).
    // Returns its id, empty when a step failed.
    QString takeOrder(const QString &type, const QList<Dish> &dishes, EndOn end = EndOn::order);

    OrderProvider *engine() const;
    OrderScreen *orderScreen() const;
    MenuScreen *menu() const;
    // Taps the menu card of the entry, in the category shown.
    void tapCard(const QString &name);
    // Guests seated at the table on the floor plan (the guest count as its
    // menu offers it): the new order on show. Returns its id, empty when a
    // step failed.
    QString seatAt(const QString &tableId, const QString &guests = QStringLiteral("2"));
    // The payment page of the order on show, loaded; null when it failed.
    PaymentForm *openPayment();
    // The payment page of the order (opened from the orders list on show)
    // with its whole amount on the card field, ready to pay; null when a
    // step failed.
    PaymentForm *openCardPayment(const QString &orderId);
    // The payment page of one bill of the split order on show, chosen in
    // the cart's split view; null when a step failed.
    PaymentForm *openBillPayment(qint64 person);
    // The bill of that person in cash: the card field cleared, the keys
    // typed on the cash field, paid, and the change shown (that text) taken
    // with "OK"; the order then ends on the orders list.
    void payBillInCash(qint64 person, double due, const QStringList &keys, const QString &changeShown);
    // Presses the entry of the order's action menu with that text.
    void pressOrderAction(const QString &text);
    // The card terminal's dialog, when shown.
    static PaymentDojo *dojo();
    // The card terminal's dialog, once shown, followed to the terminal's
    // approval and closed with its "OK": the payment or refund counts.
    void approveOnCardTerminal();

    // The device settings as a till is set up: a kitchen printer for the
    // kitchen station and a receipt printer with the cash drawer, found by
    // the network search on their loopback ports.
    void setUpPrinters(standin::StandinPrinter &kitchen, standin::StandinPrinter &receipts);
    // The device's card terminal, as the manager chose it.
    void chooseCardTerminal(const QString &terminalId);
    // The restaurant's card terminal picked on the settings page, as staff
    // pick it (the terminals listed by the server). Ends on that page.
    void pickCardTerminal(const QString &terminalId);

    // One orders synchronisation round started now, as the 15-second timer
    // starts it, after any round under way; true when it went through.
    // Tests run rounds so, and never idle until the timer comes round.
    bool syncRound();
    // Rounds one after the other until `done` holds; false when it still
    // does not after `timeoutMs`.
    bool syncUntil(const std::function<bool()> &done, int timeoutMs = kSyncWaitMs);

private:
    void connectPrinter(SettingsPrinter *form, standin::StandinPrinter &printer);

    QSize _size;
    std::unique_ptr<TestDbEnv> _env;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<AppRun> _run;
};

} // namespace quelby::test
