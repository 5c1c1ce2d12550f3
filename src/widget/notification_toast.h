#pragma once

#include "models/pos_notification.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace quelby {

class AppContext;
class ProviderTree;

// An invisible listener in the page frame: each new notification that the
// current waiter receives and that is at most 15 minutes old shows a small
// card at the top right of the window and plays the alert sound. Taps pass
// through the card to the page below; a new card replaces the one showing.
class NotificationToast : public QWidget
{
    Q_OBJECT
public:
    // How old a notification may be and still be announced.
    static constexpr qint64 kMaxAgeSecs = 900;
    static constexpr int kCardWidth = 350;
    static constexpr int kCardHeight = 60;
    static constexpr int kSlideMs = 400;
    static constexpr int kStayMs = 5000;

    // The sound player and the clock come from the context.
    NotificationToast(ProviderTree &providers, AppContext &context, QWidget *parent);
    ~NotificationToast() override;

    // The card on show, if any (tests and the gallery).
    QWidget *card() const { return _card; }

    // The texts a notification is shown with; both empty shows nothing.
    struct Texts
    {
        QString title;
        QString subtitle;
        // The source texts of a translated title and subtitle, so that the
        // card follows a language switch while it is shown.
        const char *titleSource = nullptr;
        const char *subtitleSource = nullptr;
        QString icon;
        QColor iconColor;
    };

    // Runs the filter and shows the card; public so the gallery can show one.
    QCoro::Task<> notify(PosNotification notification);

private:
    bool receives(const PosNotification &notification) const;
    QCoro::Task<Texts> textsOf(PosNotification notification);
    void showCard(const Texts &texts);

    ProviderTree &_providers;
    AppContext &_context;
    QPointer<QWidget> _card;
};

} // namespace quelby
