#include "screens/error/error_screen.h"

#include "widget/big_button.h"
#include "widget/loader.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

ErrorScreen::ErrorScreen(bool busy, std::function<void()> onContinue, QWidget *parent)
    : StartFrame(parent)
    , _message(Theme::label(QString(), 18, Theme::text))
    , _loader(new Loader)
    , _continue(new BigButton(QString(), std::move(onContinue)))
{
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    column()->addWidget(_message);
    column()->addWidget(_loader, 0, Qt::AlignHCenter);
    column()->addWidget(_continue);
    retranslate();
    setBusy(busy);
}

void ErrorScreen::setBusy(bool busy)
{
    _busy = busy;
    // While busy there is no button at all, so a second re-initialisation
    // cannot start.
    _continue->setVisible(!busy);
    _loader->setVisible(busy);
}

void ErrorScreen::retranslate()
{
    _message->setText(tr("We need to resync the data to update the app, please wait a few minutes."));
    _continue->setText(tr("Continue"));
}

void ErrorScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    StartFrame::changeEvent(event);
}

} // namespace quelby
