/*
 * Shows one bill of a split order as a card that can be tapped. The constructor fixes the amounts,
 * colours and unit rows from the options, and just the title and the badge text follow the
 * language. There is no setter, so a changed bill or selection needs a new card.
 */
#include "screens/order/split_item.h"

#include "models/helpers/round_double.h"
#include "screens/order/split_texts.h"
#include "widget/follow_language.h"
#include "widget/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QString twoDecimals(double value)
{
    // Rounding a tiny negative can leave -0.0; adding 0.0 makes it a plain zero, so it reads
    // "0.00".
    return QString::number(roundDouble(value) + 0.0, 'f', 2);
}

QStringList unitRow(const PosOrderItem &unit)
{
    const double quantity = double(unit.quantity);
    const double split = unit.split > 0 ? double(unit.split) : 1.0;
    // The discounts cover the whole line, so they are spread over the quantity before the price is
    // divided by the split: price 12, quantity 2, discounts of 4 and a split of 2 give (12 - 4 /
    // 2) / 2 = 5. A quantity of 0 gives 0 instead of a division by zero.
    const double each
        = quantity != 0 ? (unit.price - (unit.discount + unit.discountPromo) / quantity) / split : 0;
    return {unit.getName(false, true),
        unit.weight >= 1 ? QString::number(unit.weight) + u'g' : QString::number(unit.quantity),
        twoDecimals(each), twoDecimals(unit.price * quantity - unit.discount - unit.discountPromo)};
}

} // namespace

SplitItem::SplitItem(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _options(std::move(options))
    , _paid(Theme::label(QString(), 12, Qt::white, QFont::Bold))
    , _total(nullptr)
{
    setObjectName(u"splitItem_%1"_s.arg(_options.split.person));
    if (_options.onTap)
        setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumHeight(48);
    const QColor ink = _options.selected ? Theme::red : Theme::darkGrey;
    auto *title = Theme::label(QString(), 16, ink, QFont::Medium);
    const QString currency = _options.currency;
    _total
        = Theme::label(twoDecimals(_options.split.total) + (currency.isEmpty() ? QString() : u' ' + currency),
            16, ink, QFont::Medium);
    _paid->setObjectName(u"splitPaid"_s);
    _paid->setStyleSheet(u"background: %1; border-radius: 4px; padding: 2px 6px;"_s.arg(Theme::red.name()));
    // The units without a bill have person 0 and get no badge, whatever their status says.
    _paid->setVisible(_options.split.person > 0 && _options.split.status == InvoiceStatus::paid);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto *first = new QHBoxLayout;
    first->addWidget(title, 1);
    first->addWidget(_paid);
    first->addWidget(_total);
    column->addLayout(first);
    if (_options.showUnits && _options.split.items) {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setColumnStretch(0, 1);
        int r = 0;
        for (const PosOrderItem &unit : *_options.split.items) {
            const QStringList cells = unitRow(unit);
            _unitRows.append(cells);
            for (int c = 0; c < cells.size(); ++c) {
                auto *cell = Theme::label(cells.at(c), 14, Theme::text);
                // Just the name may wrap; its column takes the spare width, and the number columns
                // stay on one line, aligned right.
                cell->setWordWrap(c == 0);
                if (c > 0)
                    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(cell, r, c);
            }
            ++r;
        }
        column->addLayout(grid);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.onTap)
            _options.onTap(_options.split.person);
    });
    followLanguage(this, [this, title] {
        title->setText(
            _options.split.person > 0 ? SplitTexts::bill(_options.split.person) : SplitTexts::unassigned());
        _paid->setText(tr("Paid"));
    });
}

void SplitItem::paintEvent(QPaintEvent *)
{
    // QAbstractButton leaves all painting to its subclass, so background and separator line are
    // drawn here, and the labels paint themselves on top as children.
    QPainter p(this);
    p.fillRect(rect(), _options.selected ? Theme::paleGreen : QColor(Qt::white));
    p.setPen(QColor(0xE5, 0xE5, 0xE5));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace quelby
