/*
 * Draws the building blocks of a customer card: a labelled value, a tinted row of parts, a section
 * title and a list of address tiles. Each block is put together in its constructor from what it is
 * given, and nothing here rebuilds it later, so changed data needs a new block. The address list
 * compares its addresses with the order's and keeps the outcome on each tile as dynamic
 * properties, which the static tests read back. A tap on a tile leaves through the callback passed
 * in the options.
 */
#include "screens/customers/customer_info_parts.h"

#include "widget/assets.h"
#include "widget/flex_row.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// A tile that reports a tap (press and release inside it).
class AddressTile : public QFrame
{
public:
    explicit AddressTile(std::function<void()> onTap)
        : _onTap(std::move(onTap))
    {
        // Without a callback the tile keeps the normal cursor, and the release handler tests the
        // same member before calling it.
        if (_onTap)
            setCursor(Qt::PointingHandCursor);
    }

    // The label is only borrowed: the tile's layout makes it a child. Until it is set, a resize
    // leaves the height alone.
    void setText(QLabel *text) { _text = text; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // A wrapped address takes as many lines as its width needs; the
        // layouts above do not ask a label for its height at its width.
        if (_text)
            _text->setMinimumHeight(_text->heightForWidth(_text->width()));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it, so the position test is what cancels a tap that slid away.
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
    QLabel *_text = nullptr;
};

QLabel *iconLabel(const QString &icon, int size, const QColor &tint)
{
    auto *label = Theme::plainLabel();
    label->setPixmap(Assets::pixmap(icon, QSize(size, size), 2.0, tint));
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    return label;
}

} // namespace

CustomerInfoCol::CustomerInfoCol(Options options, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (!options.icon.isEmpty())
        row->addWidget(iconLabel(options.icon, 24, Theme::grey), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    // With no label text _label stays null, which label() answers with an empty string.
    if (!options.label.isEmpty()) {
        _label = Theme::label(options.label, 14, Theme::darkGrey);
        _label->setWordWrap(true);
        column->addWidget(_label);
    }
    _value = Theme::label(
        Theme::shortText(options.value), 18, Theme::text, options.emphasized ? QFont::Bold : QFont::Normal);
    _value->setWordWrap(true);
    _value->setMinimumWidth(1); // a word longer than the column is cut; it never widens the card
    _value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (options.suffix.isEmpty()) {
        column->addWidget(_value);
    } else {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(_value);
        line->addWidget(Theme::label(options.suffix, 18, Theme::grey));
        // The stretch takes the spare width, so the suffix follows the value and is not pushed to
        // the far edge.
        line->addStretch();
        column->addLayout(line);
    }
    row->addLayout(column, 1);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
}

QString CustomerInfoCol::label() const
{
    return _label ? _label->text() : QString();
}

QString CustomerInfoCol::value() const
{
    // This is the text after Theme::shortText, so it can differ from the value in the options.
    return _value->text();
}

CustomerInfoRow::CustomerInfoRow(const QList<QWidget *> &items, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"customerInfoRow"_s);
    // The id selector ties background and corners to this frame; a bare declaration would apply to
    // the child labels too.
    setStyleSheet(
        u"#customerInfoRow { background: %1; border-radius: 10px; }"_s.arg(Theme::paleGreen.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 15, 20, 15);
    auto *flex = new FlexRow(items);
    flex->layout()->setSpacing(15);
    column->addWidget(flex);
}

CustomerInfoTitle::CustomerInfoTitle(const QString &title, QWidget *parent)
    : QFrame(parent)
    , _title(Theme::label(title, 24, Theme::text))
{
    setObjectName(u"customerInfoTitle"_s);
    setStyleSheet(u"#customerInfoTitle { background: %1; }"_s.arg(Theme::paleGreen.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    _title->setWordWrap(true);
    row->addWidget(_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CustomerInfoAddress::CustomerInfoAddress(Options options, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = Theme::label(options.title, 14, Theme::darkGrey);
    column->addWidget(title);

    const OrderAddress &order = options.order;
    // True only if the order belongs to this customer and names an address, by id or by sync id.
    // An order with addressId 0 and an empty addressSid has none.
    const bool orderHasCustomerAddress
        = options.clientId == order.clientId && (order.addressId >= 1 || !order.addressSid.isEmpty());
    for (qsizetype i = 0; i < options.addresses.size(); ++i) {
        const PosClientAddress &address = options.addresses.at(i);
        // The guards keep "not set" from matching: an order with addressId 0 must not pick an
        // address whose id is also 0, nor an empty sid an empty syncId.
        const bool isOrders = (order.addressId > 0 && order.addressId == address.id)
            || (!order.addressSid.isEmpty() && order.addressSid == address.syncId);
        // With addresses 5 and 7 and an order of this customer at 7, the second tile is framed and
        // checked. If the order names no address, the first is framed but not checked.
        const bool framed = isOrders || (!orderHasCustomerAddress && i == 0);
        const bool checked = orderHasCustomerAddress && isOrders;
        std::function<void()> tap;
        // The address is captured by value, because the reference points into the options, which
        // end with the constructor while the tile lives on.
        if (options.onSelect)
            tap = [select = options.onSelect, address] { select(address); };
        auto *tile = new AddressTile(std::move(tap));
        tile->setObjectName(u"addressTile"_s);
        tile->setProperty("framed", framed);
        tile->setProperty("checked", checked);
        // A tile that is not framed still has a 2px border, in white, so both kinds have the same
        // inner size.
        tile->setStyleSheet(
            u"#addressTile { background: white; border: 2px solid %1; border-radius: 10px; }"_s.arg(
                framed ? Theme::main.name() : u"white"_s));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(15, 12, 15, 12);
        auto *text = Theme::label(address.addressString(true), 18, Theme::text);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        tile->setText(text);
        if (checked) {
            auto *badge = Theme::plainLabel();
            badge->setFixedSize(28, 28);
            badge->setAlignment(Qt::AlignCenter);
            badge->setStyleSheet(u"background: %1; border-radius: 14px;"_s.arg(Theme::main.name()));
            badge->setPixmap(Assets::pixmap(u"ok"_s, QSize(16, 16), 2.0, Qt::white));
            row->addWidget(badge, 0, Qt::AlignVCenter);
        }
        tile->setMinimumHeight(56);
        column->addWidget(tile);
        _tiles.append(tile);
    }
}

bool CustomerInfoAddress::isFramed(const QWidget *tile)
{
    // A widget without the property yields an invalid variant, which reads as false.
    return tile->property("framed").toBool();
}

bool CustomerInfoAddress::isChecked(const QWidget *tile)
{
    return tile->property("checked").toBool();
}

} // namespace quelby
