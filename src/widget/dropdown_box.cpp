/*
 * Paints and fills a combo box whose rows mirror a list of entries kept beside the Qt model.
 * setEntries copies the list and adds one model row per entry in the same order, so a row number
 * finds its entry in the delegate, in value() and in the closed chooser. Selection by code goes
 * through setValue with signals blocked, while a pick by the user comes back as activated and
 * leaves as picked. The closed text passes through shownText, shownFont and shownLabel, which all
 * measure against the edit field that paintEvent draws in.
 */
#include "dropdown_box.h"

#include "assets.h"
#include "theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace quelby {

namespace {

// Draws an entry of the open list: picture, text with an optional second
// line, and a trailing text at the right.
class EntryDelegate : public QStyledItemDelegate
{
public:
    explicit EntryDelegate(DropdownBox *box)
        : QStyledItemDelegate(box)
        , _box(box)
    { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Two-line rows need 56 pixels; a row without a subtitle, or without an entry, takes 44.
        const DropdownEntry *entry = entryAt(index);
        const int height = entry && !entry->subtitle.isEmpty() ? 56 : 44;
        return {option.rect.width(), height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const DropdownEntry *entry = entryAt(index);
        if (!entry)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, Theme::paleGreen);
        // Set after the highlight is filled, so a faded entry still gets a highlight at full
        // strength.
        painter->setOpacity(entry->opacity);
        QRect area = option.rect.adjusted(14, 0, -14, 0);
        if (!entry->icon.isEmpty()) {
            const QPixmap picture
                = Assets::pixmap(entry->icon, QSize(24, 16), painter->device()->devicePixelRatioF());
            // The picture box is 16 high, so 8 above the centre line centres it. In a row starting
            // at x 0 the picture stands at 14 and the text then starts at 48.
            painter->drawPixmap(area.left(), area.center().y() - 8, picture);
            area.setLeft(area.left() + 24 + 10);
        }
        const QFont font = _box->entryFont();
        painter->setFont(font);
        painter->setPen(_box->entryColor());
        const QFontMetrics metrics(font);
        // The trailing text goes first because it narrows the area: one 40 pixels wide takes 50
        // from the right, and the main text is cut to what is left.
        if (!entry->trailing.isEmpty()) {
            painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, entry->trailing);
            area.setRight(area.right() - metrics.horizontalAdvance(entry->trailing) - 10);
        }
        if (entry->subtitle.isEmpty()) {
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(entry->text, Qt::ElideRight, area.width()));
        } else {
            const QFont small = Theme::font(12);
            const int smallHeight = QFontMetrics(small).height();
            // Centres both lines as one block. With line heights 20 and 16 in a 56 high row at y
            // 0, the centre is 27, so the first line starts at 9 and the second at 29.
            const int top = area.center().y() - (metrics.height() + smallHeight) / 2;
            painter->drawText(QRect(area.left(), top, area.width(), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(entry->text, Qt::ElideRight, area.width()));
            painter->setFont(small);
            painter->drawText(QRect(area.left(), top + metrics.height(), area.width(), smallHeight),
                Qt::AlignLeft | Qt::AlignVCenter, entry->subtitle);
        }
        painter->restore();
    }

private:
    // Points into the box's own list, so the result must not be kept past a change of the entries.
    // A row out of range gives null.
    const DropdownEntry *entryAt(const QModelIndex &index) const
    {
        const int row = index.row();
        return row >= 0 && row < _box->entries().size() ? &_box->entries().at(row) : nullptr;
    }

    DropdownBox *_box;
};

} // namespace

DropdownBox::DropdownBox(QWidget *parent)
    : QComboBox(parent)
    , _entryColor(Theme::text)
{
    setItemDelegate(new EntryDelegate(this));
    // With the minimum length below, the width hint comes from about four characters instead of
    // the longest entry, so long texts do not widen the form.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // QComboBox emits activated only for a choice by the user, never for setCurrentIndex, so
    // picked stays silent when code sets a value.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < _entries.size())
            emit picked(_entries.at(index).value);
    });
}

void DropdownBox::setEntries(const QList<DropdownEntry> &entries)
{
    // Read before _entries is replaced, because value() looks the current index up in the old
    // list.
    const QVariant chosen = value();
    // Clearing and refilling moves the current index several times; listeners must not see those
    // steps.
    const QSignalBlocker blocker(this);
    _entries = entries;
    clear();
    for (const DropdownEntry &entry : entries)
        addItem(entry.text, entry.value);
    // Adding the first row to an empty combo box makes it current, so the choice has to be set
    // again. If the new list lacks the old value, nothing is chosen.
    setValue(chosen);
}

void DropdownBox::setValue(const QVariant &value)
{
    // The first match wins: with values 10, 20, 20, asking for 20 gives index 1, and asking for 30
    // leaves -1, which shows the placeholder. An invalid value also means none.
    int found = -1;
    if (value.isValid()) {
        for (int i = 0; i < _entries.size(); ++i) {
            if (_entries.at(i).value == value) {
                found = i;
                break;
            }
        }
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(found);
    // The index may be unchanged while the entry behind it has a new text or opacity, so the
    // repaint is asked for explicitly.
    update();
}

QVariant DropdownBox::value() const
{
    const int index = currentIndex();
    return index >= 0 && index < _entries.size() ? _entries.at(index).value : QVariant();
}

QString DropdownBox::shownText() const
{
    const int index = currentIndex();
    return index >= 0 && index < _entries.size() ? _entries.at(index).shownClosed() : _placeholder;
}

void DropdownBox::paintEvent(QPaintEvent *)
{
    // The frame from the style; the text is the entry's closed form.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect textRect
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int index = currentIndex();
    QColor color = palette().color(QPalette::Text);
    // The placeholder is dimmed through its colour, a chosen entry through its own opacity. The
    // lookup by index relies on setEntries keeping rows and _entries equally long.
    if (index < 0)
        color = Theme::withOpacity(color, 0.6);
    else
        painter.setOpacity(_entries.at(index).opacity);
    painter.setPen(color);
    painter.setFont(shownFont());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
}

// Asks the style for the same edit field rectangle that paintEvent uses, so that fitting and
// cutting match the space really drawn in.
int DropdownBox::textWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
}

QFont DropdownBox::shownFont() const
{
    // A text a little too long for a narrow chooser (a translated "Choose
    // a courier" beside "Deliver") is drawn a few sizes smaller, down to a
    // still readable size, before it is cut.
    constexpr int kSmallest = 12; // the size of the list's second lines
    return Theme::fitted(font(), shownText(), textWidth(), kSmallest);
}

QString DropdownBox::shownLabel() const
{
    return QFontMetrics(shownFont()).elidedText(shownText(), Qt::ElideRight, textWidth());
}

} // namespace quelby
