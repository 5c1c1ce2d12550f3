#include "screens/customers/customer_address_form.h"

#include "models/pos_delivery_config.h"
#include "places/place_records.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "sync/sync_provider.h"
#include "widget/flex_row.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"
#include "widget/form_field_frame.h"
#include "widget/form_input.h"
#include "widget/form_places_autocomplete.h"
#include "widget/form_street_autocomplete.h"
#include "widget/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Longest text an address field takes, as the street search takes.
constexpr int kMaxText = 200;

const QString kCountry = u"country"_s;
const QString kState = u"state"_s;
const QString kCity = u"city"_s;
const QString kAddress1 = u"address1"_s;
const QString kAddress2 = u"address2"_s;
const QString kZip = u"zip"_s;
const QString kComment = u"comment"_s;
const QString kDeliveryRate = u"delivery_rate"_s;
const QString kLatitude = u"latitude"_s;
const QString kLongitude = u"longitude"_s;

// The keys whose texts the block shows (country has no field of its own).
const QStringList &textKeys()
{
    static const QStringList keys {kCountry, kState, kCity, kAddress1, kAddress2, kZip, kComment};
    return keys;
}

// A missing key, a null or a number gives an empty text.
QString textOf(const JsonObject &address, const QString &key)
{
    const JsonValue value = address.value(key);
    return value.isString() ? value.toString() : QString();
}

