#pragma once

#include "models/helpers/json.h"
#include "widget/form_places_autocomplete.h"
#include "widget/form_street_autocomplete.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class FormDropdown;
class FormInput;
class ProviderTree;
struct Prediction;

// The fields of one delivery address of a customer. Online it offers the
// address search of the maps proxy, which fills the fields from a picked
// place and then reports the place's delivery area; offline, address line 1
// completes the restaurant's stored delivery streets. The block keeps no
// record: it reports each edit to its owner, which holds the address.
class CustomerAddressForm : public QWidget
{
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QString &key, const JsonValue &value)>;
    using OnAddressChanged = std::function<void(const JsonObject &values)>;

    struct Options
    {
        // The address in its server form; its texts fill the fields once.
        JsonObject address {};
        OnChanged onChanged {};
        // Several fields at once (a place or a street); may be empty.
        OnAddressChanged onAddressChanged {};
        // City, address line 1 and delivery area must be filled.
        bool required = false;
        // Above 0: the heading "Address #" with this number.
        int number = 0;
        // The maps proxy; the load-balanced host's when empty.
        QString placesBaseUrl {};
    };

    CustomerAddressForm(ProviderTree &providers, Options options, QWidget *parent = nullptr);

    // The fields a picked place fills, in the order they are reported:
    // address1, address2, state, city, country, latitude, longitude, zip and
    // delivery_rate.
    static JsonObject placeValues(const Prediction &place);

    // The owner's address after a change of its own; the delivery area
    // shown follows it (the texts were filled at opening and stay).
    void setAddress(const JsonObject &address);
    const JsonObject &address() const { return _address; }

    // Checks the shown fields (only with `required` they can fail).
    bool validate();

    // The text shown for a key of the address (country has no field).
    QString shownText(const QString &key) const;
    bool isOnlineLayout() const { return _search != nullptr; }
    QLabel *heading() const { return _heading; }
    FormPlacesAutocomplete *search() const { return _search; }
    FormStreetAutocomplete *street() const { return _street; }
    FormInput *input(const QString &key) const;
    FormDropdown *deliveryArea() const { return _area; }
    // The error shown under the street field (offline); empty for none.
    QString streetError() const;

private:
    struct Mode
    {
        bool online = false;
        QString country;
        QString restaurantId;
        bool operator==(const Mode &) const = default;
    };

    Mode currentMode() const;
    void buildMode(const Mode &mode);
    void refreshAreas();
    void edited(const QString &key, const QString &text);
    void report(const QString &key, const JsonValue &value);
    void reportSeveral(const JsonObject &values);
    void placePicked(const Prediction &place);
    void streetReported(const QString &street, const QString &area);
    FormInput *addInput(const QString &key, bool required);

    ProviderTree &_providers;
    Options _options;
    JsonObject _address;
    QMap<QString, QString> _texts;
    QMap<QString, FormInput *> _inputs;
    Mode _mode;
    QLabel *_heading = nullptr;
    QVBoxLayout *_searchSlot;
    QVBoxLayout *_line1Slot;
    QPointer<FormPlacesAutocomplete> _search;
    QPointer<FormStreetAutocomplete> _street;
    QPointer<QWidget> _line1;
    FormDropdown *_area;
    QStringList _areaNames;
};

} // namespace quelby
