/*
 * Lets the user pick an address, hands it to the form on "Apply" and asks the server whether it
 * can be delivered to. _chosen, _busy and _error hold the state, and refresh draws it together
 * with the window's width, so a change to them must be followed by refresh. "Apply" shows only
 * while _chosen is set, which takes a pick whose details have arrived. onSelected runs before the
 * server is asked; onZone gets the zone's name afterwards, or an empty text on failure.
 */
#include "form_places_autocomplete.h"

#include "follow_language.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "network/order_api.h"
#include "place_autocomplete_field.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "small_button.h"
#include "snack_bar.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

FormPlacesAutocomplete::FormPlacesAutocomplete(ProviderTree &providers, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _options(std::move(options))
    , _row(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , _caption(Theme::label(_options.label, 18, Theme::darkGrey))
    , _wide(new WideWatcher(this))
{
    GooglePlaceAutoCompleteTextField::Options fieldOptions;
    if (!_options.country.isEmpty())
        fieldOptions.countries = {_options.country};
    fieldOptions.rid = _options.restaurantId;
    fieldOptions.baseUrl = _options.baseUrl;
    // "Apply" fills the form from the staff's latest pick only: a new pick
    // or typing over a pick takes the earlier choice away until the new
    // pick's coordinates arrive (the field drops an earlier pick's answer).
    fieldOptions.itemClick = [this](const Prediction &) { forgetChoice(); };
    fieldOptions.onPlaceDetails = [this](const Prediction &p) {
        _chosen = p;
        refresh();
    };
    _field = new GooglePlaceAutoCompleteTextField(fieldOptions);
    // Only typing emits this; text set by code does not take the choice away.
    connect(_field, &QLineEdit::textEdited, this, &FormPlacesAutocomplete::forgetChoice);
    _field->setObjectName(u"placeField"_s);
    _apply
        = new SmallButton({.action = [this] { fireAndForget(apply(), u"FormPlacesAutocomplete _apply"_s); },
            .style = BtnStyle::green,
            .fontSize = 14,
            .height = 48,
            .radius = 10,
            .noShadow = true});
    followLanguage(_apply, [this] { _apply->setText(tr("Apply")); });

    _row->setContentsMargins(0, 10, 0, 0);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    _caption->setWordWrap(true);
    _caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    left->addWidget(_caption);
    left->addWidget(_field);
    _row->addLayout(left, 3);
    _row->addWidget(_apply, 1, Qt::AlignBottom);
    connect(_wide, &WideWatcher::wideChanged, this, [this] { refresh(); });
    refresh();
}

void FormPlacesAutocomplete::forgetChoice()
{
    // Typing calls this for each edit, so with nothing chosen the restyling in refresh is skipped.
    if (!_chosen)
        return;
    _chosen.reset();
    refresh();
}

void FormPlacesAutocomplete::refresh()
{
    const bool wide = _wide->wide();
    _row->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _row->setSpacing(wide ? 10 : 5);
    // Side by side the field takes 3 shares and "Apply" 1; stacked, each
    // keeps its own height.
    _row->setStretch(0, wide ? 3 : 0);
    _row->setStretch(1, wide ? 1 : 0);
    // With no alignment the stacked button may fill its cell instead of keeping to the bottom
    // edge.
    _row->setAlignment(_apply, wide ? Qt::AlignBottom : Qt::Alignment());
    _caption->setFont(Theme::font(wide ? 18 : 15));
    _field->setStyleSheet(u"QLineEdit { background: white; border: 1px solid %1; border-radius: %2px; "
                          "padding: 0 12px; }"_s.arg(_error ? Theme::red.name() : u"#D9D9D9"_s)
                              .arg(wide ? 3 : 5));
    _apply->setVisible(_chosen.has_value());
    _apply->setDisabledFlag(_busy);
}

QCoro::Task<> FormPlacesAutocomplete::apply()
{
    if (_busy || !_chosen)
        co_return;
    // The widget can be destroyed during the wait; this pointer lives in the coroutine's own
    // frame, so it can still be tested then.
    QPointer<FormPlacesAutocomplete> self(this);
    if (_options.onSelected)
        _options.onSelected(*_chosen);
    // Set before the first wait, so a click that comes meanwhile is turned away above.
    _busy = true;
    _error = false;
    refresh();
    const auto &restaurant = _providers.restaurant().restaurant();
    CheckDeliveryRequest request;
    // With no restaurant in the provider the id goes out empty.
    request.restaurantId = restaurant ? restaurant->id : QString();
    request.address = _chosen->description;
    // The failing paths only leave their text here, so the notice and the reset of the flags stand
    // once below.
    QString failure;
    try {
        QCoro::Task<CheckDeliveryResponse> asking = OrderApi::checkDeliveryAddress(request);
        const CheckDeliveryResponse answer = co_await asking;
        if (!self)
            co_return;
        if (answer.status == u"ok"_s) {
            if (_options.onZone)
                _options.onZone(answer.zoneName);
            _busy = false;
            refresh();
            co_return;
        }
        // The last part after a colon is the code: address:no_delivery gives no_delivery, and a
        // text without colons is taken whole.
        failure = answer.msg.section(u':', -1) == u"no_delivery"_s ? tr("No delivery to the address")
                                                                   : tr("Unable to determine delivery area");
    } catch (const NetworkException &e) {
        failure = AppLocalizations::current().networkError(e.message);
    } catch (const std::exception &e) {
        failure = AppLocalizations::current().networkError(QString::fromUtf8(e.what()));
    }
    // An exception jumps past the test inside the try block, so it is made again before the
    // members are used.
    if (!self)
        co_return;
    // The empty name stands for no zone found, whether the server refused or the request failed.
    if (_options.onZone)
        _options.onZone(QString());
    SnackBar::open(this, failure);
    _busy = false;
    _error = true;
    refresh();
}

} // namespace quelby
