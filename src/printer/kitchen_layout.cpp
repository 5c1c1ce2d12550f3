/*
 * Builds the ESC/POS bytes of two kinds of kitchen ticket, one from a local print task and one
 * from an online task whose times and item count arrive as ready text. Each ticket object owns one
 * generator and writes to it in print order: heading, order data, customer and comment blocks,
 * item lines, then feed and cut. The quantities and names of the lines are measured before the
 * first line prints, because lineColumns() divides the twelve twelfths of a row between them.
 * Names and options are then folded to that division, so the order is measure, fold, print.
 */
#include "printer/kitchen_layout.h"

#include "models/api/order_print.h"
#include "models/helpers/date_text.h"
#include "printer/esc_pos_generator.h"
#include "printer/print_text.h"
#include "printer/print_texts.h"

namespace quelby {

namespace {

// Names on online tickets wrap at this width too, less where their column is narrower.
constexpr int kBlockWidth = 18;
constexpr int kLocalLineWidth = 21;
// Counts the characters after the prefix, since wrap() takes the prefix off the column's room and
// not off this limit.
constexpr int kOnlineOptionWidth = 17;

// The order-level blocks (address, customer, comment) wrap at 18, or at what
// one line holds in their style where that is less (16 at double width on
// 58 mm), so that the printer never has to cut a word.
int blockWidth(const EscPosGenerator &gen, const PrintStyle &style)
{
    // On 80 mm paper double width still holds 24 characters, so 18 remains the limit there.
    return std::min(kBlockWidth, gen.lineCapacity(style.width));
}

// Quantity 1 with split 2 gives "1/2"; quantity 3 with split 0 or 1 gives "3". The length of this
// text decides the width of the quantity column, so measuring and printing must both go through
// here.
QString quantityText(qint64 quantity, qint64 split)
{
    // A split below 2 is a whole line (0 is what a line without split holds).
    return split > 1 ? QString::number(quantity) + u'/' + QString::number(split) : QString::number(quantity);
}

// The twelfths the quantity column takes so that the widest quantity of the
// ticket fits on one row: a cook must never read "1" for 12. The rest of the
// row is the name's, `room` characters wide. Where that column would leave
// the name too little room for its longest word (a wide quantity at double
// width on 58 mm), the name keeps the room the word needs, and a quantity
// wider than its column prints on a row of its own above the name.
struct LineColumns
{
    // In twelfths of the line, unlike the two fields below, which count characters at the ticket's
    // width multiplier.
    int quantity = 1;
    int room = 0;
    // Characters the quantity column holds.
    int quantityRoom = 1;

