// The payment method panel of delivered and picked-up orders against fixture
// orders: what it shows for each stored method, the taps that store a method,
// its amounts, and the orders it must not change.
#include "l10n/app_localizations.h"
#include "order_terminal.h"
#include "screens/payment/payment_method.h"
#include "widget/snack_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(quelby::PosPaymentMethod)

namespace {

// What the panel shows: heading or link, then the tiles on show with a "*"
// for a selected one and a "-" for a disabled one.
QString shown(const PaymentMethod *panel)
{
    // For example "link Cash*-" means that the link replaces the heading, the cash tile is on
    // show, selected and disabled, and the card tile is hidden. isVisibleTo() asks about the panel
    // alone, so the result does not depend on the window being on screen.
    QStringList parts {panel->heading()->isVisibleTo(panel) ? u"heading"_s : u"link"_s};
    for (const PaymentMethodItem *item : {panel->cashItem(), panel->cardItem()}) {
        if (!item->isVisibleTo(panel))
            continue;
        parts.append(item->text() + (item->isSelected() ? u"*"_s : QString())
            + (item->isDisabledFlag() ? u"-"_s : QString()));
    }
    return parts.join(u' ');
}

} // namespace

// Each call of open() builds a fresh terminal with its own window, providers and engine, and
// _orderId names the one order in it. cleanup() takes them down after every data row.
class TestPaymentMethod : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    QString _orderId;

    // An open order of the type with two lines of 10.00, one discounted,
    // edited in its row before the engine loads it.
    PaymentMethod *open(qint64 orderType, const Row &orderEdit = {}, const QList<Row> &invoices = {})
    {
        _t = std::make_unique<OrderTerminal>();
        _t->signIn(Role::manager);
        PosOrderItem discounted = OrderTerminal::line(u"Pizza"_s, 10);
        // The discount makes the two possible sums differ: 20.00 before discounts and 18.00 after.
        discounted.discount = 2;
        _orderId = _t->addOrder(orderType, {OrderTerminal::line(u"Soup"_s, 10), discounted});
        // The edit goes to the database before getOrder() reads the order, so the engine sees it
        // as stored data and the panel as its starting state.
        if (!orderEdit.isEmpty())
            runTask(DB::update(u"pos_order"_s, u"id"_s, _orderId, orderEdit));
        QList<Row> rows;
        // Copied by value because the order's id exists only now; the rows from the data table
        // cannot carry it.
        for (Row invoice : invoices) {
            invoice.insert(u"order_id"_s, _orderId);
            invoice.insert(u"restaurant_id"_s, _t->restaurantId);
            rows.append(invoice);
        }
        if (!rows.isEmpty())
            insertRows(u"pos_invoice"_s, rows);
        runTask(_t->tree->restaurant().getRestaurant());
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder));
        auto *panel = new PaymentMethod(*_t->tree, *_t->engine);
        _t->window->get()->pushPage(panel);
        settle();
        return panel;
    }

    qint64 storedMethod() const
    {
        // Reads the database and not the engine, so the tests see what was really stored. The
        // order must exist, as first() needs a row.
        return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {_orderId}}))
            .first()
            .value(u"payment_method"_s)
            .toLongLong();
    }

