/*
 * Builds fixed print data in two halves: printContext gives the restaurant's side, receiptTask one
 * order's lines, sums and payments. The halves are tied by ids alone: tableOrder names table t1
 * and waiter u1, which printContext defines, so an id changed in one must change in the other.
 * Each call returns a new value with constant dates, which a caller may alter. longReceiptTask
 * starts from receiptTask, and orderLine makes the lines of both.
 */
#pragma once

// Documents to print in tests and benchmarks: a restaurant with everything a
// receipt can show, and orders of each kind. Header-only.
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"
#include "models/printer_settings.h"
#include "printer/print_context.h"

#include <QDateTime>

namespace quelby::test {

inline PrinterSettings networkPrinter(PrinterPaperSize paper = PrinterPaperSize::mm80)
{
    PrinterSettings printer;
    printer.id = 1;
    printer.printer = true;
    printer.printerType = PrinterType::wifi;
    // The loopback address keeps a print job on this machine, where a test can listen for it.
    printer.printerWifi = QStringLiteral("127.0.0.1");
    printer.paperSize = paper;
    return printer;
}

// "Café Ñandú" in Bilbao: address block, tax id, order numbers, comments,
// customer lines, Wi-Fi access and suggested tips switched on; a 10 %
// service charge; table 7 on the terrace; Wendy waits, Rui rides.
inline PrintContext printContext(const AppLocalizations *catalogue = nullptr)
{
    PrintContext context;
    // The pointer is stored as given, and may be null; a catalogue passed in should outlive the
    // context.
    context.catalogue = catalogue;
    PosRestaurant restaurant;
    restaurant.id = QStringLiteral("r1");
    restaurant.name = QStringLiteral("Café Ñandú");
    restaurant.taxId = QStringLiteral("B95123456");
    restaurant.tips = {10, 15};
    restaurant.languageApp = QStringLiteral("es");
    restaurant.experimental = PosExperimental {};
    context.restaurant = restaurant;

    PosReceiptConfig config;
    config.printAddress = true;
    config.address = QStringLiteral("Calle Mayor 5");
    config.city = QStringLiteral("Bilbao");
    config.zip = QStringLiteral("48001");
    config.phone = QStringLiteral("944 000 111");
    config.printNumber = true;
    config.printComment = true;
    config.printClient = true;
    config.printWifi = true;
    config.wifiLogin = QStringLiteral("Nandu-Guest");
    config.wifiPassword = QStringLiteral("cafe2024");
    config.tipsAmounts = true;
    context.receiptConfig = config;

    PosConfig pos;
    pos.showGuestCount = true;
    context.posConfig = pos;

    PosPaymentType cash;
    cash.paymentMethod = 1;
    cash.name = QStringLiteral("Efectivo");
    PosPaymentType card;
    card.paymentMethod = 2;
    card.name = QStringLiteral("Tarjeta");
    // The map's key and the paymentMethod number inside each entry name the same method twice;
    // keep them in step, since the invoices of receiptTask refer to the enum.
    context.paymentTypes = {{PosPaymentMethod::cash, cash}, {PosPaymentMethod::card, card}};

    PosOrderType pickUp;
    pickUp.orderType = 1;
    pickUp.name = QStringLiteral("Para llevar");
    PosOrderType delivery;
    delivery.orderType = 2;
    delivery.name = QStringLiteral("Domicilio");
    context.orderTypes = {pickUp, delivery};

    context.waiters = {PosUser(QStringLiteral("u1"), QStringLiteral("Wendy Waiter"), Role::waiter, 1),
        PosUser(QStringLiteral("c1"), QStringLiteral("Rui Rider"), Role::courier, 1)};
    PosTable table;
    table.id = QStringLiteral("t1");
    table.name = QStringLiteral("7");
    table.areaId = QStringLiteral("a1");
    context.tables.insert(table.id, table);
    PosArea area;
    area.id = QStringLiteral("a1");
    area.name = QStringLiteral("Terraza");
    context.areas.insert(area.id, area);
    context.serviceCharge = 10;
    context.paymentSiteUrl = QStringLiteral("https://pay.example.test");
    // A fixed moment, five minutes after the order's last update, so that output showing the time
    // does not vary between runs.
    context.now = QDateTime(QDate(2024, 5, 1), QTime(13, 30));
    return context;
}

// The localId does double duty: it also forms the menu id ("l1" gives "menu-l1"), and receiptTask
// keys its options by it, so it must be unique within a task.
inline PosOrderItem orderLine(
    const QString &localId, const QString &name, double price, qint64 quantity, qint64 grouping = 0)
{
    PosOrderItem line(QStringLiteral("menu-") + localId, name, price, quantity, 1);
    line.localId = localId;
    line.grouping = grouping;
    return line;
}

inline PosOrder tableOrder()
{
    PosOrder order(QStringLiteral("o-2024-0001"));
    order.code = QStringLiteral("A-17");
    order.tableId = QStringLiteral("t1");
    order.userId = QStringLiteral("u1");
    order.guestCount = 2;
    order.created = QStringLiteral("2024-05-01 13:04:05");
    order.updated = QStringLiteral("2024-05-01 13:25:00");
    order.comment = QStringLiteral("Sin cebolla, por favor");
    order.status = OrderStatus::paid;
    return order;
}

// Two guests: a dish with a doubled option, a name that wraps, a
// three-course set menu (components, one with an option), and half a drink.
inline PrintTask receiptTask(const PosOrder &order = tableOrder())
{
    // A caller's own order changes only the order and the task's id; the lines, sums and payments
    // below stay the same.
    PrintTask task(order.id, PrintTaskType::receipt);
    task.order = order;

    PosOrderItem penguin
        = orderLine(QStringLiteral("l1"), QStringLiteral("Pingüino de chocolate"), 3.5, 2, 1);
    // Four portions over two desserts make the option doubled: two on each.
    PosOrderItem cheese = orderLine(QStringLiteral("l1o"), QStringLiteral("Extra queso"), 0.5, 4, 1);
    PosOrderItem burger = orderLine(QStringLiteral("l2"), QStringLiteral("Hamburguesa doble y"), 9.9, 1, 1);

    PosOrderItem soup
        = orderLine(QStringLiteral("l3"), QStringLiteral("Menú del día[nbsp]Sopa de ajo"), 12, 1, 2);
    // Both components carry the same componentId, which must equal the key they get in
    // task.members.
    soup.componentId = QStringLiteral("m1");
    PosOrderItem steak
        = orderLine(QStringLiteral("l4"), QStringLiteral("Menú del día[nbsp]Filete de ternera"), 2, 1, 2);
    steak.componentId = QStringLiteral("m1");
    steak.isFragment = true;
    steak.weight = 250;
    PosOrderItem medium = orderLine(QStringLiteral("l4o"), QStringLiteral("Punto medio"), 0, 1, 2);

    PosOrderItem cola = orderLine(QStringLiteral("l5"), QStringLiteral("Coca-Cola 0,5l"), 2.2, 1, 2);
    cola.split = 2;

    // The lines are copied in here, so their fields must be set before this point.
    task.items = {penguin, burger, soup, steak, cola};
    task.members.insert(QStringLiteral("m1"), {soup, steak});
    task.options.insert(ItemId(QStringLiteral("l1")), {cheese});
    task.options.insert(ItemId(QStringLiteral("l4")), {medium});

    // The sums follow from the lines without the options: 7 + 9.9 + 12 + 2 + 1.1 (half the cola) =
    // 32. Less 1.0 and 0.5 that is 30.5; the context's 10 % service charge adds 3.05, which gives
    // 33.55. A changed price or quantity needs all of these worked out again.
    task.subtotal = 32.0;
    task.discounts = 1.0;
    task.discountsPromo = 0.5;
    PosTaxData vat;
    vat.name = QStringLiteral("IVA");
    vat.taxType = TaxType::valueAdded;
    vat.percent = 10;
    // The tax is contained in the 30.5 left after discounts: 30.5 - 30.5 / 1.1 = 2.77.
    vat.amount = 2.77;
    task.taxData = {vat};
    task.serviceCharge = 3.05;
    task.total = 33.55;
    task.tips = 1.0;

    // The two amounts meet the total: 20 + 13.55 = 33.55. The change and the card's tip stand
    // outside that sum, and the tip equals task.tips.
    PosInvoice cash;
    cash.paymentMethod = PosPaymentMethod::cash;
    cash.amount = 20;
    cash.change = 1.45;
    cash.status = InvoiceStatus::paid;
    PosInvoice card;
    card.paymentMethod = PosPaymentMethod::card;
    card.amount = 13.55;
    card.tips = 1.0;
    card.status = InvoiceStatus::paid;
    task.invoices = {cash, card};

    PosClient customer;
    customer.id = QStringLiteral("cl1");
    customer.firstName = QStringLiteral("Ana");
    customer.lastName = QStringLiteral("García");
    customer.phone = QStringLiteral("600 111 222");
    customer.email = QStringLiteral("ana@example.test");
    task.customer = customer;
    PosClientAddress address;
    address.address1 = QStringLiteral("Calle Luna 3, 2º B");
    address.city = QStringLiteral("Bilbao");
    address.zip = QStringLiteral("48002");
    task.address = address;
    return task;
}

// A receipt of `count` plain lines, each with a price.
inline PrintTask longReceiptTask(int count)
{
    PrintTask task = receiptTask();
    // Options and members go too, as they are keyed to the lines removed here. Sums, tax and
    // payments stay those of receiptTask, whatever the count.
    task.items.clear();
    task.options.clear();
    task.members.clear();
    for (int i = 0; i < count; ++i) {
        task.items.append(orderLine(QStringLiteral("n%1").arg(i),
            QStringLiteral("Plato número %1 de la casa").arg(i), 4.25 + i, 1 + i % 3));
    }
    return task;
}

} // namespace quelby::test
