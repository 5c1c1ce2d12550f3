/*
 * Shows one table as a row built from labels whose texts, visibility and colours follow a
 * TableLook. The owner passes looks to setLook, which ignores an unchanged one and otherwise lets
 * refresh update every label; the background is painted from the same look. A left-button release
 * inside the row hands the table and its current look to the shared actions, which decide what
 * happens. The actions pointer may be null: the row then still draws, but does not react to taps.
 */
#include "screens/tables/table_list_item.h"

#include "screens/tables/table_actions.h"
#include "widget/assets.h"
#include "widget/popup_frame.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QLabel *rowLabel(int size, QFont::Weight weight, QWidget *parent)
{
    QLabel *label = Theme::label(QString(), size, Theme::brown, weight, parent);
    label->setWordWrap(true);
    return label;
}

// The row's colours change with the table's state long after the labels
// were made; a style rule of their own holds against palette resolution.
void setTextColor(QLabel *label, const QColor &color)
{
    // The name of a colour carries no alpha, so text is drawn opaque. Comparing the rule first
    // avoids restyling the label when the colour stays the same.
    const QString rule = u"color: %1; background: transparent;"_s.arg(color.name());
    if (label->styleSheet() != rule)
        label->setStyleSheet(rule);
}

} // namespace

// The labels of the column take _column as their parent inside the initialiser list. Members are
// initialised in the order of their declaration, so _column must stay declared before them.
TableListItem::TableListItem(
    const PosTable &table, std::shared_ptr<const TableActions> actions, QWidget *parent)
    : QWidget(parent)
    , _table(table)
    , _actions(std::move(actions))
    , _label(rowLabel(16, QFont::DemiBold, this))
    , _code(rowLabel(14, QFont::Normal, this))
    , _column(new QWidget(this))
    , _columnCode(rowLabel(14, QFont::Normal, _column))
    , _times(rowLabel(14, QFont::Normal, _column))
    , _name(rowLabel(14, QFont::Normal, _column))
    , _invitation(rowLabel(14, QFont::Normal, _column))
    , _timesIcon(Theme::plainLabel(_column))
    , _invitationIcon(Theme::plainLabel(_column))
{
    setObjectName(u"tableRow-"_s + table.id);
    setMinimumHeight(kMinHeight);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    // The widths are shared 3 to 1 with the code or 3 to 2 with the column, since refresh never
    // shows both at once.
    row->addWidget(_label, 3);
    row->addWidget(_code, 1);
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Puts an icon and its text into a widget of their own, so that hiding the returned line hides
    // both and leaves no gap in the column.
    auto iconLine = [this, column](QLabel *icon, QLabel *text) {
        auto *line = new QWidget(_column);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        icon->setParent(line);
        text->setParent(line);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        column->addWidget(line);
        return line;
    };
    column->addWidget(_columnCode);
    _timesLine = iconLine(_timesIcon, _times);
    column->addWidget(_name);
    _invitationLine = iconLine(_invitationIcon, _invitation);
    row->addWidget(_column, 2);
}

TableListItem::~TableListItem()
{
    // The pointer is null once the menu has been destroyed, so only a menu that still exists is
    // closed with its row.
    if (_menu)
        _menu->close();
}

bool TableListItem::setLook(const TableLook &look)
{
    // The first look is taken even if it equals a default TableLook; otherwise such a row would
    // keep its empty labels and never get its colours.
    if (_lookSet && look == _look)
        return false;
    _look = look;
    _lookSet = true;
    refresh();
    return true;
}

QColor TableListItem::fillColor() const
{
    // An invalid colour tells paintEvent to leave the background unfilled.
    return _look.menu ? QColor() : TableColors::of(_look.state).rowFill;
}

QColor TableListItem::labelColor() const
{
    return TableColors::of(_look.state).rowLabel;
}

QColor TableListItem::codeColor() const
{
    return TableColors::rowCodeOf(_look, _actions && !_actions->context.movingOrderId.isEmpty());
}

QStringList TableListItem::columnTexts() const
{
    QStringList out;
    // isHidden reports the widget's own flag, while isVisible would be false for every label as
    // long as the row itself is not on screen.
    if (_column->isHidden())
        return out;
    if (!_columnCode->isHidden())
        out.append(_columnCode->text());
    if (!_timesLine->isHidden())
        out.append(_times->text());
    if (!_name->isHidden())
        out.append(_name->text());
    if (!_invitationLine->isHidden())
        out.append(_invitation->text());
    return out;
}

void TableListItem::refresh()
{
    // Without actions the row is treated as one for ordinary staff.
    const bool reservationRole = _actions && _actions->context.reservationRole;
    const QString code = _look.code.isEmpty() ? QString() : u"#"_s + _look.code;
    const bool extra = _look.hasReservation || !_look.invitationLine.isEmpty();
    _label->setText(_look.label);
    _code->setText(code);
    // The code moves into the column when there is a reservation or an invitation, so it is never
    // shown twice. With the reservation role it is left out of the column, and a row with such
    // extras then shows no code at all.
    _code->setVisible(!code.isEmpty() && !extra);
    _column->setVisible(extra);
    _columnCode->setText(code);
    _columnCode->setVisible(extra && !code.isEmpty() && !reservationRole);
    _times->setText(_look.reservationTimes);
    _timesLine->setVisible(_look.hasReservation);
    _name->setText(_look.reservationName);
    _name->setVisible(_look.hasReservation && !_look.reservationName.isEmpty());
    _invitation->setText(_look.invitationLine);
    _invitationLine->setVisible(!_look.invitationLine.isEmpty());
    setTextColor(_label, labelColor());
    const QColor codes = codeColor();
    // The labels that are hidden now are coloured too, so they are right when a later look shows
    // them.
    for (QLabel *label : {_code, _columnCode, _times, _name, _invitation})
        setTextColor(label, codes);
    _timesIcon->setPixmap(Assets::pixmap(u"wait"_s, QSize(14, 14), devicePixelRatioF(), codes));
    _invitationIcon->setPixmap(Assets::pixmap(u"person"_s, QSize(14, 14), devicePixelRatioF(), codes));
    update();
}

void TableListItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (fillColor().isValid())
        painter.fillRect(rect(), fillColor());
    // The dividing line covers the lowest pixel row and is painted last, or the fill would hide
    // it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::background);
}

void TableListItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the row cancels the tap, as with a button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !_actions) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The position is the row's lower left corner in screen coordinates, so a menu opens directly
    // beneath the row.
    _actions->activate(
        this, _menu, mapToGlobal(QPoint(0, height())), FloorGeometry::kMenuMaxHeight, _table.id, _look);
}

} // namespace quelby
