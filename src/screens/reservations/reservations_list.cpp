/*
 * Paints the reservation book's list: a heading that stays put and, under it in a scroll area, a
 * strip for each day label followed by that day's rows. Heading and rows draw their own cells, and
 * both take the column edges from ReservationsListColumns::ranges, which keeps titles above their
 * cells. A row turns its copy of the reservation into one text per column and paints these by the
 * wide or the narrow layout. The list is filled once, in its constructor, so new data needs a new
 * list; a change of window width or of the cached tables only refreshes what is there.
 */
#include "screens/reservations/reservations_list.h"

#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/reservations/reservation_open.h"
#include "screens/reservations/reservation_texts.h"
#include "widget/follow_language.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The phone column is as wide as the customer's, so that a number with its
// country prefix shows whole; the table's text wraps in its column instead.
constexpr int kShares[ReservationsListColumns::count] = {2, 2, 3, 3, 2, 2, 2};
// Indexed by Column like kShares, so a new column needs an entry at the same place in both. In a
// narrow window cellTexts moves the phone under the name and the duration under the time; the
// comment is then not shown at all.
constexpr bool kWideOnly[ReservationsListColumns::count] = {false, false, false, true, false, true, true};
const QColor kLine {0xF2, 0xF0, 0xF0};

// Writes up to `maxLines` wrapped lines into the box, the last one cut with
// an ellipsis when the text goes on.
void drawLines(QPainter &painter, const QRect &box, const QString &text, int maxLines, Qt::Alignment vertical)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // At least one line is drawn, even in a box lower than the line spacing. With a spacing of 18,
    // a box 47 high takes two lines though three are asked for.
    maxLines = qMax(1, qMin(maxLines, box.height() / metrics.lineSpacing()));
    QStringList lines;
    QTextLayout layout(text, painter.font());
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        const QString part = text.mid(line.textStart(), line.textLength());
        // On the last line allowed, with text still to come, everything from this line's start is
        // elided; the wrapped part alone would fit and so get no ellipsis.
        if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < text.size())
            lines.append(
                metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, box.width()));
        else
            lines.append(part.trimmed());
    }
    layout.endLayout();
    const int height = int(lines.size()) * metrics.lineSpacing();
    // QRect::bottom() is top + height - 1, hence the + 1: in a box from 0 with height 34, one line
    // of 18 starts at 33 - 18 + 1 = 16 and fills 16 to 33.
    int y = vertical & Qt::AlignBottom ? box.bottom() - height + 1 : box.top() + (box.height() - height) / 2;
    for (const QString &line : std::as_const(lines)) {
        // Word wrapping does not break a single word wider than the box, so each line is elided
        // once more.
        painter.drawText(QRect(box.left(), y, box.width(), metrics.lineSpacing()),
            Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(line, Qt::ElideRight, box.width()));
        y += metrics.lineSpacing();
    }
}

// The fixed heading row: single-line column titles at its bottom over a
// black line.
class ListHeading : public QWidget
{
public:
    explicit ListHeading(QWidget *parent = nullptr)
        : QWidget(parent)
        , _wide(new WideWatcher(this))
    {
        setFixedHeight(40);
        connect(_wide, &WideWatcher::wideChanged, this, qOverload<>(&QWidget::update));
        followLanguage(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Only marked for translation here and translated at each paint, so a repaint is enough
        // after a change of language. The context has to stay the one ReservationsList::tr looks
        // in.
        static const char *const titles[ReservationsListColumns::count]
            = {QT_TRANSLATE_NOOP("quelby::ReservationsList", "Time"),
                QT_TRANSLATE_NOOP("quelby::ReservationsList", "Table"),
                QT_TRANSLATE_NOOP("quelby::ReservationsList", "Customer"),
                QT_TRANSLATE_NOOP("quelby::ReservationsList", "Phone"),
                QT_TRANSLATE_NOOP("quelby::ReservationsList", "Guests"),
                QT_TRANSLATE_NOOP("quelby::ReservationsList", "Duration"),
                QT_TRANSLATE_NOOP("quelby::ReservationsList", "Comment")};
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setFont(Theme::font(15, QFont::DemiBold));
        painter.setPen(Theme::text);
        const bool wide = _wide->wide();
        const int inset = ReservationsListColumns::inset(wide);
        const auto ranges = ReservationsListColumns::ranges(width(), wide);
        for (int c = 0; c < ReservationsListColumns::count; ++c) {
            const auto [from, to] = ranges[c];
            if (to <= from)
                continue;
            const QRect box(from + inset, 0, to - from - 2 * inset, height() - 6);
            drawLines(painter, box, ReservationsList::tr(titles[c]), 1, Qt::AlignBottom);
        }
        painter.fillRect(QRect(0, height() - 1, width(), 1), Qt::black);
    }

private:
    WideWatcher *_wide;
};

} // namespace