    // Characters of a name on one row: the wrapping width, or less where the
    // column is narrower, so that names break between words.
    int wrap(int width, qsizetype prefix = 0) const { return std::min(width, room - int(prefix)); }
    // Compares characters, so the quantity must be in the same width multiplier that lineColumns()
    // was given. A quantity exactly as long as the column still prints beside the name.
    bool quantityOnItsOwnRow(const QString &quantity) const { return quantity.size() > quantityRoom; }
};

// The longest word of the names, as they print.
qsizetype longestWord(const QStringList &names)
{
    // Stays 0 for an empty list, which lineColumns() takes as no demand from the names. The length
    // is taken after prepareText(), because that is the text that gets printed.
    qsizetype longest = 0;
    for (const QString &name : names) {
        // At width 1 every word is a segment of its own.
        for (const QString &word : splitName(prepareText(name), 1))
            longest = std::max(longest, word.size());
    }
    return longest;
}

// Works in two passes: the first widens the quantity column until the widest quantity fits, the
// second narrows it again until the longest word fits beside it. The second pass has the last say,
// so a long word wins over a wide quantity. If one twelfth held 1 character and two held 3, "12"
// would take two twelfths, and a word of 14 letters would push it back to one if the other ten
// held fewer than 15.
LineColumns lineColumns(
    const EscPosGenerator &gen, const QStringList &quantities, int widthMultiplier, qsizetype word = 0)
{
    // Starting at 1 keeps a ticket without quantities at one twelfth, so its rows still have both
    // columns.
    qsizetype widest = 1;
    for (const QString &text : quantities)
        widest = std::max(widest, text.size());
    LineColumns out;
    // Stops at 6, so the quantity gets at most half of the row even when its text is wider still.
    while (out.quantity < 6 && gen.columnCapacity(0, out.quantity, widthMultiplier) < widest)
        ++out.quantity;
    // A row holds a word and the space before it.
    while (
        out.quantity > 1 && gen.columnCapacity(out.quantity, 12 - out.quantity, widthMultiplier) < word + 1)
        --out.quantity;
    // Both capacities are read after the second loop, since each depends on the final division.
    out.room = gen.columnCapacity(out.quantity, 12 - out.quantity, widthMultiplier);
    out.quantityRoom = gen.columnCapacity(0, out.quantity, widthMultiplier);
    return out;
}

QString optionName(const PosOrderItem &option)
{
    // An option named "Cheese" with weight 50 becomes "Cheese, 50g"; a weight below 1 adds
    // nothing.
    QString name = option.name;
    if (option.weight >= 1)
        name += QStringLiteral(", ") + QString::number(option.weight) + u'g';
    return name;
}

// "Delivery <code>", "Pick-up <code>", or none for a table order.
QString takeAwayLabel(const PrintContext &context, qint64 orderType, const QString &code)
{
    // Type 2 is a delivery and type 1 a pick-up. The tickets test the result for emptiness to
    // recognise a table order, so a new take-away type needs a label here.
    if (orderType == 2)
        return context.text(print_texts::kDelivery) + u' ' + code;
    if (orderType == 1)
        return context.text(print_texts::kPickUp) + u' ' + code;
    return {};
}

QString infoLabel(const PrintContext &context, qint64 orderType)
{
    // Every type other than 2 gets the pick-up text, so callers first make sure that the order is
    // a take-away.
    return orderType == 2 ? context.text(print_texts::kDeliveryInfo) : context.text(print_texts::kPickUpInfo);
}

// The ticket of a local order. One pair of column widths, set in the constructor, serves both item
// lists, so their names start at the same place on the paper.
class LocalTicket
{
public:
    // The line style must be set before the columns are computed, because double width halves what
    // each twelfth holds.
    LocalTicket(const PrintContext &context, const PrinterSettings &printer, const PrintTask &task)
        : _context(context)
        , _task(task)
        , _order(task.order.value_or(PosOrder()))
        , _gen(printer.paperSize)
    {
        const bool big = context.posConfig && context.posConfig->kitchenReceiptFontBig;
        _lineStyle = big ? PrintStyle::wide() : PrintStyle::plain();
        QStringList quantities;
        QStringList names;
        // Both lists are measured together, and fragments are left out because lines() does not
        // print them.
        for (const QList<PosOrderItem> *list : {&task.items, &task.others}) {
            for (const PosOrderItem &line : *list) {
                if (!line.isFragment) {
                    quantities.append(quantityText(line.quantity, line.split));
                    names.append(printedName(line));
                }
            }
        }
        _columns = lineColumns(_gen, quantities, _lineStyle.width, longestWord(names));
    }