private slots:
    void cleanup()
    {
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        if (_t) {
            // The panel was built on references to the tree and the engine, so it is replaced by
            // an empty page and pending loads are drained before the terminal goes.
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
        }
        _t.reset();
    }

    void showsTheChosenMethod_data()
    {
        QTest::addColumn<Row>("orderEdit");
        QTest::addColumn<QList<Row>>("invoices");
        QTest::addColumn<QString>("expected");
        const auto method = [](PosPaymentMethod m) { return Row {{u"payment_method"_s, enumCode(m)}}; };
        QTest::newRow("none") << method(PosPaymentMethod::none) << QList<Row> {} << u"heading Cash Card"_s;
        QTest::newRow("cash") << method(PosPaymentMethod::cash) << QList<Row> {} << u"link Cash*"_s;
        QTest::newRow("card") << method(PosPaymentMethod::card) << QList<Row> {} << u"link Card*"_s;
        // A method that has no tile here: the link shows that something was chosen, yet both tiles
        // stay on show and neither is selected.
        QTest::newRow("bonus") << method(PosPaymentMethod::bonus) << QList<Row> {} << u"link Cash Card"_s;
        QTest::newRow("outside channel") << Row {{u"payment_method"_s, 1}, {u"external_system"_s, u"glovo"_s}}
                                         << QList<Row> {} << u"link Cash*-"_s;
        // A paid order shows how it was paid: the first paid invoice's
        // method, not the one chosen before.
        const auto invoice = [](const QString &id, InvoiceStatus status, PosPaymentMethod m) {
            return Row {{u"id"_s, id}, {u"status"_s, enumCode(status)}, {u"payment_method"_s, enumCode(m)},
                {u"amount"_s, 18.0}};
        };
        // Here i0 is removed and skipped, i1 is the first paid one and gives Card, and i2 comes
        // too late to count. The cash stored on the order itself is ignored, and the tile is
        // disabled because the order is closed.
        QTest::newRow("paid by card, chosen cash")
            << Row {{u"payment_method"_s, 1}, {u"status"_s, enumCode(OrderStatus::paid)}}
            << QList<Row> {invoice(u"i0"_s, InvoiceStatus::removed, PosPaymentMethod::cash),
                   invoice(u"i1"_s, InvoiceStatus::paid, PosPaymentMethod::card),
                   invoice(u"i2"_s, InvoiceStatus::paid, PosPaymentMethod::cash)}
            << u"link Card*-"_s;
        // With no invoice to tell how it was paid, the panel falls back to the method stored on
        // the order.
        QTest::newRow("paid without invoice")
            << Row {{u"payment_method"_s, 1}, {u"status"_s, enumCode(OrderStatus::paid)}} << QList<Row> {}
            << u"link Cash*-"_s;
    }

    void showsTheChosenMethod()
    {
        QFETCH(Row, orderEdit);
        QFETCH(QList<Row>, invoices);
        QFETCH(QString, expected);
        PaymentMethod *panel = open(1, orderEdit, invoices);
        QCOMPARE(shown(panel), expected);
        // A closed order's link neither reacts nor looks live.
        if (panel->closed()) {
            // The stored method is compared with its value before the click, since the rows differ
            // in what they store. settle() gives a wrongly started store the time to show.
            const qint64 before = storedMethod();
            panel->link()->click();
            settle();
            QVERIFY(!panel->busy());
            QCOMPARE(storedMethod(), before);
        }
    }

    void tapsStoreTheMethod()
    {
        PaymentMethod *panel = open(1);
        panel->cashItem()->click();
        // The database is checked first, then the panel, as both follow the tap asynchronously.
        // The stored codes seen here are 1 for cash, 0 for none and 2 for card; the link takes the
        // choice back to none.
        QTRY_COMPARE(storedMethod(), 1);
        QTRY_COMPARE(shown(panel), u"link Cash*"_s);
        QCOMPARE(_t->engine->order()->paymentMethod, PosPaymentMethod::cash);
        panel->link()->click();
        QTRY_COMPARE(storedMethod(), 0);
        QTRY_COMPARE(shown(panel), u"heading Cash Card"_s);
        panel->cardItem()->click();
        QTRY_COMPARE(storedMethod(), 2);
        QTRY_COMPARE(shown(panel), u"link Card*"_s);
    }

    void aSecondTapWhileStoringIsIgnored()
    {
        PaymentMethod *panel = open(1);
        panel->cashItem()->click();
        // Checked right after the click, before the event loop runs again: the panel must block
        // further taps at once, not when the store ends.
        QVERIFY(panel->busy());
        QVERIFY(panel->cardItem()->isDisabledFlag());
        panel->cardItem()->click();
        QTRY_VERIFY(!panel->busy());
        drainLoads();
        // A second store would have left 2 for card, and the loads are drained first so that a
        // late one would be seen.
        QCOMPARE(storedMethod(), 1);
    }

    void amountsBeforeDiscountsAndTheDeliveryRow_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<bool>("deliveryRow");
        QTest::newRow("pick-up") << qint64(1) << false;
        QTest::newRow("delivery") << qint64(2) << true;
    }

    void amountsBeforeDiscountsAndTheDeliveryRow()
    {
        QFETCH(qint64, orderType);
        QFETCH(bool, deliveryRow);
        // The delivery price is set for both order types, so the hidden row of the pick-up order
        // is due to its type and not to a missing price.
        PaymentMethod *panel = open(orderType, {{u"delivery_price"_s, 3.5}});
        // Two lines of 10.00, without the 2.00 discount on one of them and without the 3.50 of
        // delivery.
        QCOMPARE(panel->totalValue()->text(), u"20.00 EUR"_s);
        QCOMPARE(panel->deliveryRow()->isVisibleTo(panel), deliveryRow);
        if (deliveryRow)
            QCOMPARE(panel->deliveryValue()->text(), u"3.50 EUR"_s);
    }
};

QTEST_MAIN(TestPaymentMethod)
#include "tst_payment_method.moc"