// Each edge comes from the sum of the shares so far, not from adding rounded widths, so neighbours
// meet and the last shown column ends exactly at `width`. Narrow, the shares 2, 2, 3 and 2 make 9:
// a width of 100 gives the ends 22, 44, 77 and 100.
QList<std::pair<int, int>> ReservationsListColumns::ranges(int width, bool wide)
{
    int total = 0;
    for (int c = 0; c < count; ++c) {
        if (wide || !kWideOnly[c])
            total += kShares[c];
    }
    QList<std::pair<int, int>> out;
    int x = 0;
    int used = 0;
    for (int c = 0; c < count; ++c) {
        if (!wide && kWideOnly[c]) {
            // A hidden column keeps its place as an empty range, so that the result can be indexed
            // by Column; both painters skip it by `to <= from`.
            out.append({x, x});
            continue;
        }
        used += kShares[c];
        const int end = width * used / total;
        out.append({x, end});
        x = end;
    }
    return out;
}

// ---- ReservationsListRow

ReservationsListRow::ReservationsListRow(
    ProviderTree &providers, const PosReservation &reservation, QWidget *parent)
    : QAbstractButton(parent)
    , _providers(providers)
    , _reservation(reservation)
    , _wide(new WideWatcher(this))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_wide, &WideWatcher::wideChanged, this, [this] {
        updateGeometry();
        update();
    });
    // The table's text follows the cached tables and areas.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this,
        [this] { ReservationOpen::details(this, _providers, _reservation.id, _reservation.localId); });
}

QSize ReservationsListRow::sizeHint() const
{
    return {400, kHeight};
}

// One entry per column in the order of Column, since paintEvent reads the texts by column index. A
// newline splits a cell into a strong upper line and a grey lower one, which is how the narrow
// layout fits the duration and the phone in.
QStringList ReservationsListRow::cellTexts() const
{
    const PosReservation &r = _reservation;
    const bool wide = _wide->wide();
    const QString time = PosReservation::getTime(r.eventDate);
    return {wide ? time : time + u'\n' + ReservationTexts::durationShort(r.duration),
        ReservationTexts::table(_providers.restaurant(), r.tableId), wide ? r.name : r.name + u'\n' + r.phone,
        wide ? r.phone : QString(), QString::number(r.guestCount),
        wide ? ReservationTexts::duration(r.duration) : QString(), wide ? r.comment : QString()};
}

QColor ReservationsListRow::background() const
{
    return ReservationTexts::isOnline(_reservation) ? Theme::lightGreen : QColor(Qt::white);
}

void ReservationsListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), background());
    painter.fillRect(QRect(0, height() - 1, width(), 1), kLine);
    const bool wide = _wide->wide();
    const int inset = ReservationsListColumns::inset(wide);
    const auto ranges = ReservationsListColumns::ranges(width(), wide);
    const QStringList texts = cellTexts();
    painter.setPen(Theme::text);
    for (int c = 0; c < ReservationsListColumns::count; ++c) {
        const auto [from, to] = ranges[c];
        if (to <= from)
            continue;
        QRect box(from + inset, 0, to - from - 2 * inset, height() - 1);
        if (c == ReservationsListColumns::time) {
            QPainterPath mark;
            // Centred in the row: at a height of 48 the mark runs from 5 to 43. The text then
            // starts 12 to the right of the mark's left edge, which leaves 7 free after its width
            // of 5.
            mark.addRoundedRect(QRectF(box.left(), (height() - 38) / 2.0, 5, 38), 5, 5);
            painter.fillPath(mark, ReservationTexts::statusColor(_reservation.status));
            box.setLeft(box.left() + 12);
        }
        const bool twoLines = texts[c].contains(u'\n');
        if (twoLines) {
            const QStringList parts = texts[c].split(u'\n');
            const QFontMetrics strong(Theme::font(16, QFont::DemiBold));
            painter.setFont(Theme::font(16, QFont::DemiBold));
            // The two lines meet at the middle of the cell: with a box 47 high the upper one is
            // aligned to the bottom of 4 to 22, the lower one to the top of 23 to 41.
            painter.drawText(QRect(box.left(), box.top() + 4, box.width(), box.height() / 2 - 4),
                Qt::AlignLeft | Qt::AlignBottom, strong.elidedText(parts[0], Qt::ElideRight, box.width()));
            painter.setFont(Theme::font(13));
            painter.setPen(Theme::darkGrey);
            painter.drawText(
                QRect(box.left(), box.top() + box.height() / 2, box.width(), box.height() / 2 - 4),
                Qt::AlignLeft | Qt::AlignTop,
                painter.fontMetrics().elidedText(parts[1], Qt::ElideRight, box.width()));
            // The painter keeps its pen from cell to cell, so without this the columns after a
            // two-line cell would be grey too.
            painter.setPen(Theme::text);
            continue;
        }
        // The table and the comment may wrap, in a smaller font, up to three lines or as many as
        // the row's height takes; other cells stay on one line.
        const bool clipped = c == ReservationsListColumns::table || c == ReservationsListColumns::comment;
        painter.setFont(Theme::font(
            clipped ? 14 : 16, c == ReservationsListColumns::time ? QFont::DemiBold : QFont::Normal));
        drawLines(painter, box, texts[c], clipped ? 3 : 1, Qt::AlignVCenter);
    }
}

// ---- ReservationsList

ReservationsList::ReservationsList(ProviderTree &providers, const QList<PosReservation> &reservations,
    const QStringList &dayLabels, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ListHeading);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(u"background: white;"_s);
    auto *groups = new QVBoxLayout(content);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(0);
    // `dayLabels` decides the groups and their order: a label without reservations still gets its
    // strip, and a reservation whose label is not among them gets no row. Inside a group the order
    // of `reservations` is kept.
    for (const QString &label : dayLabels) {
        auto *strip = Theme::label(label, 16, Theme::text, QFont::DemiBold);
        strip->setObjectName(u"dayStrip"_s);
        strip->setFixedHeight(40);
        strip->setContentsMargins(10, 0, 10, 0);
        strip->setAttribute(Qt::WA_StyledBackground, true);
        strip->setStyleSheet(u"QLabel#dayStrip { background: #E3F9F2; border-bottom: 1px solid #F2F0F0; }"_s);
        groups->addWidget(strip);
        _groups.append(label);
        for (const PosReservation &reservation : reservations) {
            if (reservation.dayLabel != label)
                continue;
            auto *row = new ReservationsListRow(providers, reservation);
            _rows.append(row);
            groups->addWidget(row);
        }
    }
    groups->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

QList<ReservationsListRow *> ReservationsList::rows() const
{
    return _rows;
}

QStringList ReservationsList::groupTitles() const
{
    return _groups;
}

} // namespace quelby
