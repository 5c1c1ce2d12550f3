/*
 * Builds a row of buttons inside a horizontal scroll area. The red button is picked at
 * construction by comparing item texts; a press only reports its item through onSelect. The first
 * show schedules the scroll to the chosen button.
 */
#include "form_button_group.h"

#include "small_button.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace quelby {

FormButtonGroup::FormButtonGroup(const QVariant &value, const QVariantList &items,
    std::function<void(const QVariant &)> onSelect, QWidget *parent)
    : QWidget(parent)
    , _value(value)
    , _scroll(new QScrollArea(this))
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const QVariant &item : items) {
        // Compared as text, so the number 2 and the string "2" count as the same item.
        const bool chosen = item.toString() == value.toString();
        auto *button = new SmallButton({.text = item.toString(),
            .action =
                [onSelect, item] {
                    if (onSelect)
                        onSelect(item);
                },
            .style = chosen ? BtnStyle::red : BtnStyle::white,
            .fontSize = 16,
            .width = 64,
            .height = 48,
            .radius = 10,
            .noSideSpace = true,
            .noShadow = true});
        _buttons.append(button);
        layout->addWidget(button);
    }
    // Takes up the spare width, so a few buttons stay together at the left; this works because the
    // scroll area resizes the row to its viewport.
    layout->addStretch();
    _scroll->setWidget(row);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar is always shown and takes its height from the area, so it is added to the 50
    // for the buttons.
    _scroll->setFixedHeight(50 + _scroll->horizontalScrollBar()->sizeHint().height());
    // Must follow setWidget, which turns the row's background filling on.
    row->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->addWidget(_scroll);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(6);
    setSizePolicy(policy);
}

SmallButton *FormButtonGroup::buttonFor(const QString &itemText) const
{
    for (SmallButton *button : _buttons) {
        if (button->text() == itemText)
            return button;
    }
    return nullptr;
}

void FormButtonGroup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show scrolls; later ones keep the position the user left.
    if (_scrolled)
        return;
    _scrolled = true;
    // After the first layout, when the buttons have their places.
    QTimer::singleShot(0, this, &FormButtonGroup::scrollToValue);
}

void FormButtonGroup::scrollToValue()
{
    if (SmallButton *button = buttonFor(_value.toString()))
        _scroll->horizontalScrollBar()->setValue(button->x());
}

} // namespace quelby
