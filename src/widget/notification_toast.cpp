/*
 * Turns notifications announced by the sync provider into a card that slides in, stays and slides
 * out, with a sound. Each signal starts notify(), which filters with receives(), waits for
 * textsOf() to look up the wording and then calls showCard(). The listener itself has no size; the
 * card is a child of the listener's parent and is tracked through a guarded pointer, because it
 * deletes itself when its animation ends. Lookups can suspend, so the listener may be gone by the
 * time they finish.
 */
#include "notification_toast.h"

#include "assets.h"
#include "follow_language.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// How far the card's shadow falls to the right and below it.
constexpr int kShadow = 3;

// The white card itself: rounded, with a light shadow, taking no taps. The
// shadow is painted with the card, so that the one effect a widget may have
// is free for the fade.
class ToastCard : public QWidget
{
public:
    ToastCard(const NotificationToast::Texts &texts, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"notificationToastCard"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The widget is larger than the white card by the shadow: 353 x 63 for a card of 350 x 60.
        // The right and bottom margins grow by the same 3 px, which keeps the contents centred on
        // the white part.
        setFixedSize(NotificationToast::kCardWidth + kShadow, NotificationToast::kCardHeight + kShadow);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16 + kShadow, 8 + kShadow);
        row->setSpacing(16);
        if (!texts.icon.isEmpty()) {
            auto *icon = Theme::plainLabel();
            icon->setPixmap(Assets::pixmap(texts.icon, QSize(28, 28), devicePixelRatioF(), texts.iconColor));
            row->addWidget(icon);
        }
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
        if (!texts.title.isEmpty()) {
            title = Theme::label(texts.title, 16, Theme::main, QFont::Medium);
            title->setObjectName(u"toastTitle"_s);
            column->addWidget(title);
        }
        if (!texts.subtitle.isEmpty()) {
            subtitle = Theme::label(QString(), 14, Theme::main);
            subtitle->setObjectName(u"toastSubtitle"_s);
            column->addWidget(subtitle);
        }
        // Width left for the subtitle: 350 less the two 16 px side margins, and less 44 for the
        // icon (28 wide plus 16 of spacing). That gives 274 px with an icon and 318 without.
        const int room = NotificationToast::kCardWidth - 32 - (texts.icon.isEmpty() ? 0 : 44);
        followLanguage(this, [texts, title, subtitle, room] {
            // A text with a source is translated again at each call; one without, such as a
            // person's or a dish's name, is used as it came.
            const auto shown = [](const char *source, const QString &text) {
                return source ? NotificationToast::tr(source) : text;
            };
            if (title)
                title->setText(shown(texts.titleSource, texts.title));
            if (subtitle) {
                const QString full = shown(texts.subtitleSource, texts.subtitle);
                // The tooltip gets the full text, since the label may hold only its shortened
                // form.
                subtitle->setText(subtitle->fontMetrics().elidedText(full, Qt::ElideRight, room));
                Theme::setPlainToolTip(subtitle, full);
            }
        });
        row->addLayout(column, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF card(0, 0, NotificationToast::kCardWidth, NotificationToast::kCardHeight);
        painter.setBrush(Theme::withOpacity(Theme::grey, 0.5));
        // The shadow has to come first: the white card then covers all of it but a 3 px edge at
        // the right and bottom.
        painter.drawRoundedRect(card.translated(kShadow, kShadow), 5, 5);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 5, 5);
    }
};

} // namespace

