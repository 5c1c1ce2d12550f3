/*
 * Builds the courier's view of what a delivery contains: one row per product, plus a second block
 * for the address comment. OrderItems pairs each line with its member lines and their options and
 * hands all three to CourierOrderItemRow, which formats them into labels once, in its constructor.
 * The rows keep no order data, so a changed order needs new widgets. Both blocks use the same
 * header and body helpers and sit in an ExpandableItem.
 */
#include "screens/courier/order_items.h"

#include "widget/assets.h"
#include "widget/expandable_item.h"
#include "widget/follow_language.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <variant>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Quantity to divide by: 0 and negative counts become 1, so optionText cannot divide by zero.
qint64 unitsOf(qint64 quantity)
{
    return quantity < 1 ? 1 : quantity;
}

// A line's identity: the server's id, else the local one; the two kinds
// never equal each other.
using Identity = std::variant<qint64, QString>;

Identity parentIdentity(const PosOrderItem &option)
{
    return option.itemParentId != 0 ? Identity(option.itemParentId) : Identity(option.localParentId);
}

Identity identity(const PosOrderItem &member)
{
    return member.id != 0 ? Identity(member.id) : Identity(member.localId);
}

// Kind and value must both match: an option with itemParentId 7 belongs to the member whose id is
// 7, while one with only a localParentId never matches a member that already has a server id.
bool belongsTo(const PosOrderItem &option, const PosOrderItem &member)
{
    return parentIdentity(option) == identity(member);
}

QLabel *smallText(const QString &text)
{
    QLabel *label = Theme::label(text, 13, Theme::courierGreyText);
    label->setWordWrap(true);
    return label;
}

// The layout reparents the content to the body, so whoever takes the body owns both.
QWidget *blockBody(QWidget *content)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(content);
    return body;
}

} // namespace

QWidget *courierBlockHeader(QLabel *title)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 8);
    title->setFont(Theme::font(17, QFont::Bold));
    // The stretch of 1 gives the title the spare width and keeps the chevron at the end of the
    // row.
    row->addWidget(title, 1);
    auto *chevron = Theme::plainLabel();
    chevron->setPixmap(Assets::pixmap(u"dropdown"_s, QSize(20, 20), 2.0, Theme::courierText));
    row->addWidget(chevron);
    return header;
}

// ---- CourierOrderItemRow

QString CourierOrderItemRow::optionText(const PosOrderItem &option, qint64 lineQuantity)
{
    // An option's quantity covers the whole line, so it is divided back to a count per unit,
    // rounding down: 6 on a line of 3 adds " x 2", 3 on a line of 3 leaves the bare name.
    const qint64 n = option.quantity / unitsOf(lineQuantity);
    return n >= 2 ? option.name + u" x "_s + QString::number(n) : option.name;
}

// A member at price 10 with quantity 2 and discount 1, and an option at 1.5 with quantity 2, give
// 19 + 3 = 22. Discounts are taken off once per entry, not per unit.
double CourierOrderItemRow::amount(const QList<PosOrderItem> &options, const QList<PosOrderItem> &group)
{
    double total = 0;
    for (const PosOrderItem &member : group)
        total += member.price * double(member.quantity) - member.discount - member.discountPromo;
    // Each option adds its own price times its quantity less its discounts;
    // this is the per-unit form times the line quantity, and stays finite for
    // a line of quantity 0.
    for (const PosOrderItem &option : options)
        total += option.price * double(option.quantity) - option.discount - option.discountPromo;
    return total;
}

// The amount is summed over the group and not read from the line, so for a plain product the group
// must hold the line itself, as OrderItems arranges. It is printed with two decimals and a point
// whatever the language, as in 22.00.
CourierOrderItemRow::CourierOrderItemRow(const PosOrderItem &line, const QList<PosOrderItem> &options,
    const QList<PosOrderItem> &group, const QString &currencySymbol, QWidget *parent)
    : QWidget(parent)
    , _quantity(Theme::label(QString::number(line.quantity), 16, Theme::courierText))
    , _name(Theme::label(line.getName(false), 16, Theme::courierText))
    , _amount(Theme::label(
          QString::number(amount(options, group), 'f', 2) + u' ' + currencySymbol, 16, Theme::courierText))
{
    _quantity->setFont(Theme::font(16, QFont::Bold));
    _name->setFont(Theme::font(16, QFont::Medium));
    _name->setWordWrap(true);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(_name);
    if (line.isMulti()) {
        for (const PosOrderItem &member : group) {
            QStringList texts;
            // Each option goes under the member it belongs to, but its count is still measured
            // against the quantity of the product line, not of the member.
            for (const PosOrderItem &option : options) {
                if (belongsTo(option, member))
                    texts << optionText(option, line.quantity);
            }
            QString text = member.getName(true) + u": "_s + texts.join(u", "_s);
            _details.append(smallText(text));
        }
    } else if (!options.isEmpty()) {
        QStringList texts;
        for (const PosOrderItem &option : options)
            texts << optionText(option, line.quantity);
        _details.append(smallText(texts.join(u", "_s)));
    }
    for (QLabel *detail : std::as_const(_details))
        middle->addWidget(detail);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    _quantity->setMinimumWidth(24);
    // Top alignment keeps the quantity and the amount level with the name when details make the
    // middle column taller.
    row->addWidget(_quantity, 0, Qt::AlignTop);
    row->addLayout(middle, 1);
    row->addWidget(_amount, 0, Qt::AlignTop);
}

QString CourierOrderItemRow::quantityText() const
{
    return _quantity->text();
}

QString CourierOrderItemRow::nameText() const
{
    return _name->text();
}

QStringList CourierOrderItemRow::detailTexts() const
{
    QStringList texts;
    for (const QLabel *detail : _details)
        texts << detail->text();
    return texts;
}

QString CourierOrderItemRow::amountText() const
{
    return _amount->text();
}

// ---- OrderItems

OrderItems::OrderItems(const QList<PosOrderItem> &lines, const ComponentLines &members,
    const OptionLines &options, const QString &currencySymbol, QWidget *parent)
    : QWidget(parent)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PosOrderItem &line : lines) {
        if (line.isFragment)
            continue;
        // A multi line whose componentId has no entry in members falls back to itself, so its row
        // still has a price to sum.
        const QList<PosOrderItem> group = line.isMulti() && members.contains(line.componentId)
            ? members.value(line.componentId)
            : QList<PosOrderItem> {line};
        QList<PosOrderItem> groupOptions;
        for (const PosOrderItem &member : group)
            groupOptions += options.value(member.id);
        auto *row = new CourierOrderItemRow(line, groupOptions, group, currencySymbol);
        _rows.append(row);
        column->addWidget(row);
    }
    QLabel *title = Theme::label(QString(), 17, Theme::courierText);
    _block = new ExpandableItem(courierBlockHeader(title), blockBody(list));
    // Toggled once here, so the block starts in the opposite state to a new ExpandableItem.
    _block->toggle();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_block);
    followLanguage(this, [title] { title->setText(tr("Order information")); });
}

// ---- CourierOrderComment

CourierOrderComment::CourierOrderComment(const QString &comment, QWidget *parent)
    : QWidget(parent)
{
    QLabel *text = Theme::label(comment, 15, Theme::courierText);
    text->setWordWrap(true);
    QLabel *title = Theme::label(QString(), 17, Theme::courierText);
    _block = new ExpandableItem(courierBlockHeader(title), blockBody(text));
    _block->toggle();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_block);
    followLanguage(this, [title] { title->setText(tr("Comment")); });
}

} // namespace quelby
