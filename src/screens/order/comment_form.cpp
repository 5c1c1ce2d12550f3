/*
 * Shows one comment field with a save button and writes the text to the order through the engine.
 * Typing updates a member copy of the text, and the button starts the save coroutine with that
 * copy. One busy flag and a read-only field cover the time of the write; success closes the
 * dialog, while failure opens the field again.
 */
#include "screens/order/comment_form.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "screens/order/order_failure.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/form_input.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

CommentForm::CommentForm(OrderProvider &engine, QString orderId, QString comment, QWidget *parent)
    : QWidget(parent)
    , _engine(engine)
    , _orderId(std::move(orderId))
    , _comment(std::move(comment))
    , _input(nullptr)
    , _save(new SmallButton({.action = [this] { fireAndForget(save(), u"CommentForm _save"_s); },
          .style = BtnStyle::red}))
{
    setObjectName(u"commentForm"_s);
    _input = new FormInput({.value = _comment, .label = tr("Comment"), .maxLines = 8, .onChanged = [this](const QString &text) {
        _comment = text;
    }});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 0);
    column->addWidget(_input);
    column->addStretch(1);
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    _save->setObjectName(u"commentSave"_s);
    buttons->addWidget(_save);
    column->addWidget(new FormDialogFooter(row, 72));
    followLanguage(this, [this] {
        _save->setText(tr("Save"));
        _input->caption()->setText(tr("Comment"));
    });
}

// The widget may be destroyed while the write is awaited, so after the await members are touched
// only once the guarded pointer still holds. A second call during a running write returns at once.
QCoro::Task<> CommentForm::save()
{
    if (_busy)
        co_return;
    _busy = true;
    _input->setReadOnly(true);
    QPointer<CommentForm> self(this);
    try {
        auto writing = _engine.updateOrderComment(_orderId, _comment);
        co_await std::move(writing);
    } catch (const std::exception &e) {
        // Reported before the widget check, so a failure still gets reported when the form has
        // gone; only the snack bar needs the form.
        const QString text = OrderFailure::report(u"CommentForm"_s, u"_save"_s, e);
        if (self) {
            _busy = false;
            _input->setReadOnly(false);
            SnackBar::open(this, text);
        }
        co_return;
    }
    if (!self)
        co_return;
    _busy = false;
    _input->setReadOnly(false);
    dismissFormDialog(this);
}

} // namespace quelby
