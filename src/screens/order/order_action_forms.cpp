/*
 * Builds two choice forms from the same parts: a scrolling list of exclusive rows above a footer
 * with the confirm button. A click on a row only stores the choice in the form; confirm() copies
 * what it needs, dismisses the dialog and then calls the callback, in that order. The offer form
 * does nothing until a row was clicked, while the cancel form starts with a row chosen but insists
 * on a comment. At the end stands a message for an action whose outcome the channel left open.
 */
#include "screens/order/order_action_forms.h"

#include "helpers/async.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/form_input.h"
#include "widget/overlay_route.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kMark = 22; // the round mark's diameter
constexpr int kMarkSpace = 16; // left of the mark and between mark and text
constexpr int kDialogHeight = 400;

const QColor kTitleColor {0x1B, 0x34, 0x41};
const QColor kSubtitleColor {0x66, 0x66, 0x66};

QLabel *plainLabel(const QString &text, const QColor &color)
{
    QLabel *label = Theme::label(text, 16, color);
    // Plain text shows any markup in a title or subtitle literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Clicks on the text pass through to the row beneath; otherwise the label could take them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The list of a form above its footer with the red "Confirm", the list
// scrolling when it does not fit the dialog.
SmallButton *buildFormFrame(QWidget *form, QWidget *list, std::function<void()> onConfirm)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    auto *confirm = new SmallButton(
        {.action = std::move(onConfirm), .style = BtnStyle::red, .fontSize = 18, .height = 48, .radius = 10});
    confirm->setObjectName(u"actionConfirm"_s);
    confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch gives the list all spare height, which keeps the footer at the bottom.
    column->addWidget(scroll, 1);
    column->addWidget(new FormDialogFooter(confirm, 62));
    return confirm;
}

QVBoxLayout *listColumn(QWidget *list)
{
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    return column;
}

} // namespace

ActionChoiceRow::ActionChoiceRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
    , _title(plainLabel(title, kTitleColor))
{
    setCheckable(true);
    // Exclusive among buttons of the same parent, so the rows of one form must share one list
    // widget for a click to clear the previous choice.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    // The left margin leaves room for the mark that paintEvent() draws: 2 * 16 + 22 = 54 pixels,
    // so the text starts 16 pixels after the mark.
    column->setContentsMargins(kMarkSpace * 2 + kMark, 12, 16, 12);
    column->setSpacing(4);
    column->addWidget(_title);
    if (!subtitle.isEmpty()) {
        _subtitle = plainLabel(subtitle, kSubtitleColor);
        column->addWidget(_subtitle);
    }
    setMinimumHeight(56);
}

void ActionChoiceRow::setTitle(const QString &title)
{
    _title->setText(title);
}

QString ActionChoiceRow::title() const
{
    return _title->text();
}

// The vertical policy is fixed, so this hint sets the row's height: what the labels need, but at
// least 56.
QSize ActionChoiceRow::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QSize(0, 56));
}

void ActionChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred vertically: in a row 56 high the mark starts at (56 - 22) / 2 = 17.
    const QRectF mark(kMarkSpace, (height() - kMark) / 2.0, kMark, kMark);
    const QColor color = isChecked() ? Theme::red : Theme::grey;
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    // Pulled in by 1 on each side, so that the pen, 2 wide, stays inside the mark's square instead
    // of being drawn half outside it.
    painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The dot of the chosen row: 22 - 2 * 6 leaves a diameter of 10 inside the ring.
        painter.drawEllipse(mark.adjusted(6, 6, -6, -6));
    }
}

ActionForm::ActionForm(QString actionType, QList<OrderAction> actions, OnSelect onSelect, QWidget *parent)
    : QWidget(parent)
    , _actionType(std::move(actionType))
    , _onSelect(std::move(onSelect))
    , _confirm(nullptr)
{
    setObjectName(u"actionForm"_s);
    auto *list = new QWidget;
    QVBoxLayout *column = listColumn(list);
    for (const OrderAction &action : actions) {
        // Offers of other types get no row. The index is taken from _offered and not from the
        // incoming list: if only the second and third actions match, they get indexes 0 and 1, and
        // _rows runs parallel to _offered.
        if (action.actionType != _actionType)
            continue;
        auto *row = new ActionChoiceRow(action.callToAction, action.transportType);
        const qsizetype index = _offered.size();
        _offered.append(action);
        connect(row, &QAbstractButton::clicked, this, [this, index] { _selected = _offered.at(index); });
        _rows.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);
    _confirm = buildFormFrame(this, list, [this] { confirm(); });
    followLanguage(this, [this] { _confirm->setText(tr("Confirm")); });
}

void ActionForm::show(QWidget *context, QString actionType, QList<OrderAction> actions, OnSelect onSelect)
{
    auto *form = new ActionForm(std::move(actionType), std::move(actions), std::move(onSelect));
    // The title is also given as a function, so that it can be asked for again in another
    // language.
    showFormDialog(context, tr("Select from available options"), form,
        {.titleText = [] { return tr("Select from available options"); }, .height = kDialogHeight});
}

