#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace quelby {

class SmallButton;

// A scrolling row of buttons, one per item (the number of guests): the
// chosen one red, the others white. The chosen one is scrolled to the start
// of the visible row once the group is first shown.
class FormButtonGroup : public QWidget
{
    Q_OBJECT
public:
    FormButtonGroup(const QVariant &value, const QVariantList &items,
        std::function<void(const QVariant &)> onSelect, QWidget *parent = nullptr);

    QList<SmallButton *> buttons() const { return _buttons; }
    // The button whose item has the text, if any.
    SmallButton *buttonFor(const QString &itemText) const;
    QScrollArea *scrollArea() const { return _scroll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scrollToValue();

    QVariant _value;
    QList<SmallButton *> _buttons;
    QScrollArea *_scroll;
    bool _scrolled = false;
};

} // namespace quelby
