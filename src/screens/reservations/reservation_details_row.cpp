/*
 * Builds one line of caption and value whose colours and weight are fixed by `plain` at
 * construction; setLabel later swaps the caption, as the reservation form does when the language
 * changes.
 */
#include "screens/reservations/reservation_details_row.h"

#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quelby {

ReservationDetailsRow::ReservationDetailsRow(
    const QString &label, const QString &value, bool plain, QWidget *parent)
    : QWidget(parent)
    , _label(Theme::label(label, 16, plain ? Theme::text : Theme::darkGrey, QFont::Normal, this))
    , _value(Theme::label(
          value, 16, plain ? Theme::text : Theme::navy, plain ? QFont::Normal : QFont::DemiBold, this))
{
    _label->setWordWrap(true);
    _value->setWordWrap(true);
    _value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    // At a width of 460 the spacing takes 10, leaving 150 for the label and 300 for the value.
    row->addWidget(_label, 3, Qt::AlignVCenter);
    row->addWidget(_value, 6, Qt::AlignVCenter);
    setMinimumHeight(48);
}

void ReservationDetailsRow::setLabel(const QString &label)
{
    _label->setText(label);
}

} // namespace quelby
