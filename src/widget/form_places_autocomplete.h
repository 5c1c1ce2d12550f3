#pragma once

#include "places/place_records.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace quelby {

class GooglePlaceAutoCompleteTextField;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The online address search of the customer address form: suggestions from
// the maps proxy, and once one is chosen (with its coordinates) the button
// "Apply", which reports the address and asks the server which delivery zone
// serves it. Only the latest pick, with its own coordinates, is applied.
class FormPlacesAutocomplete : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label {};
        QString country {}; // empty: no limit
        QString restaurantId {};
        std::function<void(const Prediction &)> onSelected {};
        std::function<void(const QString &zoneName)> onZone {};
        QString baseUrl {}; // the maps proxy; the load-balanced host's when empty
    };

    FormPlacesAutocomplete(ProviderTree &providers, Options options, QWidget *parent = nullptr);

    GooglePlaceAutoCompleteTextField *field() const { return _field; }
    SmallButton *applyButton() const { return _apply; }
    const std::optional<Prediction> &chosen() const { return _chosen; }
    bool busy() const { return _busy; }
    bool hasError() const { return _error; }

    QCoro::Task<> apply();

private:
    void refresh();
    void forgetChoice();

    ProviderTree &_providers;
    Options _options;
    QBoxLayout *_row;
    QLabel *_caption;
    GooglePlaceAutoCompleteTextField *_field;
    SmallButton *_apply;
    WideWatcher *_wide;
    std::optional<Prediction> _chosen;
    bool _busy = false;
    bool _error = false;
};

} // namespace quelby