NotificationToast::NotificationToast(ProviderTree &providers, AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _context(context)
{
    logd(u"NotificationToast initState"_s);
    setObjectName(u"notificationToast"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    connect(&providers.sync(), &SyncProvider::notificationAdded, this,
        [this](const PosNotification &notification) {
            fireAndForget(notify(notification), u"NotificationToast _notify"_s);
        });
}

NotificationToast::~NotificationToast()
{
    // The card normally belongs to the parent widget, not to this one, so it would outlive the
    // listener. If it has already deleted itself, the guarded pointer is null and nothing happens.
    delete _card;
}

bool NotificationToast::receives(const PosNotification &notification) const
{
    const QDateTime event = QDateTime::fromString(notification.eventDate, u"yyyy-MM-dd HH:mm:ss"_s);
    // An event of 12:00:00 still passes at 12:15:00 and is dropped a second later. A date that
    // cannot be parsed is dropped too, while one in the future passes.
    if (!event.isValid() || event.addSecs(kMaxAgeSecs) < _context.clock().now())
        return false;
    const std::optional<PosUser> &waiter = _providers.sync().waiter();
    if (!waiter || waiter->notificationConfig.isEmpty())
        return false;
    const qint64 code = static_cast<qint64>(enumCode(notification.type));
    const auto &config = waiter->notificationConfig;
    // Types other than kitchenReady need just an enabled entry of the same type; whom the
    // notification names plays no part.
    if (notification.type != NotificationType::kitchenReady) {
        return std::any_of(config.cbegin(), config.cend(),
            [code](const PosNotificationConfig &c) { return c.enable && c.type == code; });
    }
    // For a ready dish, enableAll is enough by itself, even with enable off. With enable alone,
    // waiter 7 gets the notifications whose userId is 7 but not those of user 9.
    return std::any_of(config.cbegin(), config.cend(), [&](const PosNotificationConfig &c) {
        return c.type == code && (c.enableAll || (c.enable && notification.userId == waiter->id));
    });
}

// Takes the notification by value, because the coroutine can outlive the caller's reference. The
// source pointers it stores point to string literals, so they stay valid for as long as the card
// needs them.
QCoro::Task<NotificationToast::Texts> NotificationToast::textsOf(PosNotification notification)
{
    Texts texts;
    switch (notification.type) {
    case NotificationType::userShiftStart:
    case NotificationType::userShiftEnd: {
        bool ok = false;
        // A link that is no number is looked up as 0. If no user is found the subtitle stays
        // empty, and the card shows its title alone.
        const qint64 shiftId = notification.linkId.toLongLong(&ok);
        QCoro::Task<std::optional<PosUser>> finding
            = _providers.restaurant().shifts().getShiftUser(ok ? shiftId : 0);
        const std::optional<PosUser> user = co_await finding;
        texts.titleSource = notification.type == NotificationType::userShiftStart
            ? QT_TR_NOOP("Start of user shift")
            : QT_TR_NOOP("End of user shift");
        texts.title = tr(texts.titleSource);
        texts.subtitle = user ? user->name : QString();
        texts.icon = u"tick"_s;
        texts.iconColor = Theme::main;
        break;
    }
    case NotificationType::onlineReservation:
        texts.titleSource = QT_TR_NOOP("Reservation");
        texts.subtitleSource = QT_TR_NOOP("New online reservation");
        texts.title = tr(texts.titleSource);
        texts.subtitle = tr(texts.subtitleSource);
        texts.icon = u"calendar"_s;
        texts.iconColor = Theme::red;
        break;
    case NotificationType::kitchenReady: {
        QCoro::Task<std::optional<PosNotificationInfo>> finding
            = _providers.sync().notifications()->getNotificationInfo(notification.linkId);
        const std::optional<PosNotificationInfo> info = co_await finding;
        // Without details both texts stay empty, which makes notify() show no card and play no
        // sound.
        if (info) {
            texts.titleSource = QT_TR_NOOP("The dish is ready");
            texts.title = tr(texts.titleSource);
            texts.subtitle = info->orderItemName;
            texts.icon = u"bell"_s;
            texts.iconColor = Theme::red;
        }
        break;
    }
    case NotificationType::none:
        break;
    }
    co_return texts;
}

QCoro::Task<> NotificationToast::notify(PosNotification notification)
{
    QPointer<NotificationToast> self(this);
    try {
        if (!receives(notification))
            co_return;
        QCoro::Task<Texts> choosing = textsOf(notification);
        const Texts texts = co_await choosing;
        // The listener may have been destroyed during the wait, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        if (texts.title.isEmpty() && texts.subtitle.isEmpty())
            co_return;
        showCard(texts);
        _context.soundPlayer().play(SoundPlayer::alert());
    } catch (const std::exception &e) {
        loge(u"NotificationToast _notify error"_s, e);
    }
}

void NotificationToast::showCard(const Texts &texts)
{
    // Deleting the old card also stops its animations, which are its children, so two cards never
    // overlap.
    delete _card;
    QWidget *window = parentWidget() ? parentWidget() : this;
    auto *card = new ToastCard(texts, window);
    _card = card;
    const int y = 50;
    // In a window 1280 px wide the card rests at x = 1280 - 350 - 20 = 910 and starts and ends at
    // 1290, just outside the right edge.
    const QPoint shown(window->width() - kCardWidth - 20, y);
    const QPoint hidden(window->width() + 10, y);
    card->move(hidden);
    card->show();
    card->raise();

    // Runs 400 ms in, 5000 ms still and 400 ms out, 5800 ms in all. Being a child of the card, it
    // goes when the card goes.
    auto *sequence = new QSequentialAnimationGroup(card);
    auto *slideIn = new QPropertyAnimation(card, "pos", sequence);
    slideIn->setDuration(kSlideMs);
    slideIn->setStartValue(hidden);
    slideIn->setEndValue(shown);
    slideIn->setEasingCurve(QEasingCurve::OutCubic);
    sequence->addAnimation(slideIn);
    sequence->addPause(kStayMs);
    // It slides out fading.
    auto *fade = new QGraphicsOpacityEffect(card);
    fade->setOpacity(1);
    card->setGraphicsEffect(fade);
    auto *leaving = new QParallelAnimationGroup(sequence);
    auto *slideOut = new QPropertyAnimation(card, "pos", leaving);
    slideOut->setDuration(kSlideMs);
    slideOut->setStartValue(shown);
    slideOut->setEndValue(hidden);
    slideOut->setEasingCurve(QEasingCurve::InCubic);
    auto *fadeOut = new QPropertyAnimation(fade, "opacity", leaving);
    fadeOut->setDuration(kSlideMs);
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    leaving->addAnimation(slideOut);
    leaving->addAnimation(fadeOut);
    sequence->addAnimation(leaving);
    // Deletion clears _card as well, so card() returns null once the toast has left.
    connect(sequence, &QAbstractAnimation::finished, card, &QObject::deleteLater);
    sequence->start();
}

} // namespace quelby
