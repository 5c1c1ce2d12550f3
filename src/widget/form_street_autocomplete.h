#pragma once

#include "models/pos_delivery_street_area.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace quelby {

class ProviderTree;

// The offline address field: completes the street from the restaurant's
// delivery streets stored on the terminal, and reports the street text with
// the delivery area of the street picked.
class FormStreetAutocomplete : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 500;

    struct Options
    {
        QString value {};
        QString label {};
        std::function<void(const QString &street, const QString &area)> onChanged {};
        std::function<QString(const QString &)> validator {};
    };

    FormStreetAutocomplete(ProviderTree &providers, Options options, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    QListWidget *list() const { return _list; }
    const QList<PosDeliveryStreetArea> &offered() const { return _offered; }
    bool hasError() const { return _error; }
    void pick(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void edited(const QString &text);
    QCoro::Task<> search(QString text);
    void refresh();
    void placeList();

    ProviderTree &_providers;
    Options _options;
    QLabel *_caption;
    QLineEdit *_field;
    QListWidget *_list;
    QTimer _debounce;
    std::optional<PosDeliveryStreetArea> _chosen;
    QList<PosDeliveryStreetArea> _offered;
    QString _searching;
    bool _error = false;
};

} // namespace quelby
