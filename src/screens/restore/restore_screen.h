#pragma once

#include "screens/start_frame.h"

#include <QCoroTask>
#include <QSet>

class QLabel;
class QPushButton;

namespace quelby {

class AppContext;
class BigButton;
class LoginInput;
class ProviderTree;

// The page of "/restore", opened over the sign-in: the user gives the
// account's e-mail address and the server sends password reset instructions
// to it. Once the server confirms, the page says so and "Sign in" closes it;
// until then "Cancel" does.
class RestoreScreen : public StartFrame
{
    Q_OBJECT
public:
    static inline const QString kEmailField = QStringLiteral("email");

    RestoreScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    // "Continue": asks the server for the instructions; nothing while a
    // request runs.
    void restore();

    QString email() const { return _email; }
    bool emailWrong() const { return _errors.contains(kEmailField); }
    bool busy() const { return _busy; }
    bool sent() const { return _sent; }

    QLabel *title() const { return _title; }
    LoginInput *emailInput() const { return _emailInput; }
    QLabel *sentMessage() const { return _sentMessage; }
    BigButton *actionButton() const { return _action; }
    QPushButton *cancelButton() const { return _cancel; }

signals:
    // A restore request ended, whatever its outcome.
    void restoreFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> sendRestore();
    void markError(bool wrong);
    void close();
    void redraw();
    void retranslate();

    [[maybe_unused]] AppContext &_context;
    [[maybe_unused]] ProviderTree &_providers;
    QString _email;
    QSet<QString> _errors;
    bool _busy = false;
    bool _sent = false;
    QLabel *_title;
    LoginInput *_emailInput;
    QLabel *_sentMessage;
    BigButton *_action;
    QPushButton *_cancel;
};

} // namespace quelby
