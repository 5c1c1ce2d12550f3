#pragma once

#include "db/db.h"
#include "screens/start_frame.h"

#include <functional>

class QLabel;

namespace quelby {

class BigButton;
class Loader;

// The only page shown while the local database cannot be opened or is being
// re-initialised: a message and "Continue", or the busy indicator instead of
// the button while the re-initialisation runs.
class ErrorScreen : public StartFrame
{
    Q_OBJECT
public:
    ErrorScreen(bool busy, std::function<void()> onContinue, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return _busy; }
    // After a re-initialisation that could not carry everything over: what
    // was left behind is named, and "Continue" goes on to the application.
    void setNotCarried(const QList<DB::NotCarried> &notCarried);
    QLabel *notCarried() const { return _notCarriedText; }

    QLabel *message() const { return _message; }
    BigButton *continueButton() const { return _continue; }
    Loader *loader() const { return _loader; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    bool _busy = false;
    QList<DB::NotCarried> _notCarried;
    QLabel *_message;
    QLabel *_notCarriedText;
    Loader *_loader;
    BigButton *_continue;
};

} // namespace quelby
