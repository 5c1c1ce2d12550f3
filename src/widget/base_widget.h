#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quelby {

class AppContext;
class AppLanguage;
class Navigator;
class ProviderTree;

// The one frame around the application's navigator: the pages fill the
// window, with three controls over them that draw nothing and live as long
// as the application: the print queue (bottom right), the language listener
// (bottom left) and the notification toast (top right).
class BaseWidget : public QWidget
{
    Q_OBJECT
public:
    // `child` is the stack of pages (may be null); `navigator` is the
    // application's navigator, handed to the print queue; `setLocale`
    // switches the interface language (given by the application root).
    BaseWidget(QWidget *child, Navigator *navigator, ProviderTree &providers, AppContext &context,
        std::function<void(const QString &languageCode)> setLocale, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    Navigator *navigator() const { return _navigator; }
    AppLanguage *appLanguage() const { return _language; }
    QWidget *printQueue() const { return _printQueue; }
    QWidget *notificationToast() const { return _toast; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QPointer<QWidget> _child;
    QPointer<Navigator> _navigator;
    QWidget *_printQueue;
    AppLanguage *_language;
    QWidget *_toast;
};

} // namespace quelby