    // To be called once per object: take() moves the bytes out of the generator, which belongs to
    // a single document.
    QByteArray build()
    {
        const PrintStyle tall = PrintStyle::tall();
        // The company name of the receipt settings comes first; the restaurant's name stands in
        // when there are no settings or the name is empty.
        const QString business = _context.receiptConfig && !_context.receiptConfig->companyName.isEmpty()
            ? _context.receiptConfig->companyName
            : _context.restaurantName();
        _gen.text(prepareText(business), PrintStyle::big(), 1);
        _gen.text(
            prepareText(_context.text(print_texts::kReceipt) + QStringLiteral(" #") + _order.code), tall, 1);
        if (const PosUser *waiter = _context.waiter(_order.userId))
            _gen.text(prepareText(_context.text(print_texts::kWaiter) + u' ' + waiter->name), tall, 1);

        const QDateTime created = parseDateText(_order.created);
        if (created.isValid()) {
            // Counts quantities, not rows, and leaves out fragments and the task's `others`. A
            // split is ignored, so a line printed as "1/2" adds 1.
            qint64 count = 0;
            for (const PosOrderItem &line : _task.items) {
                if (!line.isFragment)
                    count += line.quantity;
            }
            // Zero takes the singular word as well as one.
            const QString word
                = count < 2 ? _context.text(print_texts::kItem) : _context.text(print_texts::kItems);
            _gen.row({{4, created.toString(QStringLiteral("HH:mm")), tall},
                {4, created.toString(QStringLiteral("dd.MM.yyyy")), PrintStyle::tall(PrintAlign::center)},
                {4, QString::number(count) + u' ' + word, PrintStyle::tall(PrintAlign::right)}});
        }
        _gen.rule(0);

        QString place = takeAwayLabel(_context, _order.orderType, _order.code);
        if (place.isEmpty()) {
            // An unknown table id yields a default PosTable. The check of its id below then keeps
            // an area from being looked up for it, and the label is followed by that table's name
            // alone.
            const PosTable table = _context.tables.value(_order.tableId);
            place = _context.text(print_texts::kTable) + QStringLiteral(": ");
            const auto area = _context.areas.constFind(table.areaId);
            if (!table.id.isEmpty() && area != _context.areas.cend())
                place += area->name + QStringLiteral(" - ");
            place += table.name;
        }
        _gen.text(prepareText(place), tall, 1);

        if (_order.orderType == 1 || _order.orderType == 2) {
            _gen.text(prepareText(infoLabel(_context, _order.orderType)), tall);
            if (_task.address)
                wrapped(_task.address->deliveryAddressString());
            if (_task.customer) {
                wrapped(_task.customer->fullNameWithPhone(true));
                // The e-mail address skips wrapped(), so it has the whole line rather than the 18
                // characters of a block before it is cut.
                if (!_task.customer->email.isEmpty())
                    _gen.text(prepareText(_task.customer->email), _lineStyle);
            }
            _gen.rule(1);
        }
        if (!_order.comment.isEmpty()) {
            _gen.text(prepareText(_context.text(print_texts::kComment)), tall);
            wrapped(_order.comment);
            _gen.rule(1);
        }

        lines(_task.items);
        // The second list starts with a rule and goes through lines() again, which begins its
        // guest headings afresh.
        if (!_task.others.isEmpty()) {
            _gen.rule(1);
            lines(_task.others);
        }
        _gen.feed();
        _gen.cut();
        return _gen.take();
    }

private:
    // Folds the text here and sends each segment as a text of its own, so every segment ends with
    // a line feed. Each one fits the line as long as its words do.
    void wrapped(const QString &text)
    {
        for (const QString &segment : splitName(prepareText(text), blockWidth(_gen, _lineStyle)))
            _gen.text(segment, _lineStyle);
    }

    void lineRow(const QString &quantity, const QString &text, const PrintStyle &style)
    {
        // The two widths add up to 12, as row() requires. An empty quantity still takes its
        // column, which keeps continuation rows aligned under the name.
        _gen.row({{_columns.quantity, quantity, style}, {12 - _columns.quantity, text, style}});
    }
    void lineRow(const QString &quantity, const QString &text) { lineRow(quantity, text, _lineStyle); }

    // Rows of the folded text wrapped at 21: `first` before the first
    // segment, `further` before the others.
    void indented(const QString &text, const QString &first, const QString &further)
    {
        // The room is reduced by `first` for all segments. That suits the later ones too, because
        // callers pass a `further` no longer than `first`. With a room of 15 and "> " as prefix,
        // segments wrap at 13.
        const QStringList segments
            = splitPrintedName(prepareText(text), _columns.wrap(kLocalLineWidth, first.size()));
        for (qsizetype i = 0; i < segments.size(); ++i)
            lineRow({}, (i == 0 ? first : further) + segments.at(i));
    }

