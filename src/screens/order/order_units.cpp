#include "screens/order/order_units.h"

#include "models/helpers/round_double.h"
#include "orders/order_provider.h"
#include "widget/assets.h"
#include "widget/form_dialog_footer.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kBox = 24;

QString weightSuffix(qint64 weight)
{
    return weight >= 1 ? u' ' + QString::number(weight) + u'g' : QString();
}

// An option unit as its unit's row shows it.
QString optionText(const PosOrderItem &option, const PosOrderItem &owner)
{
    QString text = option.name + weightSuffix(option.weight);
    const qint64 times = owner.quantity > 0 ? option.quantity / owner.quantity : 0;
    if (times >= 2)
        text += u" x "_s + QString::number(times);
    return text;
}

} // namespace

// --- OrderUnits -----------------------------------------------------------------

QString OrderUnits::unitKey(const PosOrderItem &unit)
{
    return OrderProvider::unitKey(unit, true);
}

QString OrderUnits::parentKey(const PosOrderItem &option)
{
    return itemIdToString(option.getItemParentId(false)) + u'_' + QString::number(option.index);
}

QString OrderUnits::componentKey(const PosOrderItem &unit)
{
    return unit.componentId + u'_' + QString::number(unit.index);
}

bool OrderUnits::isTopLevel(const PosOrderItem &unit)
{
    return unit.itemParentId <= 0 && unit.localParentId.isEmpty();
}

OrderUnits OrderUnits::of(const QList<PosOrderItem> &units)
{
    OrderUnits out;
    for (const PosOrderItem &unit : units) {
        if (!isTopLevel(unit)) {
            out.options[parentKey(unit)].append(unit);
            continue;
        }
        if (unit.isMulti())
            out.components[componentKey(unit)].append(unit);
        if (!unit.isFragment)
            out.shown.append(unit);
    }
    return out;
}

QList<PosOrderItem> OrderUnits::group(const PosOrderItem &unit) const
{
    if (unit.isMulti()) {
        const auto it = components.constFind(componentKey(unit));
        if (it != components.cend())
            return *it;
    }
    return {unit};
}

QList<PosOrderItem> OrderUnits::optionsOf(const PosOrderItem &unit) const
{
    return options.value(unitKey(unit));
}

QStringList OrderUnits::groupKeys(const PosOrderItem &unit) const
{
    QStringList keys;
    for (const PosOrderItem &member : group(unit)) {
        keys.append(unitKey(member));
        for (const PosOrderItem &option : optionsOf(member))
            keys.append(unitKey(option));
    }
    return keys;
}

double OrderUnits::amount(const PosOrderItem &unit) const
{
    double sum = 0;
    for (const PosOrderItem &member : group(unit)) {
        const double quantity = double(member.quantity);
        double each = member.price;
        if (quantity != 0) {
            for (const PosOrderItem &option : optionsOf(member))
                each += option.price * double(option.quantity) / quantity
                    - (option.discount + option.discountPromo) / quantity;
        }
        sum += each * quantity - member.discount - member.discountPromo;
    }
    return roundDouble(sum);
}

void OrderUnits::toggle(QMap<QString, qint64> &marks, const PosOrderItem &unit, qint64 value) const
{
    for (const PosOrderItem &member : group(unit)) {
        QStringList keys {unitKey(member)};
        for (const PosOrderItem &option : optionsOf(member))
            keys.append(unitKey(option));
        const bool free = !marks.contains(keys.first());
        for (const QString &key : std::as_const(keys)) {
            if (free)
                marks.insert(key, value);
            else
                marks.remove(key);
        }
    }
}

QScrollArea *unitRowList(const OrderUnits &units, const std::function<void(const PosOrderItem &)> &onTap,
    QList<UnitRow *> &rows, const std::function<QString(const PosOrderItem &)> &promoName)
{
    auto *list = new QWidget;
    list->setObjectName(u"unitRows"_s);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PosOrderItem &unit : units.shown) {
        auto *row = new UnitRow(units, unit, promoName ? promoName(unit) : QString());
        QObject::connect(row, &QAbstractButton::clicked, row, [onTap, unit] { onTap(unit); });
        column->addWidget(row);
        rows.append(row);
    }
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    return scroll;
}

QWidget *formFooter(SmallButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    return new FormDialogFooter(row, 62);
}

// --- UnitRow --------------------------------------------------------------------

UnitRow::UnitRow(const OrderUnits &units, const PosOrderItem &unit, const QString &promoName, QWidget *parent)
    : QAbstractButton(parent)
    , _unit(unit)
    , _key(OrderUnits::unitKey(unit))
    , _box(new QLabel)
    , _title(Theme::label(unit.getName() + weightSuffix(unit.weight), 15, Theme::text, QFont::Medium))
    , _details(Theme::label(QString(), 13, Theme::darkGrey))
    , _amount(Theme::label(QString::number(units.amount(unit) + 0.0, 'f', 2), 15, Theme::text))
{
    setObjectName(u"unitRow"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    QStringList details;
    if (unit.isMulti() && units.components.contains(OrderUnits::componentKey(unit))) {
        for (const PosOrderItem &member : units.group(unit)) {
            QStringList options;
            for (const PosOrderItem &option : units.optionsOf(member))
                options.append(optionText(option, member));
            details.append(member.getName(true) + u": "_s + options.join(u", "_s));
        }
    } else {
        QStringList options;
        for (const PosOrderItem &option : units.optionsOf(unit))
            options.append(optionText(option, unit));
        if (!options.isEmpty())
            details.append(options.join(u", "_s));
    }
    _title->setWordWrap(true);
    _details->setWordWrap(true);
    _details->setText(details.join(u'\n'));
    _details->setVisible(!details.isEmpty());
    _box->setFixedSize(kBox, kBox);
    _amount->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(_title);
    if (!promoName.isEmpty()) {
        auto *promo = Theme::label(promoName, 13, Theme::darkGrey);
        promo->setObjectName(u"unitPromo"_s);
        promo->setWordWrap(true);
        text->addWidget(promo);
    }
    text->addWidget(_details);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(_box, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    row->addWidget(_amount, 0, Qt::AlignTop);
    setMinimumHeight(48);
    setTicked(false);
}

void UnitRow::setTicked(bool ticked)
{
    if (_ticked == ticked && !_box->pixmap().isNull())
        return;
    _ticked = ticked;
    _box->setPixmap(Assets::pixmap(
        ticked ? u"checkbox_ticked"_s : u"checkbox_empty"_s, QSize(kBox, kBox), devicePixelRatioF()));
}

QString UnitRow::title() const
{
    return _title->text();
}

QString UnitRow::details() const
{
    return _details->text();
}

QString UnitRow::amountText() const
{
    return _amount->text();
}

void UnitRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xE5, 0xE5, 0xE5));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace quelby
