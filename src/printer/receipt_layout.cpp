/*
 * Turns one print task into the bytes of a guest's receipt for an ESC/POS printer. buildReceipt()
 * makes a ReceiptBuilder for the single document, and its build() runs the sections in paper
 * order, each appending to the shared generator, which finally hands over the bytes. Fixed labels
 * are first put in the document's language by text() and then folded by prepareText(). Rows are
 * laid out in twelfths of the paper's width, so the cells of a row add up to 12. The totals arrive
 * ready in the task, while line amounts and the net subtotal are worked out here.
 */
#include "printer/receipt_layout.h"

#include "models/helpers/date_text.h"
#include "models/helpers/round_double.h"
#include "printer/esc_pos_generator.h"
#include "printer/print_text.h"
#include "printer/print_texts.h"

#include <QUrl>
#include <QUrlQuery>

namespace quelby {

namespace {

// ESC a sets the printer's justification, which stays in force until the next such command, so a
// section that centres has to be followed by kLeft. The length is given explicitly, so the array
// is built from exactly these three bytes.
const QByteArray kCentre("\x1B\x61\x31", 3);
const QByteArray kLeft("\x1B\x61\x30", 3);

// Characters for each segment of a name. The options of components get one fewer because their ">>
// " mark is one longer than "> ": 2 + 18 and 3 + 17 both make 20 before any multiplier.
constexpr int kNameWidth = 18;
constexpr int kOptionWidth = 17;

PrintStyle left()
{
    return PrintStyle::aligned(PrintAlign::left);
}
PrintStyle right()
{
    return PrintStyle::aligned(PrintAlign::right);
}
PrintStyle centre()
{
    return PrintStyle::aligned(PrintAlign::center);
}

// The quantity as the first cell shows it: 1 with a split of 2 gives "1/2", 3 with a split of 0 or
// 1 gives "3".
QString quantityText(qint64 quantity, qint64 split)
{
    // A split below 2 is a whole line (0 is what a line without split holds).
    return split > 1 ? QString::number(quantity) + u'/' + QString::number(split) : QString::number(quantity);
}

// How many of `part` fall to one of `whole`, fractions kept: 4 over 2 gives 2.0, 3 over 2 gives
// 1.5. A zero `whole` returns `part` itself, which keeps a division by zero out of the printed
// amounts.
double share(qint64 part, qint64 whole)
{
    return whole == 0 ? double(part) : double(part) / double(whole);
}

// Collects one receipt in _gen, which grows with every section; a second document therefore needs
// a new builder.
class ReceiptBuilder
{
public:
    // The context, printer and task are kept by reference and must outlive the builder. The order
    // and the receipt settings are copied, with default objects when absent, so that the sections
    // can read them without testing for presence.
    ReceiptBuilder(const PrintContext &context, const PrinterSettings &printer, const PrintTask &task)
        : _context(context)
        , _printer(printer)
        , _task(task)
        , _order(task.order.value_or(PosOrder()))
        , _config(context.receiptConfig.value_or(PosReceiptConfig()))
        , _gen(printer.paperSize)
    { }

    // The order of the calls is the order on paper. Sections leave out what doesn't apply to the
    // task, so build() calls them without conditions.
    QByteArray build()
    {
        header();
        orderData();
        customer();
        comment();
        _gen.rule(1);
        lines();
        _gen.rule(1);
        totals();
        // qrCode() takes no style, so the codes are centred only by the justification set here; it
        // is put back to the left before the Wi-Fi block.
        _gen.raw(kCentre);
        suggestedTips();
        _gen.emptyLines(2);
        _gen.row({{12, text(print_texts::kThankYou), PrintStyle::tall(PrintAlign::center)}});
        _gen.emptyLines(2);
        qrBlock();
        _gen.raw(kLeft);
        wifi();
        _gen.feed();
        _gen.cut();
        // The drawer opens only when this printer is set to do so and at least one paid cash
        // invoice is in the task.
        if (_printer.openCashBox && paidInCash())
            _gen.drawer();
        return _gen.take();
    }

private:
    // Several methods below have a parameter or local variable also called `text`, which hides
    // this one within its scope; translate labels before such a declaration.
    QString text(const char *source) const { return _context.text(source); }

    // Each segment of the folded text wrapped at `width` as a text of `style`.
    void wrapped(const QString &text, const PrintStyle &style, int width = kNameWidth)
    {
        // splitName() never returns an empty list, so even an empty text adds an output line. That
        // is why header() tests its address fields before calling this.
        for (const QString &segment : splitName(prepareText(text), width))
            _gen.text(segment, style);
    }

