#include "base_widget.h"

#include "app_language.h"
#include "navigator.h"
#include "print_queue_control.h"
#include "notification_toast.h"

using namespace Qt::StringLiterals;

namespace quelby {

BaseWidget::BaseWidget(QWidget *child, Navigator *navigator, ProviderTree &providers, AppContext &context,
    std::function<void(const QString &languageCode)> setLocale, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _navigator(navigator)
    , _printQueue(new PrintQueueControl(navigator, providers, this))
    , _language(new AppLanguage(providers, std::move(setLocale), this))
    , _toast(new NotificationToast(providers, context, this))
{
    if (_child) {
        // A new parent hides a widget: the pages show again with the frame.
        _child->setParent(this);
        _child->lower();
        _child->show();
    }
    arrange();
}

void BaseWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void BaseWidget::arrange()
{
    if (_child)
        _child->setGeometry(rect());
    _printQueue->move(width() - _printQueue->width(), height() - _printQueue->height());
    _language->move(0, height() - _language->height());
    _toast->move(width() - _toast->width(), 0);
    for (QWidget *over : {_printQueue, static_cast<QWidget *>(_language), _toast})
        over->raise();
}

} // namespace quelby