void ActionForm::confirm()
{
    // No row is chosen at first, so "Confirm" does nothing until one is clicked.
    if (!_selected)
        return;
    // The dialog goes first: the chosen offer may open the next form dialog,
    // which is refused while this one is still shown.
    const OrderAction chosen = *_selected;
    // Copied out first, so that nothing after the dismissal reads a member of a form that is going
    // away.
    const OnSelect onSelect = _onSelect;
    dismissFormDialog(this);
    if (onSelect)
        onSelect(chosen);
}

CancelOrderForm::CancelOrderForm(OnConfirm onConfirm, QWidget *parent)
    : QWidget(parent)
    , _onConfirm(std::move(onConfirm))
    , _input(nullptr)
    , _confirm(nullptr)
{
    setObjectName(u"cancelOrderForm"_s);
    auto *list = new QWidget;
    QVBoxLayout *column = listColumn(list);
    // The order of this array is the order of the rows, and the titles below are set by position;
    // a reason added or moved here needs the same change there.
    const OrderCloseReason reasons[] = {OrderCloseReason::guestLeft, OrderCloseReason::onTheHouse,
        OrderCloseReason::waiterMistake, OrderCloseReason::none};
    for (const OrderCloseReason reason : reasons) {
        auto *row = new ActionChoiceRow(QString(), QString());
        connect(row, &QAbstractButton::clicked, this, [this, reason] { choose(reason); });
        _rows.append(row);
        column->addWidget(row);
    }
    // "Other" stands chosen at first, matching the empty reason.
    _rows.last()->setChecked(true);
    _input = new FormInput({.label = tr("Comment"),
        .left = 16,
        .maxLines = 3,
        .onChanged = [this](const QString &text) { _comment = text; },
        .validator =
            [](const QString &text) {
                // A comment of spaces alone counts as empty and is refused.
                return text.trimmed().isEmpty() ? tr("Fill in the field") : QString();
            }});
    _input->setObjectName(u"cancelComment"_s);
    _input->setContentsMargins(0, 0, 16, 0);
    column->addWidget(_input);
    column->addStretch(1);
    _confirm = buildFormFrame(this, list, [this] { confirm(); });
    followLanguage(this, [this] {
        _rows.at(0)->setTitle(tr("Guest left"));
        _rows.at(1)->setTitle(tr("On the house"));
        _rows.at(2)->setTitle(tr("Waiter's mistake"));
        _rows.at(3)->setTitle(tr("Other"));
        _input->caption()->setText(tr("Comment"));
        // Validated again only when an error is showing, to put its text in the new language; a
        // field without an error does not gain one from a language switch.
        if (!_input->error().isEmpty())
            _input->validate();
        _confirm->setText(tr("Confirm"));
    });
}

void CancelOrderForm::show(QWidget *context, OnConfirm onConfirm)
{
    showFormDialog(context, tr("Cancel reason"), new CancelOrderForm(std::move(onConfirm)),
        {.titleText = [] { return tr("Cancel reason"); }, .height = kDialogHeight});
}

void CancelOrderForm::choose(OrderCloseReason reason)
{
    _closeReason = reason;
}

void CancelOrderForm::confirm()
{
    // The comment is required for every reason, not just for "Other". On failure the dialog stays
    // open and the callback is not called.
    if (!_input->validate())
        return;
    // Local copies again, as the form is dismissed before the callback runs.
    const OrderCloseReason reason = _closeReason;
    const QString comment = _comment;
    const OnConfirm onConfirm = _onConfirm;
    dismissFormDialog(this);
    if (onConfirm)
        onConfirm(reason, comment);
}

QString channelMayHaveActedText()
{
    // Outside a class there is no tr(), so the context is written out. The text is built anew on
    // each call, which lets the message below follow the language.
    return QCoreApplication::translate("quelby::ExternalOrderActions",
        "The channel did not confirm the action; it may have taken it. The buttons show what it allows now");
}

void tellChannelMayHaveActed(QWidget *where)
{
    // Without a widget to show it on, the message is dropped.
    if (!where)
        return;
    const QString text = channelMayHaveActedText();
    fireAndForget(showMessageDialog(where, text, u"OK"_s), u"tellChannelMayHaveActed showMessageDialog"_s);
    // The message stays until the staff close it: it follows a language
    // switch meanwhile.
    if (OverlayRoute *route = DialogGuard::message().route()) {
        for (QLabel *label : route->findChildren<QLabel *>()) {
            // The label is found by its exact text, so the button's "OK" and other labels of the
            // dialog are left alone. The comparison needs the same string that was passed to the
            // dialog, which is why it is kept in a variable.
            if (label->text() == text)
                followLanguage(label, [label] { label->setText(channelMayHaveActedText()); });
        }
    }
}

} // namespace quelby