    // False as well when the context has no restaurant, so callers need no test of their own.
    bool enableTbai() const { return _context.restaurant && _context.restaurant->enableTbai; }

    void header()
    {
        _gen.raw(kCentre);
        if (_task.noPayment) {
            _gen.row({{12, prepareText(text(print_texts::kProformaInvoice)).toUpper(), centre()}});
            _gen.emptyLines(1);
        }
        // The company name from the receipt settings takes precedence; the restaurant's name is
        // the fallback.
        const QString business
            = !_config.companyName.isEmpty() ? _config.companyName : _context.restaurantName();
        _gen.row({{12, prepareText(business).toUpper(), PrintStyle::big(PrintAlign::center)}});
        _gen.emptyLines(1);

        if (_config.printAddress) {
            if (!_config.address.isEmpty())
                wrapped(_config.address, centre());
            // The postal code is only an addition to the city: without a city it isn't printed.
            if (!_config.city.isEmpty()) {
                QString city = _config.city;
                if (!_config.zip.isEmpty())
                    city += QStringLiteral(", ") + _config.zip;
                wrapped(city, centre());
            }
            if (!_config.phone.isEmpty())
                wrapped(text(print_texts::kPhone) + u' ' + _config.phone, centre());
        }
        // Outside the address block on purpose of the condition above: the tax id doesn't depend
        // on printAddress.
        if (_context.restaurant && !_context.restaurant->taxId.isEmpty())
            _gen.text(prepareText(_context.restaurant->taxId), centre());
        _gen.raw(kLeft);
        _gen.rule(1);
    }

    // Takes the first usable time: the order's update, its creation, the context's clock, and last
    // the system clock. A text that can't be parsed yields an invalid QDateTime and so moves on to
    // the next source.
    QString dateText() const
    {
        QDateTime when = parseDateText(_order.updated);
        if (!when.isValid())
            when = parseDateText(_order.created);
        if (!when.isValid())
            when = _context.now.isValid() ? _context.now : QDateTime::currentDateTime();
        return when.toString(QStringLiteral("dd/MM/yy HH:mm"));
    }

    // Every type other than 1 and 2 counts as a table order, including the value of a default
    // order.
    bool isTableOrder() const { return _order.orderType != 1 && _order.orderType != 2; }

    // For types 1 and 2 the name comes from the context's order types, and is empty when none
    // matches. For other types it is the table's label and name.
    QString placeText() const
    {
        if (!isTableOrder()) {
            for (const PosOrderType &type : _context.orderTypes) {
                if (type.orderType == _order.orderType)
                    return type.name;
            }
            return {};
        }
        return text(print_texts::kTable) + u' ' + _context.tables.value(_order.tableId).name;
    }

    // Empty for orders without a table and for a table the context doesn't know; orderData() then
    // leaves the zone out.
    QString zoneText() const
    {
        if (!isTableOrder())
            return {};
        const auto table = _context.tables.constFind(_order.tableId);
        if (table == _context.tables.cend())
            return {};
        return _context.areas.value(table->areaId).name;
    }

    void orderData()
    {
        _gen.row({{6, dateText(), left()}, {6, prepareText(placeText()), right()}});

        const QString zone = zoneText();
        // One row serves both values, so it appears when either is wanted. The other cell stays
        // empty, which keeps the zone in the right half even without an order number.
        if (_config.printNumber || !zone.isEmpty()) {
            const QString number = _config.printNumber
                ? text(print_texts::kOrder) + QStringLiteral(" #") + _order.code
                : QString();
            const QString zoneLabel = zone.isEmpty() ? QString() : text(print_texts::kZone) + u' ' + zone;
            _gen.row({{6, prepareText(number), left()}, {6, prepareText(zoneLabel), right()}});
        }

        // With enableTbai on, the invoice number is read from the query of the order's QR address:
        // "s=A&nf=12" prints "Invoice: A 12". An address that fails strict parsing prints no
        // invoice line, and invoiceNumber is used only when the setting is off.
        if (enableTbai() && !_order.tbaiQrUrl.isEmpty()) {
            const QUrl url(_order.tbaiQrUrl, QUrl::StrictMode);
            if (url.isValid()) {
                const QUrlQuery query(url);
                _gen.text(
                    prepareText(text(print_texts::kInvoice) + u' ' + query.queryItemValue(QStringLiteral("s"))
                        + u' ' + query.queryItemValue(QStringLiteral("nf"))),
                    left());
            }
        } else if (!enableTbai() && !_order.invoiceNumber.isEmpty()) {
            _gen.text(prepareText(text(print_texts::kInvoice) + u' ' + _order.invoiceNumber), left());
        }

        // The guest count shares the waiter's row, so it is printed only when the waiter is found,
        // and only from 1 guest up.
        if (const PosUser *waiter = _context.waiter(_order.userId)) {
            const QString guests = _order.guestCount >= 1
                ? text(print_texts::kGuests) + u' ' + QString::number(_order.guestCount)
                : QString();
            _gen.row({{6, prepareText(text(print_texts::kWaiter) + u' ' + waiter->name), left()},
                {6, prepareText(guests), right()}});
        }
    }

