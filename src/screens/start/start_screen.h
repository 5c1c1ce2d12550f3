#pragma once

#include "screens/start_frame.h"

#include <QCoroTask>

class QLabel;

namespace quelby {

class AppContext;
class BigButton;
class ProviderTree;

// The first page of the application. Once it has been laid out it looks for
// a stored session: with one (expired less than 15,000 seconds ago) it starts
// renewing the token and hands over to the sign-in page whatever the renewal
// brings; without one it welcomes the user, and "Time to open" opens the
// sign-in page. Busy, without the button, until the check decides.
class StartScreen : public StartFrame
{
    Q_OBJECT
public:
    // How long ago a session may have expired and still count: this many
    // thousands of seconds.
    static constexpr qint64 kSessionMargin = 15;

    StartScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    bool busy() const { return _busy; }
    QLabel *welcome() const { return _welcome; }
    QLabel *picture() const { return _picture; }
    BigButton *openButton() const { return _open; }

signals:
    // The session check has ended (whichever way).
    void checked();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> checkSession();
    // Starts the token renewal; the sign-in page follows when it ends,
    // however it ends.
    void refreshThenSignIn();
    void openLogin();
    void setBusy(bool busy);
    void retranslate();

    AppContext &_context;
    ProviderTree &_providers;
    bool _busy = true;
    bool _laidOut = false;
    QLabel *_welcome;
    QLabel *_picture;
    BigButton *_open;
};

} // namespace quelby