    void lines(const QList<PosOrderItem> &list)
    {
        // Guest 0 means no heading at the start of a list. Groupings 0, 1, 1, 2 print a heading
        // before the second and the fourth line; the list's own order is kept, so a guest who
        // comes back later gets another heading.
        qint64 guest = 0;
        for (const PosOrderItem &line : list) {
            if (line.isFragment)
                continue;
            if (line.grouping != guest) {
                _gen.text(
                    prepareText(_context.text(print_texts::kGuest) + u' ' + QString::number(line.grouping)),
                    _lineStyle);
                guest = line.grouping;
            }
            const QStringList name
                = splitPrintedName(prepareText(printedName(line)), _columns.wrap(kLocalLineWidth));
            const QString quantity = quantityText(line.quantity, line.split);
            // The quantity column is not marked `whole`, so row() would continue a quantity that
            // is too long on the next row, and "12" could read as "1" above "2". Printing it alone
            // beforehand prevents that.
            const bool ownRow = _columns.quantityOnItsOwnRow(quantity);
            if (ownRow)
                _gen.text(quantity, _lineStyle);
            for (qsizetype i = 0; i < name.size(); ++i) {
                // A name whose first word needs a row of its own leaves no
                // empty row beside the quantity.
                if (i == 0 && name.at(i).isEmpty() && name.size() > 1 && ownRow)
                    continue;
                // The quantity goes beside the first segment, unless it already stands on its own
                // row above; later segments get an empty column.
                lineRow(i == 0 && !ownRow ? quantity : QString(), name.at(i));
            }

            // A multi line prints its components, found by `componentId`, each followed by its own
            // options one step deeper. The line's own options are printed just for lines that are
            // not multi.
            if (line.isMulti()) {
                for (const PosOrderItem &component : _task.members.value(line.componentId)) {
                    indented(printedName(component, true), QStringLiteral("> "), QStringLiteral("  "));
                    for (const PosOrderItem &option : getItemOptions(component, _task.options)) {
                        indented(optionName(option),
                            QStringLiteral(">> ") + multiplierText(option.quantity, component.quantity),
                            QStringLiteral("   "));
                    }
                }
            } else {
                for (const PosOrderItem &option : getItemOptions(line, _task.options)) {
                    indented(optionName(option),
                        QStringLiteral("> ") + multiplierText(option.quantity, line.quantity),
                        QStringLiteral("  "));
                }
            }
            if (!line.comment.isEmpty()) {
                // Comments are in the plain style even when the lines are double width, so they
                // wrap at 21 without regard to the columns, which were measured in the line style.
                for (const QString &segment : splitName(prepareText(line.comment), kLocalLineWidth))
                    lineRow({}, segment, PrintStyle::plain());
            }
        }
    }

    // The context and the task are held by reference and must outlive the ticket.
    const PrintContext &_context;
    const PrintTask &_task;
    // A copy, because the task's order is optional: without one, a default PosOrder lets build()
    // read its fields unchecked.
    const PosOrder _order;
    EscPosGenerator _gen;
    PrintStyle _lineStyle;
    LineColumns _columns;
};

// The ticket of an online order. Lines are double width whatever the settings say, and the columns
// are measured for each list in lines() rather than once for the ticket.
class OnlineTicket
{
public:
    OnlineTicket(const PrintContext &context, const PrinterSettings &printer, const PrintTaskOnline &task,
        const QString &address)
        : _context(context)
        , _task(task)
        , _address(address)
        , _gen(printer.paperSize)
    { }

    QByteArray build()
    {
        const PrintStyle tall = PrintStyle::tall();
        const PrintStyle wide = PrintStyle::wide();
        _gen.text(prepareText(_task.restaurantName), PrintStyle::big(PrintAlign::center), 1);

        const QString takeAway = takeAwayLabel(_context, _task.orderType, _task.orderNumber);
        const QString place = takeAway.isEmpty() ? _task.tableName : takeAway;
        // A whole-table ticket names the place first and puts the times on a second row, without
        // the item count. Otherwise one row of three columns holds time, age and count.
        if (!_task.wholeTable) {
            _gen.row({{4, _task.orderTime, tall}, {4, _task.timeAgo, PrintStyle::tall(PrintAlign::center)},
                {4, _task.itemsCount, PrintStyle::tall(PrintAlign::right)}});
        } else {
            _gen.row({{6, prepareText(place), tall},
                {6, _context.text(print_texts::kTimeAtTheTable), PrintStyle::tall(PrintAlign::right)}});
            _gen.row({{6, _task.orderTime, tall}, {6, _task.timeAgo, PrintStyle::tall(PrintAlign::right)}});
        }
        _gen.rule(0);
        _gen.text(prepareText(takeAway.isEmpty()
                          ? _context.text(print_texts::kTable) + QStringLiteral(": ") + _task.tableName
                          : takeAway),
            tall, 1);

        // Customer data is for take-away orders, and a ticket for the whole table leaves it out.
        if (!takeAway.isEmpty() && !_task.wholeTable) {
            _gen.text(prepareText(infoLabel(_context, _task.orderType)), tall);
            if (!_address.isEmpty())
                wrapped(_address, wide);
            if (_task.customer) {
                wrapped(_task.customer->fullNameWithPhone(true), wide);
                if (!_task.customer->email.isEmpty())
                    _gen.text(prepareText(_task.customer->email), wide);
            }
            _gen.rule(1);
        }
        if (!_task.comment.isEmpty()) {
            _gen.text(prepareText(_context.text(print_texts::kComment)), tall);
            wrapped(_task.comment, wide);
            _gen.rule(1);
        }

        // modifyItems() turns the items and their options into the printable lines, headings
        // included. It runs separately for each list, so items and others stay apart.
        lines(OrderPrint {_task.items, _task.options}.modifyItems());
        if (!_task.others.isEmpty()) {
            _gen.rule(1);
            lines(OrderPrint {_task.others, _task.options}.modifyItems());
        }
        _gen.feed();
        _gen.cut();
        return _gen.take();
    }

private:
    void wrapped(const QString &text, const PrintStyle &style)
    {
        for (const QString &segment : splitName(prepareText(text), blockWidth(_gen, style)))
            _gen.text(segment, style);
    }