    // Has a short form with name and contact data, and a fiscal form chosen when extendedTba is
    // set or extendedInvoice isn't empty. A customer with an empty id counts as no customer.
    void customer()
    {
        if (!_task.customer || _task.customer->id.isEmpty())
            return;
        const PosClient &client = *_task.customer;
        const QString name = client.firstName + u' ' + client.lastName;
        if (!_order.extendedTba && _order.extendedInvoice.isEmpty()) {
            _gen.text(prepareText(text(print_texts::kCustomer) + u' ' + name), left());
            // The customer's contact data is the delivery's: printed with
            // the address, and only when the restaurant prints the client.
            if (!_config.printClient || !_task.address)
                return;
            wrapped(_task.address->deliveryAddressString(), left());
            if (!client.phone.isEmpty())
                _gen.text(prepareText(client.phone), left());
            if (!client.email.isEmpty())
                _gen.text(prepareText(client.email), left());
            return;
        }
        // From here on the fiscal form: the ordinary name stands in when there is no fiscal name.
        // The address depends on extendedTba, the regime and postal code on the FA series, and the
        // tax id line is added in either case.
        const QString fiscalName = client.fiscalName.isEmpty() ? name : client.fiscalName;
        _gen.text(prepareText(text(print_texts::kCustomer) + u' ' + fiscalName), left());
        if (_order.extendedTba)
            wrapped(
                text(print_texts::kAddress) + u' ' + client.fiscalAddress + u' ' + client.fiscalZip, left());
        if (_order.extendedInvoice == PosClient::kSeriesFA) {
            _gen.text(prepareText(text(print_texts::kFiscalRegime) + u' ' + client.fiscalRegime), left());
            _gen.text(prepareText(text(print_texts::kPostalCode) + u' ' + client.fiscalZip), left());
        }
        _gen.text(prepareText(client.taxId), left());
    }

    void comment()
    {
        if (!_config.printComment || _order.comment.isEmpty())
            return;
        _gen.text(prepareText(text(print_texts::kComment)), left());
        wrapped(_order.comment, left());
    }

    // The quantity, the price and the amount are never cut: one wider than
    // its twelfths takes the room from the name, which wraps in what is left
    // (a guest must never read "10" for 100 or 12345.6 for 12345.67).
    void lineRow(const QString &quantity, const QString &text, const QString &price, const QString &amount)
    {
        // 1 + 5 + 3 + 3 fill the twelve twelfths. The final `true` marks the cells that are kept
        // whole; the name goes without it because it is the one that gives way.
        _gen.row({{1, quantity, left(), true}, {5, text, left()}, {3, price, right(), true},
            {3, amount, right(), true}});
    }

    // Prints the task's lines in the order given. A guest heading appears whenever the group
    // differs from the previous printed line's, starting from 0: groups 0, 0, 1, 1, 2 get headings
    // before the third and fifth lines. Lines of one guest must therefore be adjacent, or the
    // heading repeats.
    void lines()
    {
        qint64 guest = 0;
        for (const PosOrderItem &line : _task.items) {
            // Skipped before the guest check, so a fragment can't cause a heading.
            if (line.isFragment)
                continue;
            if (line.grouping != guest) {
                _gen.text(
                    prepareText(text(print_texts::kGuest) + u' ' + QString::number(line.grouping)), left());
                guest = line.grouping;
            }
            const QStringList name = splitPrintedName(prepareText(printedName(line)), kNameWidth);
            const bool multi = line.isMulti();
            // At least 1, so the division below is always defined: one dish at 9.00 with a split
            // of 2 prints "1/2", 9.00 and 4.50.
            const qint64 split = line.split > 1 ? line.split : 1;
            lineRow(quantityText(line.quantity, line.split), name.first(),
                multi ? QString() : printAmount(line.price),
                multi ? QString() : printAmount(line.price * double(line.quantity) / double(split)));
            // A dish takes at most two name lines. A second segment of a single character and any
            // later segments are left out, unlike in components(), which prints them all.
            if (name.size() > 1 && name.at(1).size() >= 2)
                lineRow({}, name.at(1), {}, {});

            // The product's own row has no price because its components print theirs, each
            // followed by its own options.
            if (multi) {
                components(line);
                continue;
            }
            // Four of an option on a line of two print as "> 2x " with the price times 4/2, so
            // 1.50 gives an amount of 3.00.
            for (const PosOrderItem &option : getItemOptions(line, _task.options)) {
                const QStringList text = splitPrintedName(prepareText(printedOptionName(option)), kNameWidth);
                lineRow({},
                    QStringLiteral("> ") + multiplierText(option.quantity, line.quantity) + text.first(),
                    printAmount(option.price),
                    printAmount(option.price * share(option.quantity, line.quantity)));
                if (text.size() > 1 && text.at(1).size() >= 2)
                    lineRow({}, QStringLiteral("  ") + text.at(1), {}, {});
            }
        }
    }

