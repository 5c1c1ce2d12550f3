#pragma once

#include "models/api/order_action.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quelby {

class FormInput;
class SmallButton;

// One row to pick in the outside-channel forms: a round mark, filled red
// while the row is the chosen one, its title and an optional second line.
// Both lines come from the outside channel or the catalogue and are shown as
// plain text, never as markup.
class ActionChoiceRow : public QAbstractButton
{
    Q_OBJECT
public:
    ActionChoiceRow(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QLabel *titleLabel() const { return _title; }
    QLabel *subtitleLabel() const { return _subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_title;
    QLabel *_subtitle = nullptr;
};

// The choice among several offers of one action type of an outside-channel
// order (several pick-up times, several couriers). Shown in a form dialog;
// "Confirm" closes that dialog before it hands the chosen offer on, so that
// the caller may open the next form (a cancellation asks for its reason).
class ActionForm : public QWidget
{
    Q_OBJECT
public:
    using OnSelect = std::function<void(const OrderAction &)>;

    ActionForm(QString actionType, QList<OrderAction> actions, OnSelect onSelect, QWidget *parent = nullptr);

    // Shows the form in the form dialog "Select from available options".
    static void show(QWidget *context, QString actionType, QList<OrderAction> actions, OnSelect onSelect);

    const std::optional<OrderAction> &selected() const { return _selected; }
    // The rows offered, in the answer's order.
    QList<ActionChoiceRow *> rows() const { return _rows; }
    SmallButton *confirmButton() const { return _confirm; }
    void confirm();

private:
    QString _actionType;
    QList<OrderAction> _offered;
    OnSelect _onSelect;
    std::optional<OrderAction> _selected;
    QList<ActionChoiceRow *> _rows;
    SmallButton *_confirm;
};

// The reason and comment of the cancellation of an outside-channel order.
// Nothing is confirmed without a comment.
class CancelOrderForm : public QWidget
{
    Q_OBJECT
public:
    using OnConfirm = std::function<void(OrderCloseReason closeReason, const QString &comment)>;

    explicit CancelOrderForm(OnConfirm onConfirm, QWidget *parent = nullptr);

    // Shows the form in the form dialog "Cancel reason".
    static void show(QWidget *context, OnConfirm onConfirm);

    OrderCloseReason closeReason() const { return _closeReason; }
    QString comment() const { return _comment; }
    // The rows in their order: guest left, on the house, waiter's mistake,
    // other.
    QList<ActionChoiceRow *> rows() const { return _rows; }
    FormInput *commentInput() const { return _input; }
    SmallButton *confirmButton() const { return _confirm; }
    void confirm();

private:
    void choose(OrderCloseReason reason);

    OnConfirm _onConfirm;
    OrderCloseReason _closeReason = OrderCloseReason::none;
    QString _comment;
    QList<ActionChoiceRow *> _rows;
    FormInput *_input;
    SmallButton *_confirm;
};

// What the staff are told when the post of an action may have reached the
// channel although no answer came: it may have taken the action, and the
// buttons show what it allows now.
QString channelMayHaveActedText();
// The same in a message that stays until the staff close it (the panel that
// sent the action is gone).
void tellChannelMayHaveActed(QWidget *where);

} // namespace quelby