    void lines(const OrderPrint &merged)
    {
        const PrintStyle wide = PrintStyle::wide();
        QStringList counts;
        QStringList titles;
        for (const OrderItem &line : merged.items) {
            // Headings and info lines have no quantity to show, so they do not influence the
            // columns.
            if (!line.isOrder && !line.isInfo) {
                counts.append(quantityText(line.count, line.split));
                titles.append(line.title);
            }
        }
        const LineColumns columns = lineColumns(_gen, counts, wide.width, longestWord(titles));
        for (const OrderItem &line : merged.items) {
            // Marks a heading, not a dish: it prints centred and underlined over the full line.
            if (line.isOrder) {
                PrintStyle heading = PrintStyle::wide(PrintAlign::center);
                heading.underline = true;
                _gen.text(prepareText(line.title), heading, 1);
                continue;
            }
            if (line.isInfo) {
                // The empty first column puts the info text under the names; row() wraps it there
                // if it is too long.
                _gen.row({{columns.quantity, QString(), PrintStyle::plain()},
                    {12 - columns.quantity, prepareText(line.title), wide}});
                continue;
            }
            const QStringList title = splitPrintedName(prepareText(line.title), columns.wrap(kBlockWidth));
            const QString count = quantityText(line.count, line.split);
            const bool ownRow = columns.quantityOnItsOwnRow(count);
            if (ownRow)
                _gen.text(count, wide);
            for (qsizetype i = 0; i < title.size(); ++i) {
                // As on the local ticket, an empty first segment is dropped when the quantity has
                // already printed above, so no blank row follows it.
                if (i == 0 && title.at(i).isEmpty() && title.size() > 1 && ownRow)
                    continue;
                _gen.row({{columns.quantity, i == 0 && !ownRow ? count : QString(), wide},
                    {12 - columns.quantity, title.at(i), wide}});
            }
            // Options are looked up by the line's id; a line without an entry ends here.
            const auto options = merged.options.constFind(line.id);
            if (options == merged.options.cend())
                continue;
            for (const OrderItem &option : *options) {
                const QString first = QStringLiteral("> ") + multiplierText(option.count, line.count);
                const QStringList text = splitPrintedName(
                    prepareText(option.title), columns.wrap(kOnlineOptionWidth, first.size()));
                for (qsizetype i = 0; i < text.size(); ++i) {
                    // Continuation rows are indented by two spaces, the length of "> ", whatever
                    // multiplier the first row carries.
                    const QString prefix = i == 0 ? first : QStringLiteral("  ");
                    _gen.row({{columns.quantity, QString(), PrintStyle::plain()},
                        {12 - columns.quantity, prefix + text.at(i), wide}});
                }
            }
        }
    }

    const PrintContext &_context;
    const PrintTaskOnline &_task;
    const QString _address;
    EscPosGenerator _gen;
};

} // namespace

QByteArray buildKitchenTicket(
    const PrintContext &context, const PrinterSettings &printer, const PrintTask &task)
{
    // The ticket is a temporary that lasts until the statement ends, so its references to the
    // arguments stay valid throughout build(), and the bytes are returned by value.
    return LocalTicket(context, printer, task).build();
}

QByteArray buildOnlineKitchenTicket(const PrintContext &context, const PrinterSettings &printer,
    const PrintTaskOnline &task, const QString &address)
{
    return OnlineTicket(context, printer, task, address).build();
}

} // namespace quelby