    // The option's name with its weight from 1 gram up, as in "Cheese, 30g".
    static QString printedOptionName(const PosOrderItem &option)
    {
        QString name = option.name;
        if (option.weight >= 1)
            name += QStringLiteral(", ") + QString::number(option.weight) + u'g';
        return name;
    }

    // Prints the members filed under the product's componentId; an id without members prints
    // nothing. "> " marks a component, ">> " its options, and two spaces a continued name, whose
    // price cells stay empty so that amounts appear once.
    void components(const PosOrderItem &product)
    {
        for (const PosOrderItem &component : _task.members.value(product.componentId)) {
            const QStringList text = splitPrintedName(prepareText(printedName(component, true)), kNameWidth);
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (i == 0) {
                    // The multiplier counts per product, while the amount covers the component's
                    // whole quantity: 4 in 2 products at 3.00 print "2x", 3.00 and 12.00.
                    lineRow({},
                        QStringLiteral("> ") + multiplierText(component.quantity, product.quantity)
                            + text.at(i),
                        printAmount(component.price),
                        printAmount(component.price * double(component.quantity)));
                } else {
                    lineRow({}, QStringLiteral("  ") + text.at(i), {}, {});
                }
            }
            // Options belong to the component here, so their multiplier and share are measured
            // against its quantity and not the product's.
            for (const PosOrderItem &option : getItemOptions(component, _task.options)) {
                const QStringList optionText
                    = splitPrintedName(prepareText(printedOptionName(option)), kOptionWidth);
                for (qsizetype i = 0; i < optionText.size(); ++i) {
                    if (i == 0) {
                        lineRow({},
                            QStringLiteral(">> ") + multiplierText(option.quantity, component.quantity)
                                + optionText.at(i),
                            printAmount(option.price),
                            printAmount(option.price * share(option.quantity, component.quantity)));
                    } else {
                        lineRow({}, QStringLiteral("  ") + optionText.at(i), {}, {});
                    }
                }
            }
        }
    }

    // One row of nine and three twelfths; the amount is kept whole, whatever its length.
    void totalRow(const QString &label, double amount, const PrintStyle &labelStyle = PrintStyle::plain(),
        const PrintStyle &amountStyle = PrintStyle::aligned(PrintAlign::right))
    {
        _gen.row({{9, prepareText(label), labelStyle}, {3, printAmount(amount), amountStyle, true}});
    }

    void totals()
    {
        const double discount = _task.discounts + _task.discountsPromo;
        totalRow(text(print_texts::kSum), _task.subtotal);
        if (discount > 0)
            totalRow(text(print_texts::kDiscount), discount);
        // The net starts from the subtotal and loses the value-added taxes and then the discount:
        // 121.00 less 21.00 less 10.00 prints 90.00. Other taxes don't lower it, though they get
        // their row below. Rounding after each subtraction keeps binary remainders from building
        // up.
        double net = _task.subtotal;
        for (const PosTaxData &tax : _task.taxData) {
            if (tax.taxType == TaxType::valueAdded)
                net = roundDouble(net - tax.amount);
        }
        net = roundDouble(net - discount);
        totalRow(text(print_texts::kSubtotal), net);
        for (const PosTaxData &tax : _task.taxData)
            totalRow(tax.name + QStringLiteral(", ") + printPercent(tax.percent) + u'%', tax.amount);
        // Printed for type 2 even when the price is zero, unlike the service charge and tips,
        // which need a positive amount.
        if (_order.orderType == 2)
            totalRow(text(print_texts::kDelivery), _order.deliveryPrice);
        // The amount comes from the task but the percentage in the label from the context, so both
        // must describe the same charge.
        if (_task.serviceCharge > 0) {
            totalRow(text(print_texts::kServiceCharge) + QStringLiteral(", ")
                    + printPercent(_context.serviceCharge) + u'%',
                _task.serviceCharge);
        }
        totalRow(text(print_texts::kTotal), _task.total, PrintStyle::tall(PrintAlign::left),
            PrintStyle::tall(PrintAlign::right));
        if (_task.tips > 0)
            totalRow(text(print_texts::kTips), _task.tips);
        // Change is printed directly under the cash payment it belongs to, so with several
        // payments each keeps its own.
        for (const PosInvoice &invoice : ReceivedMoney::of(_task.invoices).invoices) {
            const bool cash = invoice.paymentMethod == PosPaymentMethod::cash;
            const QString method = _context.paymentTypes.value(invoice.paymentMethod).name;
            totalRow(text(print_texts::kReceived) + u' ' + method, invoice.handedOver());
            if (cash && invoice.change > 0)
                totalRow(text(print_texts::kChange), invoice.change);
        }
    }

