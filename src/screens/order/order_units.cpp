/*
 * Sorts a flat list of order units into rows, options and component groups, and builds the
 * scrolling check-box list that shows them. OrderUnits::of files the units under string keys, and
 * the other lookups rebuild the same keys, so a change of key format has to reach the key
 * functions together. unitRowList builds the first screenful of rows at once and leaves the rest
 * to appendRowsLater. A row takes its amount and detail text from OrderUnits in its constructor,
 * then shares one cached layout between size queries and painting. Rows decide nothing about
 * selection: marks live in the caller's map, which toggle changes, and setTicked shows the result.
 */
#include "screens/order/order_units.h"

#include "models/helpers/round_double.h"
#include "orders/order_provider.h"
#include "widget/assets.h"
#include "widget/form_dialog_footer.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kBox = 24;
// A unit row's outer margins, its top and bottom padding, the gaps between
// its box, texts and amount, and between its text lines.
constexpr int kRowMargin = 12;
constexpr int kRowPadding = 10;
constexpr int kRowSpacing = 10;
constexpr int kTextSpacing = 2;
// Doubles as the row height unitRowList divides the screen by, so no row may stand lower than this
// or the first batch could leave a gap.
constexpr int kRowMinHeight = 48;
// The rows below the fold are built this many at a time.
constexpr qsizetype kRowsPerBatch = 20;

// The leading space lets it be appended straight to a name: 250 gives " 250g", while zero or a
// negative weight gives nothing.
QString weightSuffix(qint64 weight)
{
    return weight >= 1 ? u' ' + QString::number(weight) + u'g' : QString();
}

// An option unit as its unit's row shows it.
QString optionText(const PosOrderItem &option, const PosOrderItem &owner)
{
    QString text = option.name + weightSuffix(option.weight);
    // Option quantity is a total over the owner's pieces, so it is divided back to a count per
    // piece: 4 options on 2 pieces show " x 2". The division is whole, so 3 on 2 gives 1 and no
    // suffix; an owner quantity of zero skips the division.
    const qint64 times = owner.quantity > 0 ? option.quantity / owner.quantity : 0;
    if (times >= 2)
        text += u" x "_s + QString::number(times);
    return text;
}

using RowMaker = std::function<UnitRow *(const PosOrderItem &)>;

// Adds the rows of the units from `from` on to the end of the list, a batch
// per turn of the event loop, and tells `added` after each batch.
void appendRowsLater(
    QWidget *list, QList<PosOrderItem> units, qsizetype from, RowMaker make, std::function<void()> added)
{
    // With the list as the timer's context object, a list deleted before its turn cancels the
    // batch, so the raw pointer is not used after its end. The units are held by value, but `make`
    // still refers to the caller's OrderUnits and row list.
    QTimer::singleShot(0, list, [list, units, from, make, added] {
        auto *column = static_cast<QVBoxLayout *>(list->layout());
        // From 24 with 50 units, the batches are 24 to 43 and 44 to 49; the last one is cut at the
        // size of the list. Inserting at count - 1 keeps the stretch that unitRowList put at the
        // end below the rows.
        const qsizetype to = std::min(from + kRowsPerBatch, units.size());
        for (qsizetype i = from; i < to; ++i)
            column->insertWidget(column->count() - 1, make(units.at(i)));
        if (added)
            added();
        if (to < units.size())
            appendRowsLater(list, units, to, make, added);
    });
}

} // namespace

// --- OrderUnits -----------------------------------------------------------------

QString OrderUnits::unitKey(const PosOrderItem &unit)
{
    return OrderProvider::unitKey(unit, true);
}

// Has to equal unitKey of the owner, because optionsOf looks options up by that key. An option
// whose parent id reads 812 and whose index is 1 lands under "812_1", beside piece 1 of that line
// and not piece 2.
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

// Options leave the loop early, so they get no row and join no component group. For a product of
// two components where the second is a fragment, `components` holds both under one key while
// `shown` gets the first alone, giving one row for the pair.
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

