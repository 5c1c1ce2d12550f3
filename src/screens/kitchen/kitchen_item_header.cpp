/*
 * Builds one row of a kitchen card from a line: quantity box, name, finished mark and time. The
 * constructor settles all of it once, so a changed line needs a new header. The static helpers
 * work without an instance and turn a line or option into text or a finished flag.
 */
#include "screens/kitchen/kitchen_item_header.h"

#include "screens/kitchen/order_item_time.h"
#include "widget/assets.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby {

KitchenItemHeader::KitchenItemHeader(
    KitchenContext context, const PosOrderItem &line, bool history, qint64 limit, QWidget *parent)
    : QWidget(parent)
    , _key(itemIdToString(line.getItemId()))
    , _quantity(Theme::label(quantityText(line), 16, Theme::text, QFont::DemiBold))
    , _name(Theme::label(line.getName(), 16, Theme::text, QFont::DemiBold))
    , _time(new OrderItemTime(*context.clock, line.kitchenStartDate, line.kitchenEndDate, limit, this))
{
    const bool finished = isFinished(line);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _quantity->setMinimumSize(40, 32);
    _quantity->setAlignment(Qt::AlignCenter);
    _quantity->setContentsMargins(4, 0, 4, 0);
    // Outside the history the box is filled; a child label paints its Window colour only with
    // autoFillBackground on.
    if (!history) {
        _quantity->setAutoFillBackground(true);
        QPalette palette = _quantity->palette();
        palette.setColor(QPalette::Window, finished ? kFinished : QColor(Qt::white));
        _quantity->setPalette(palette);
    }
    row->addWidget(_quantity, 0, Qt::AlignTop);
    _name->setWordWrap(true);
    _name->setTextFormat(Qt::PlainText);
    row->addWidget(_name, 1);
    if (finished) {
        // Delivered alone earns the tick, while each other finished status gets the cross. An
        // unfinished line leaves _mark empty.
        _mark = line.statusKitchen == OrderItemStatusKitchen::delivered ? u"tick"_s : u"close"_s;
        auto *mark = Theme::plainLabel(this);
        mark->setPixmap(Assets::pixmap(_mark, QSize(18, 18), devicePixelRatioF(), Theme::main));
        row->addWidget(mark);
    }
    row->addWidget(_time, 0, Qt::AlignTop);
}

QString KitchenItemHeader::quantityText(const PosOrderItem &line)
{
    // Weight wins over quantity: a weight of 250 gives "250g x" even when quantity is 2.
    if (line.weight >= 1)
        return QString::number(line.weight) + u"g x"_s;
    return QString::number(line.quantity) + u'x';
}

QString KitchenItemHeader::optionText(const PosOrderItem &option, qint64 quantity)
{
    if (option.weight >= 1)
        return QString::number(option.weight) + u"g x "_s + option.getName();
    // The option's total is shared out over its parent: 6 under a line of 3 reads "2x". The
    // divisor is at least 1, so a quantity of 0 cannot divide by zero.
    return QString::number(option.quantity / std::max<qint64>(quantity, 1)) + u"x "_s + option.getName();
}

bool KitchenItemHeader::isFinished(const PosOrderItem &line)
{
    // Relies on the numbering of the statuses: each code from delivered upwards counts as
    // finished.
    return enumCode(line.statusKitchen) >= enumCode(OrderItemStatusKitchen::delivered);
}

QString KitchenItemHeader::quantityShown() const
{
    return _quantity->text();
}

QString KitchenItemHeader::nameShown() const
{
    return _name->text();
}

} // namespace quelby
