/*
 * Builds the rows of the receipt as widgets whose labels come from textLabel(), which gives them
 * font and colour in one place. A product line takes two steps: shown() turns order items into
 * finished strings, and the HistoryReceiptCartItem constructor lays those strings out without any
 * arithmetic. The column heads and the product lines are separate widgets, so their columns line
 * up through equal stretch factors. Prices pass through twoDecimals() as the last step, after the
 * sums are done in doubles.
 */
#include "screens/history/history_receipt_rows.h"

#include "widget/points_line.h"
#include "widget/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QLabel *textLabel(const QString &text, int size, QFont::Weight weight, QWidget *parent)
{
    auto *label = Theme::plainLabel(text, parent);
    label->setFont(Theme::font(size, weight));
    Theme::setLabelColor(label, Theme::text);
    return label;
}

// Fixed notation keeps trailing zeros, so 3.5 becomes "3.50". QString::number() writes a point as
// decimal sign whatever the language of the user.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// The value goes through Theme::shortText() before it reaches its label, so value() returns the
// text as displayed, which can differ from the argument.
HistoryReceiptRow::HistoryReceiptRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , _label(textLabel(label, 14, QFont::Normal, this))
    , _value(textLabel(Theme::shortText(value), 16, QFont::Normal, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 6);
    _label->setWordWrap(true);
    _value->setWordWrap(true);
    _value->setMinimumWidth(1); // a word longer than the receipt is cut; it never widens it
    // Replaces the normal text colour that textLabel() has just set.
    Theme::setLabelColor(_label, Theme::darkGrey);
    // Both cells are aligned to the top, so the label stays beside the first line of a value that
    // wraps.
    row->addWidget(_label, 4, Qt::AlignTop);
    row->addWidget(_value, 6, Qt::AlignTop);
}

QString HistoryReceiptRow::label() const
{
    return _label->text();
}

QString HistoryReceiptRow::value() const
{
    return _value->text();
}

// With an empty value the label is alone, may wrap and takes the whole width. With a value the
// label keeps its own width on one line, and the leader between the two absorbs the spare room.
HistoryReceiptSummaryRow::HistoryReceiptSummaryRow(
    const QString &label, const QString &value, bool bold, bool small, QWidget *parent)
    : QWidget(parent)
    , _label(textLabel(label, small ? 14 : 18, bold ? QFont::Bold : QFont::Normal, this))
    , _bold(bold)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    _label->setWordWrap(value.isEmpty());
    row->addWidget(_label, value.isEmpty() ? 1 : 0);
    if (!value.isEmpty()) {
        _value = textLabel(value, small ? 14 : 18, bold ? QFont::Bold : QFont::Normal, this);
        row->addWidget(new PointsLine(this), 1, Qt::AlignBottom);
        row->addWidget(_value);
    }
}

QString HistoryReceiptSummaryRow::label() const
{
    return _label->text();
}

// A row built without a value has no value label, hence the null check.
QString HistoryReceiptSummaryRow::value() const
{
    return _value ? _value->text() : QString();
}

HistoryReceiptCartHeader::HistoryReceiptCartHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 4);
    // The stretch factors 2, 1, 1, 1 must equal those in the HistoryReceiptCartItem constructor,
    // or the heads no longer stand over their columns.
    const QList<std::pair<QString, int>> heads {
        {tr("Name"), 2}, {tr("Quantity"), 1}, {tr("Price"), 1}, {tr("Subtotal"), 1}};
    bool first = true;
    for (const auto &[text, stretch] : heads) {
        QLabel *head = textLabel(text, 14, QFont::Bold, this);
        head->setAlignment(first ? Qt::AlignLeft : Qt::AlignRight);
        row->addWidget(head, stretch);
        first = false;
    }
}

// The option's quantity counts for the whole line and is divided down to one unit in whole
// numbers: 6 on a line of 3 gives " x 2", while 3 on a line of 3 gives 1 and no suffix. A line
// quantity below 1 counts as 1, which avoids a division by zero.
QString HistoryReceiptCartItem::optionText(const PosOrderItem &option, qint64 lineQuantity)
{
    QString text = option.getName();
    if (option.weight >= 1)
        text += u' ' + QString::number(option.weight) + u'g';
    const qint64 n = option.quantity / std::max<qint64>(lineQuantity, 1);
    if (n >= 2)
        text += u" x "_s + QString::number(n);
    return text;
}

HistoryReceiptCartItem::Shown HistoryReceiptCartItem::shown(const PosOrderItem &line,
    const QList<PosOrderItem> &members, const QList<PosOrderItem> &allOptions,
    const std::function<QList<PosOrderItem>(const PosOrderItem &)> &options)
{
    const double lineQuantity = double(std::max<qint64>(line.quantity, 1));
    double optionsPerUnit = 0;
    for (const PosOrderItem &option : allOptions)
        optionsPerUnit += option.price * (double(option.quantity) / lineQuantity);
    double unit = 0;
    double subtotal = 0;
    for (const PosOrderItem &member : members) {
        const double quantity = double(std::max<qint64>(member.quantity, 1));
        // The discounts belong to the member's whole quantity, so they are spread over it for the
        // unit price but taken off once in the subtotal.
        unit += member.price - (member.discount + member.discountPromo) / quantity;
        subtotal += member.price * double(member.quantity) - member.discount - member.discountPromo;
    }
    unit += optionsPerUnit;
    subtotal += optionsPerUnit * double(line.quantity);

    Shown out;
    out.name = line.getName();
    // Each component gets a row even without options; the row then ends after the colon. Another
    // line puts all its options in a single row.
    if (line.isMulti()) {
        for (const PosOrderItem &member : members) {
            QStringList texts;
            for (const PosOrderItem &option : options(member))
                texts << optionText(option, line.quantity);
            out.details << member.getName(true) + u": "_s + texts.join(u", "_s);
        }
    } else if (!allOptions.isEmpty()) {
        QStringList texts;
        for (const PosOrderItem &option : allOptions)
            texts << optionText(option, line.quantity);
        out.details << texts.join(u", "_s);
    }
    // A weighed line shows its weight in place of its count, such as "250g".
    out.quantity = line.weight >= 1 ? QString::number(line.weight) + u'g' : QString::number(line.quantity);
    // The unit price is divided by the line's split: 10.00 with a split of 4 shows 2.50. A split
    // of 0 counts as 1.
    out.price = twoDecimals(unit / double(std::max<qint64>(line.split, 1)));
    out.subtotal = twoDecimals(subtotal);
    return out;
}

// Keeps a copy of the strings for texts() and lays out the name with its details below it, then
// three right-aligned cells. The stretch factors follow HistoryReceiptCartHeader.
HistoryReceiptCartItem::HistoryReceiptCartItem(const Shown &shown, QWidget *parent)
    : QWidget(parent)
    , _shown(shown)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(0);
    QLabel *name = textLabel(shown.name, 16, QFont::Normal, this);
    name->setWordWrap(true);
    nameColumn->addWidget(name);
    for (const QString &detail : shown.details) {
        QLabel *small = textLabel(detail, 10, QFont::Normal, this);
        small->setWordWrap(true);
        Theme::setLabelColor(small, Theme::darkGrey);
        nameColumn->addWidget(small);
    }
    row->addLayout(nameColumn, 2);
    for (const QString &text : {shown.quantity, shown.price, shown.subtotal}) {
        QLabel *cell = textLabel(text, 16, QFont::Normal, this);
        cell->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(cell, 1, Qt::AlignTop);
    }
}

} // namespace quelby