    // Only for a document without payment, and only when the settings ask for it and the
    // restaurant lists percentages. Each is taken from the final total: 10 on 50.00 prints 5.00.
    void suggestedTips()
    {
        if (!_task.noPayment || !_config.tipsAmounts || !_context.restaurant
            || _context.restaurant->tips.isEmpty())
            return;
        _gen.emptyLines(1);
        _gen.text(prepareText(text(print_texts::kGratuityNotIncluded)), centre());
        _gen.emptyLines(1);
        _gen.text(prepareText(text(print_texts::kSuggestedGratuity)), centre());
        _gen.text(prepareText(text(print_texts::kForYourConvenience)), centre());
        for (const qint64 percent : _context.restaurant->tips) {
            _gen.text(prepareText(QString::number(percent) + text(print_texts::kPercentIs)
                          + printAmount(_task.total / 100.0 * double(percent))),
                centre());
        }
        _gen.emptyLines(1);
        _gen.text(prepareText(text(print_texts::kPayYourServer)), centre());
    }

    // Prints one code at most. An order with a tbaiId gets that id and its code and returns, so
    // the payment code is reached only without one or with enableTbai off.
    void qrBlock()
    {
        if (enableTbai() && !_order.tbaiId.isEmpty()) {
            _gen.row({{12, _order.tbaiId, centre()}});
            _gen.emptyLines(1);
            _gen.qrCode(_order.tbaiQrUrl, 4);
            return;
        }
        const bool qrPayment = _context.restaurant && _context.restaurant->experimental
            && _context.restaurant->experimental->qrPaymentEnabled;
        if (!qrPayment)
            return;
        const QString caption = _order.status == OrderStatus::paid ? text(print_texts::kScanForInvoice)
                                                                   : text(print_texts::kScanToPay);
        _gen.row({{12, prepareText(caption), centre()}});
        _gen.emptyLines(1);
        const QString language
            = _context.restaurant ? _context.restaurant->languageApp : QStringLiteral("en");
        // The site address is joined directly to a path that starts with a slash, so it has to
        // come without one at its end.
        _gen.qrCode(_context.paymentSiteUrl + QStringLiteral("/order/") + _order.id + QStringLiteral("?lang=")
                + language,
            6);
    }

    // Without a login the whole block is left out, even when printWifi is on.
    void wifi()
    {
        if (!_config.printWifi || _config.wifiLogin.isEmpty())
            return;
        _gen.emptyLines(1);
        _gen.text(prepareText(text(print_texts::kWifiAccess)), left());
        _gen.text(prepareText(text(print_texts::kLogin) + u' ' + _config.wifiLogin), left());
        _gen.text(prepareText(text(print_texts::kPassword) + u' ' + _config.wifiPassword), left());
    }

    // One paid cash invoice is enough, also among other payment methods; a cash invoice with
    // another status doesn't count.
    bool paidInCash() const
    {
        for (const PosInvoice &invoice : _task.invoices) {
            if (invoice.status == InvoiceStatus::paid && invoice.paymentMethod == PosPaymentMethod::cash)
                return true;
        }
        return false;
    }

    const PrintContext &_context;
    const PrinterSettings &_printer;
    const PrintTask &_task;
    const PosOrder _order;
    const PosReceiptConfig _config;
    EscPosGenerator _gen;
};

} // namespace

QByteArray buildReceipt(const PrintContext &context, const PrinterSettings &printer, const PrintTask &task)
{
    // The temporary builder lives until the end of this statement, so the references it holds to
    // the arguments stay valid throughout build().
    return ReceiptBuilder(context, printer, task).build();
}

} // namespace quelby