double coordinate(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The offline street field as one of the form's fields, so that the owner's
// check of the whole form reaches it and its error shows like the others'.
class StreetFrame : public FormFieldFrame
{
public:
    StreetFrame(FormStreetAutocomplete *street, std::function<QString()> check)
        : FormFieldFrame(QString(), 0, 0, 1, nullptr)
        , _street(street)
        , _check(std::move(check))
    {
        setField(street);
    }

    // The frame gets the error text, the inner field only a flag for its style. Both are set on
    // success too, so an earlier error goes away.
    bool validate() override
    {
        const QString error = _check();
        setCheckedError(error);
        Theme::setStyleProperty(_street->field(), "error", !error.isEmpty());
        return error.isEmpty();
    }

protected:
    void applyWide(bool wide) override
    {
        FormFieldFrame::applyWide(wide);
        // The street field draws its own caption; it follows the width like
        // the captions of the other fields.
        if (QLabel *caption = _street->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            caption->setFont(Theme::font(wide ? 18 : 15));
    }

private:
    FormStreetAutocomplete *_street;
    std::function<QString()> _check;
};

void setCaption(QWidget *control, const QString &text)
{
    // The search and street controls take their caption once; it is their
    // only direct label.
    if (QLabel *caption = control->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        caption->setText(text);
}

FlexRow *fieldRow(const QList<QWidget *> &parts)
{
    auto *row = new FlexRow(parts);
    row->layout()->setSpacing(20);
    return row;
}

} // namespace

JsonObject CustomerAddressForm::placeValues(const Prediction &place)
{
    const QString main = place.structuredFormatting ? place.structuredFormatting->mainText : QString();
    const QString secondary
        = place.structuredFormatting ? place.structuredFormatting->secondaryText : QString();
    const QStringList parts = secondary.split(u", "_s);
    const qsizetype n = parts.size();
    QString address1 = main;
    if (n >= 4)
        address1 += u", "_s + parts.mid(0, n - 3).join(u", "_s);
    JsonObject values;
    values.insert(kAddress1, address1);
    values.insert(kAddress2, QString());
    values.insert(kState, n >= 3 ? parts.at(n - 3) : QString());
    values.insert(kCity, n >= 2 ? parts.at(n - 2) : QString());
    // Splitting an empty text still gives one empty part, so last() has an element and the country
    // comes out empty.
    values.insert(kCountry, parts.last());
    values.insert(kLatitude, coordinate(place.lat));
    values.insert(kLongitude, coordinate(place.lng));
    // Empty values are written and not left out, so a new place wipes the zip, area and second
    // line of the former one.
    values.insert(kZip, QString());
    values.insert(kDeliveryRate, QString());
    return values;
}

// _options has to be declared before _address in the class, as members are initialised in that
// order and _address copies from it. _texts must be filled before the first addInput, which takes
// its starting value from there.
CustomerAddressForm::CustomerAddressForm(ProviderTree &providers, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _options(std::move(options))
    , _address(_options.address)
    , _searchSlot(new QVBoxLayout)
    , _line1Slot(new QVBoxLayout)
{
    RestaurantProvider &restaurant = _providers.restaurant();
    for (const QString &key : textKeys())
        _texts.insert(key, textOf(_address, key));
    // Defaults fill only what is shown; the owner's record takes them with
    // the next edit or a picked place.
    if (_texts.value(kCity).isEmpty()) {
        const auto &config = restaurant.deliveryConfig();
        _texts.insert(kCity, config ? config->city : QString());
    }
    if (_texts.value(kCountry).isEmpty())
        _texts.insert(kCountry, restaurant.restaurant() ? restaurant.restaurant()->country : QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_options.number > 0) {
        _heading = Theme::label(QString(), 18, Theme::text, QFont::Bold);
        _heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(_heading);
    }
    _searchSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_searchSlot);

    FormInput *city = addInput(kCity, _options.required);
    FormInput *state = addInput(kState, false);
    column->addWidget(fieldRow({city, state}));

    // A lasting holder in the row: buildMode swaps the widget inside _line1Slot without rebuilding
    // the row.
    auto *line1 = new QWidget;
    QSizePolicy line1Policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line1Policy.setHorizontalStretch(1);
    line1->setSizePolicy(line1Policy);
    _line1Slot->setContentsMargins(0, 0, 0, 0);
    line1->setLayout(_line1Slot);
    FormInput *address2 = addInput(kAddress2, false);
    column->addWidget(fieldRow({line1, address2}));

    FormInput *zip = addInput(kZip, false);
    QPointer<CustomerAddressForm> self(this);
    // The validator ignores the value it is given and looks in _address, so that record must be
    // updated before the dropdown is validated. In a required form the area must be one of the
    // current _areaNames.
    _area = new FormDropdown({.label = tr("Delivery area"),
        .onChanged =
            [self](const QVariant &value) {
                if (self)
                    self->report(kDeliveryRate, value.toString());
            },
        .validator =
            [self](const QVariant &) {
                if (!self || !self->_options.required)
                    return QString();
                return self->_areaNames.contains(textOf(self->_address, kDeliveryRate))
                    ? QString()
                    : tr("Fill in the field");
            }});
    column->addWidget(fieldRow({zip, _area}));
    column->addWidget(fieldRow({addInput(kComment, false)}));

    followLanguage(this, [this] {
        if (_heading)
            _heading->setText(tr("Address #") + u' ' + QString::number(_options.number));
        const QMap<QString, QString> captions {{kCity, tr("City")}, {kState, tr("State")},
            {kAddress1, tr("Address line 1")}, {kAddress2, tr("Address line 2")}, {kZip, tr("Zip")},
            {kComment, tr("Comment for the courier")}};
        for (auto it = _inputs.cbegin(); it != _inputs.cend(); ++it)
            it.value()->caption()->setText(captions.value(it.key()));
        _area->caption()->setText(tr("Delivery area"));
        if (_search)
            setCaption(_search, tr("Address search"));
        if (_street)
            setCaption(_street, tr("Address line 1"));
    });

    _mode = currentMode();
    buildMode(_mode);
    refreshAreas();
    connect(&_providers.sync(), &SyncProvider::changed, this, [this] {
        const Mode mode = currentMode();
        // Rebuilding only on a real difference keeps unrelated signals from throwing away a field
        // the user is typing in.
        if (mode != _mode) {
            _mode = mode;
            buildMode(mode);
        }
    });
    connect(&restaurant, &RestaurantProvider::changed, this, [this] {
        refreshAreas();
        const Mode mode = currentMode();
        if (mode != _mode) {
            _mode = mode;
            buildMode(mode);
        }
    });
}

// Country and restaurant id are filled only when online, where the place search uses them. Offline
// they keep their defaults, so a changed restaurant does not rebuild the street field.
CustomerAddressForm::Mode CustomerAddressForm::currentMode() const
{
    const auto &restaurant = _providers.restaurant().restaurant();
    Mode mode;
    mode.online = _providers.sync().isOnline();
    if (mode.online && restaurant) {
        mode.country = restaurant->country;
        mode.restaurantId = restaurant->id;
    }
    return mode;
}

FormInput *CustomerAddressForm::addInput(const QString &key, bool required)
{
    QPointer<CustomerAddressForm> self(this);
    FormInput::Options options {.value = _texts.value(key),
        // A caption is given so that the field has one; its text follows the
        // language below.
        .label = key,
        .maxLines = 1,
        .onChanged = [self, key](const QString &text) {
            if (self)
                self->edited(key, text);
        }};
    options.maxLength = kMaxText;
    if (required)
        options.validator = [](const QString &text) {
            return text.trimmed().isEmpty() ? tr("Fill in the field") : QString();
        };
    auto *input = new FormInput(std::move(options));
    _inputs.insert(key, input);
    return input;
}

void CustomerAddressForm::buildMode(const Mode &mode)
{
    delete _search;
    delete _line1;
    // In online mode _line1 is this very input, so its entry must go with it, or later lookups
    // would reach a deleted field.
    _inputs.remove(kAddress1);
    QPointer<CustomerAddressForm> self(this);
    if (mode.online) {
        _search = new FormPlacesAutocomplete(_providers,
            {.label = tr("Address search"),
                .country = mode.country,
                .restaurantId = mode.restaurantId,
                .onSelected =
                    [self](const Prediction &place) {
                        if (self)
                            self->placePicked(place);
                    },
                .onZone =
                    [self](const QString &zone) {
                        if (self)
                            self->report(kDeliveryRate, zone);
                    },
                .baseUrl = _options.placesBaseUrl});
        _searchSlot->addWidget(_search);
        FormInput *input = addInput(kAddress1, _options.required);
        // Set by hand, since the language callback was registered in the constructor before this
        // input existed.
        input->caption()->setText(tr("Address line 1"));
        _line1 = input;
    } else {
        _street = new FormStreetAutocomplete(_providers,
            {.value = _texts.value(kAddress1),
                .label = tr("Address line 1"),
                .onChanged = [self](const QString &street, const QString &area) {
                    if (self)
                        self->streetReported(street, area);
                }});
        _line1 = new StreetFrame(_street, [self]() -> QString {
            if (!self || !self->_options.required || !self->_street)
                return QString();
            return self->_street->field()->text().trimmed().isEmpty() ? tr("Fill in the field") : QString();
        });
    }
    _line1Slot->addWidget(_line1);
}

// Repeated names are dropped: rates North, North, South give two entries. The dropdown gets new
// items only when the list or its order has changed, but the selection is set on each call.
void CustomerAddressForm::refreshAreas()
{
    QStringList names;
    const auto &config = _providers.restaurant().deliveryConfig();
    if (config && config->rates) {
        for (const PosDeliveryRate &rate : *config->rates) {
            if (!names.contains(rate.name))
                names.append(rate.name);
        }
    }
    if (names != _areaNames) {
        _areaNames = names;
        QList<DropdownEntry> entries;
        for (const QString &name : std::as_const(names))
            entries.append({.value = name, .text = name});
        _area->setItems(entries);
    }
    const QString chosen = textOf(_address, kDeliveryRate);
    // A stored area that is not on offer shows as no choice, while _address keeps it.
    _area->setValue(_areaNames.contains(chosen) ? QVariant(chosen) : QVariant());
}

// Only the area selection follows the new record; the text fields keep what they show.
void CustomerAddressForm::setAddress(const JsonObject &address)
{
    _address = address;
    refreshAreas();
}

void CustomerAddressForm::edited(const QString &key, const QString &text)
{
    _texts.insert(key, text);
    // A required field checks itself once the user has touched it.
    if (FormInput *input = _inputs.value(key); input && _options.required)
        input->validate();
    report(key, text);
}

// _address is updated first because refreshAreas and the area's validator both read the chosen
// area from it. The owner is told last.
void CustomerAddressForm::report(const QString &key, const JsonValue &value)
{
    _address.insert(key, value);
    if (key == kDeliveryRate) {
        refreshAreas();
        if (_options.required)
            _area->validate();
    }
    if (_options.onChanged)
        _options.onChanged(key, value);
}

// Applies several fields as one change: the areas are refreshed once, after the last value is in,
// and the owner gets a single call with just these keys.
void CustomerAddressForm::reportSeveral(const JsonObject &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        _address.insert(it.key(), it.value());
    refreshAreas();
    if (_options.onAddressChanged)
        _options.onAddressChanged(values);
}

void CustomerAddressForm::placePicked(const Prediction &place)
{
    const JsonObject values = placeValues(place);
    // The courier comment is left as typed. Country has no input, so it only reaches _texts.
    for (const QString &key : textKeys()) {
        if (key == kComment || !values.contains(key))
            continue;
        const QString text = values.value(key).toString();
        _texts.insert(key, text);
        if (FormInput *input = _inputs.value(key))
            input->setText(text);
    }
    reportSeveral(values);
}

void CustomerAddressForm::streetReported(const QString &street, const QString &area)
{
    _texts.insert(kAddress1, street);
    // The cast holds because only the street field's onChanged leads here, and that field is made
    // together with a StreetFrame. Until the frame exists _line1 is null, which the test covers.
    if (_options.required && _line1)
        static_cast<StreetFrame *>(_line1.data())->validate();
    JsonObject values;
    values.insert(kAddress1, street);
    values.insert(kDeliveryRate, area);
    // The street field reports no position, so the coordinates are reset to 0 and do not keep
    // pointing at the former address.
    values.insert(kLatitude, 0.0);
    values.insert(kLongitude, 0.0);
    // Without a handler for several fields the block reports nothing.
    if (!_options.onAddressChanged)
        return;
    reportSeveral(values);
}

bool CustomerAddressForm::validate()
{
    return FormFieldFrame::validateAll(this);
}

QString CustomerAddressForm::shownText(const QString &key) const
{
    if (key == kAddress1 && _street)
        return _street->field()->text();
    if (FormInput *input = _inputs.value(key))
        return input->text();
    return _texts.value(key);
}

FormInput *CustomerAddressForm::input(const QString &key) const
{
    return _inputs.value(key);
}

// Gives an empty text when there is no street control; when there is one, _line1 is its
// StreetFrame, which the cast relies on.
QString CustomerAddressForm::streetError() const
{
    if (!_street || !_line1)
        return QString();
    return static_cast<const FormFieldFrame *>(_line1.data())->error();
}

} // namespace quelby
