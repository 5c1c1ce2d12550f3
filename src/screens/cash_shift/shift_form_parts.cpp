/*
 * Builds the layout pieces of the shift forms and runs their storing and its aftermath. A form may
 * be deleted while its storing is awaited, so it is watched through a weak pointer and left alone
 * once gone. The answer of the storing step tells whether the form can still be passed on to the
 * finishing step, which closes its dialog.
 */
#include "screens/cash_shift/shift_form_parts.h"

#include "providers/session_provider.h"
#include "screens/cash_shift/current_time.h"
#include "screens/login/step_failure.h"
#include "widget/dialogs.h"
#include "widget/form_dialog_footer.h"
#include "widget/loader.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kFooterHeight = 62;

} // namespace

QWidget *ShiftFormParts::clockRow(QLabel *caption, CurrentTime *clock)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);
    layout->addWidget(caption);
    layout->addWidget(clock);
    layout->addStretch();
    return row;
}

QWidget *ShiftFormParts::footer(QWidget *button)
{
    return new FormDialogFooter(button, kFooterHeight);
}

QWidget *ShiftFormParts::loaderPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new Loader, 0, Qt::AlignCenter);
    return page;
}

QString ShiftFormParts::actingUserId()
{
    if (const auto &waiter = SessionProvider::waiter())
        return waiter->id;
    if (const auto &session = SessionProvider::session())
        return session->id;
    return QString();
}

void ShiftFormParts::frame(
    QWidget *form, QWidget *fields, SmallButton *button, bool isDialog, int dialogWidth)
{
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the fields all spare height and keeps the footer at the bottom.
    layout->addWidget(fields, 1);
    layout->addWidget(footer(button));
    if (isDialog)
        form->setMaximumWidth(dialogWidth);
}

QCoro::Task<bool> ShiftFormParts::store(
    QWidget *form, QString action, QCoro::Task<QString> storing, std::function<void()> onFailure)
{
    // Taken before the await; afterwards the raw pointer may dangle and only this one is used.
    QPointer<QWidget> shown(form);
    std::exception_ptr failure;
    try {
        co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Logged before the check, so a failure leaves its trace even when the form is gone.
        const QString text = reportStepFailure(action, failure);
        if (shown) {
            // The callback may reach into the form, so it runs only while the form exists.
            onFailure();
            SnackBar::open(shown, text);
        }
        co_return false;
    }
    // A stored shift whose form has gone also answers false, so false alone does not prove that
    // the storing failed.
    co_return !shown.isNull();
}

namespace {

// Starts a form's work at its first show, then lets go.
class FirstShow : public QObject
{
public:
    // The form is the parent, so the filter is deleted with it at the latest.
    FirstShow(QWidget *form, std::function<void()> start)
        : QObject(form)
        , _start(std::move(start))
    {
        form->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && _start) {
            // The filter is removed and _start emptied before the call, so a show event raised by
            // the work itself cannot start it a second time.
            watched->removeEventFilter(this);
            const std::function<void()> start = std::exchange(_start, {});
            start();
        }
        // False passes the event on, and the form handles its show as usual.
        return false;
    }

private:
    std::function<void()> _start;
};

} // namespace

void ShiftFormParts::whenFirstShown(QWidget *form, std::function<void()> start)
{
    new FirstShow(form, std::move(start));
}

void ShiftFormParts::showFailure(QWidget *form, const QString &action, std::exception_ptr failure)
{
    // The form may be null here: the failure is then logged without a message on screen.
    const QString text = reportStepFailure(action, failure);
    if (form)
        SnackBar::open(form, text);
}

void ShiftFormParts::finish(QWidget *form, bool isDialog, std::function<void()> onSave)
{
    // onSave is held by value in this call, so it is still there to run if the dismissal deletes
    // the form.
    if (isDialog)
        dismissFormDialog(form);
    if (onSave)
        onSave();
}

} // namespace quelby
