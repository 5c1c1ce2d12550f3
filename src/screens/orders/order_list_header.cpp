/*
 * Lays out six column titles over the orders list. Texts and minimum widths are set together in
 * the language callback, since a translated word can need more room. columnRooms() measures with
 * the same titleFont() that the labels use, so the measured and drawn widths agree.
 */
#include "screens/orders/order_list_header.h"

#include "screens/orders/order_action_button.h"
#include "screens/orders/order_status_box.h"
#include "widget/follow_language.h"
#include "widget/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace quelby {

OrderListHeader::OrderListHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // The rows' margins and spacing, so the titles stand over their cells.
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    // Shares of the width, ten in all: the order column gets four, the action column two.
    const int stretch[] = {1, 1, 4, 1, 2, 1};
    for (int i = 0; i < 6; ++i) {
        auto *title = Theme::label(QString(), 13, Theme::darkGrey, QFont::DemiBold, this);
        title->setFont(titleFont());
        if (i == 5)
            title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Ignoring the size hint leaves the width to the stretch factors and the minimum width, so
        // a long title cannot widen its column.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setWordWrap(true);
        row->addWidget(title, stretch[i]);
        _titles.append(title);
    }
    followLanguage(this, [this] {
        const QList<int> rooms = columnRooms();
        for (int i = 0; i < 6; ++i) {
            _titles[i]->setText(titleText(i));
            _titles[i]->setMinimumWidth(rooms[i]);
        }
    });
}

QString OrderListHeader::titleText(int column)
{
    switch (column) {
    case 0:
        return tr("Created");
    case 1:
        return tr("Delivery time");
    case 2:
        return tr("Order");
    case 3:
        return tr("Status");
    case 5:
        return tr("Total");
    // Column 4, over the action buttons, has no title but still takes its place in the row.
    default:
        return {};
    }
}

QFont OrderListHeader::titleFont()
{
    return Theme::font(13, QFont::DemiBold);
}

QList<int> OrderListHeader::columnRooms()
{
    const QFontMetrics metrics(titleFont());
    QList<int> rooms;
    for (int i = 0; i < 6; ++i) {
        int longest = 0;
        // Titles wrap between words, so only the longest word must fit: "Delivery time" needs just
        // the width of "Delivery", plus one pixel.
        for (const QString &word : titleText(i).split(u' ', Qt::SkipEmptyParts))
            longest = std::max(longest, metrics.horizontalAdvance(word) + 1);
        rooms.append(longest);
    }
    // In these two columns the cells' content can be wider than the title, so the larger of the
    // two counts.
    rooms[3] = std::max(rooms[3], OrderStatusBox::labelRoom());
    rooms[4] = std::max(rooms[4], OrderActionButton::stepRoom());
    return rooms;
}

QStringList OrderListHeader::titles() const
{
    QStringList out;
    for (const QLabel *t : _titles)
        out << t->text();
    return out;
}

} // namespace quelby
