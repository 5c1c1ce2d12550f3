#include "screens/kitchen/status_card.h"

#include "providers/kitchen_provider.h"
#include "screens/kitchen/kitchen_page.h"
#include "screens/kitchen/order_item_card.h"
#include "widget/follow_language.h"
#include "widget/rounded_box.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

StatusCard::StatusCard(KitchenContext context, const PosOrder &entry, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _id(entry.id)
    , _title(Theme::label({}, 18, Qt::white, QFont::DemiBold))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *band = new RoundedBox(Theme::main, 8, RoundedBox::Corners::top, this);
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(12, 10, 12, 10);
    bandColumn->addWidget(_title);
    column->addWidget(band);

    QVBoxLayout *linesColumn = nullptr;
    QScrollArea *scroll = kitchenLinesArea(this, 6, &linesColumn);
    for (const PosOrderItem &line : context.store->items().value(_id).value(0))
        linesColumn->addWidget(new OrderItemCard(context, line, {.showHeader = true}));
    linesColumn->addStretch(1);
    column->addWidget(scroll, 1);
    followLanguage(this, [this] { retitle(); });
}

QString StatusCard::statusName(const QString &id)
{
    if (id == u"1"_s)
        return tr("New");
    if (id == u"2"_s)
        return tr("In progress");
    if (id == u"3"_s)
        return tr("Ready");
    if (id == u"4"_s)
        return tr("Completed");
    return tr("None");
}

void StatusCard::retitle()
{
    const int count = _context.store->countsStatus().value(_id.toLongLong(), 0);
    _title->setText(statusName(_id) + u": "_s + QString::number(count));
}

int StatusCard::widthFor(int windowWidth)
{
    // In a wide window the four columns share the strip, so that the fourth
    // is not cut at the window's edge (a quarter of the window, at least 350,
    // would not fit below 1450 pixels); they never go narrower than a line
    // card reads well in.
    if (WideWatcher::isWideWidth(windowWidth))
        return std::max((windowWidth - 5 * KitchenPage::kGap) / 4, kMinWideWidth);
    return std::min(350, windowWidth - 10);
}

void StatusCard::fitTo(int windowWidth)
{
    setFixedWidth(widthFor(windowWidth));
}

QString StatusCard::titleText() const
{
    return _title->text();
}

QList<OrderItemCard *> StatusCard::lineCards() const
{
    return findChildren<OrderItemCard *>();
}

} // namespace quelby