// The lists in `components` are created by an append, so the group of a unit sorted by `of` has at
// least one member. A multi unit whose key has no list falls back to itself.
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

// Works per piece, then multiplies. With a price of 10, quantity 2, an option at 1.50 with
// quantity 2 and discount 1, and a member discount of 2, a piece is 10 + 1.50 - 0.50 = 11, so the
// member adds 22 - 2 = 20. Rounding happens once, on the sum of the group.
double OrderUnits::amount(const PosOrderItem &unit) const
{
    double sum = 0;
    for (const PosOrderItem &member : group(unit)) {
        const double quantity = double(member.quantity);
        double each = member.price;
        // Guards the divisions below; at quantity zero the options are left out and the product is
        // zero too.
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
        // Decided by the member's own key before anything changes, so its options follow it even
        // if their marks differ. In a group where A is marked and B is not, one call clears A and
        // marks B.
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
    QList<UnitRow *> &rows, const std::function<QString(const PosOrderItem &)> &promoName,
    const std::function<void()> &added)
{
    auto *list = new QWidget;
    list->setObjectName(u"unitRows"_s);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Later batches run this after unitRowList has returned, so `units` and `rows` are captured by
    // reference and must outlive the list, while the callbacks are copied.
    const RowMaker make = [&units, &rows, onTap, promoName](const PosOrderItem &unit) {
        auto *row = new UnitRow(units, unit, promoName ? promoName(unit) : QString());
        QObject::connect(row, &QAbstractButton::clicked, row, [onTap, unit] { onTap(unit); });
        rows.append(row);
        return row;
    };
    // The rows a screen can show are built before the form opens (a row is a
    // finger high at least); the rest follow below the fold in batches on
    // the next turns of the event loop.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A screen 1080 high gives 1080 / 48 + 2 = 24 rows; the 2 cover the remainder of the division
    // and a row cut by the edge. Without a screen a height of 1280 gives 28.
    const qsizetype atOnce = (screen ? screen->geometry().height() : 1280) / kRowMinHeight + 2;
    const qsizetype first = std::min(atOnce, units.shown.size());
    for (qsizetype i = 0; i < first; ++i)
        column->addWidget(make(units.shown.at(i)));
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // `added` is not called for the rows built above, so a caller that needs them in a given state
    // sets it after this function returns.
    if (first < units.shown.size())
        appendRowsLater(list, units.shown, first, make, added);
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

// --- WrappedText ----------------------------------------------------------------

WrappedText::WrappedText(QString text, const QFont &font)
    : _text(std::move(text))
    , _font(font)
    , _natural(_text.isEmpty()
              ? QSize()
              : QFontMetrics(font).boundingRect(QRect(0, 0, 100000, 100000), 0, _text).size())
{ }

// A natural size of 180 by 17 answers 17 for widths from 180 up; at 100 the text is laid out again
// with wrapping. Line breaks inside the text already count in the natural height. The constructor
// measures the member `_text`, which therefore has to stay declared before `_natural`.
int WrappedText::heightAt(int width) const
{
    if (_text.isEmpty())
        return 0;
    if (_natural.width() <= width)
        return _natural.height();
    return QFontMetrics(_font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, _text).height();
}

// --- UnitRow --------------------------------------------------------------------

UnitRow::UnitRow(const OrderUnits &units, const PosOrderItem &unit, const QString &promoName, QWidget *parent)
    : QAbstractButton(parent)
    , _unit(unit)
    , _key(OrderUnits::unitKey(unit))
    , _title(unit.getName() + weightSuffix(unit.weight), Theme::font(15, QFont::Medium))
    , _promo(promoName, Theme::font(13))
    , _amount(QString::number(units.amount(unit) + 0.0, 'f', 2))
    , _amountWidth(QFontMetrics(Theme::font(15)).horizontalAdvance(_amount))
{
    setObjectName(u"unitRow"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    QStringList details;
    // A component group gets one line per member, "name: option, option", even for a member
    // without options, so that the parts of the product stay visible. A plain unit gets a single
    // line of options, or none.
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
    _details = WrappedText(details.join(u'\n'), Theme::font(13));
    setAccessibleName(_title.text());
    setMinimumHeight(kRowMinHeight);
}

// Returns a reference to the cache, which a call with another width overwrites. At width 320 with
// an amount 40 wide, texts start at 12 + 24 + 10 = 46 and get 320 - 46 - 10 - 40 - 12 = 212.
const UnitRow::Parts &UnitRow::partsAt(int width) const
{
    if (width == _partsWidth)
        return _parts;
    const int amountHeight = QFontMetrics(Theme::font(15)).height();
    constexpr int textLeft = kRowMargin + kBox + kRowSpacing;
    const int textWidth = std::max(1, width - textLeft - kRowSpacing - _amountWidth - kRowMargin);
    const auto block = [textWidth](const WrappedText &text, int top) {
        return QRect(textLeft, top, textWidth, text.heightAt(textWidth));
    };
    Parts parts;
    parts.title = block(_title, kRowPadding);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the first free
    // one.
    int bottom = parts.title.bottom() + 1;
    if (!_promo.isEmpty()) {
        parts.promo = block(_promo, bottom + kTextSpacing);
        bottom = parts.promo.bottom() + 1;
    }
    if (!_details.isEmpty()) {
        parts.details = block(_details, bottom + kTextSpacing);
        bottom = parts.details.bottom() + 1;
    }
    parts.box = QRect(kRowMargin, kRowPadding, kBox, kBox);
    parts.amount = QRect(width - kRowMargin - _amountWidth, kRowPadding, _amountWidth, amountHeight);
    const int content = std::max({bottom - kRowPadding, kBox, amountHeight});
    // A title 18 high and a promotion 16 high end at 10 + 18 + 2 + 16 = 46, so the content is 36
    // and the row 56. A lone title of 18 is outgrown by the box: 24 + 20 = 44, raised to 48.
    parts.height = std::max(kRowMinHeight, content + 2 * kRowPadding);
    _parts = parts;
    _partsWidth = width;
    return _parts;
}

QSize UnitRow::sizeHint() const
{
    const int width = std::max(this->width(), 320);
    return QSize(width, partsAt(width).height);
}

// Narrower than the texts need, so that long names wrap instead of forcing the list wider than the
// scroll area, which has no horizontal scroll bar.
QSize UnitRow::minimumSizeHint() const
{
    return QSize(kRowMargin * 2 + kBox, kRowMinHeight);
}

int UnitRow::heightForWidth(int width) const
{
    return partsAt(width).height;
}

// The form calls this on its whole list after a tap; the early return limits the repaint to rows
// that changed.
void UnitRow::setTicked(bool ticked)
{
    if (_ticked == ticked)
        return;
    _ticked = ticked;
    update();
}

void UnitRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xE5, 0xE5, 0xE5));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
    const Parts &parts = partsAt(width());
    p.drawPixmap(parts.box,
        Assets::pixmap(
            _ticked ? u"checkbox_ticked"_s : u"checkbox_empty"_s, QSize(kBox, kBox), devicePixelRatioF()));
    p.setPen(Theme::text);
    // The fonts here must match those given to the WrappedText members and to `_amountWidth` in
    // the constructor, or the texts no longer fit the rectangles measured for them.
    p.setFont(Theme::font(15, QFont::Medium));
    p.drawText(parts.title, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _title.text());
    p.setPen(Theme::darkGrey);
    p.setFont(Theme::font(13));
    if (!_promo.isEmpty())
        p.drawText(parts.promo, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _promo.text());
    if (!_details.isEmpty())
        p.drawText(parts.details, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _details.text());
    p.setPen(Theme::text);
    p.setFont(Theme::font(15));
    p.drawText(parts.amount, Qt::AlignRight | Qt::AlignTop, _amount);
}

} // namespace quelby
