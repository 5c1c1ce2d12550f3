#pragma once

#include "services/map_image_service.h"

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quelby {

class AppContext;
class CourierButton;
class WideWatcher;

// The public maps search link: the position when both coordinates are given
// and not 0, else the address text.
QUrl createUri(std::optional<double> latitude, std::optional<double> longitude, const QString &address);
// The "tel" link of a phone number: only its "+" and digits are kept.
QUrl telUri(const QString &phone);

// A static map picture of the delivery address with one marker, asked anew
// when its size or zoom changes. While it loads, and when it fails, the area
// stays blank.
class OrderMap : public QWidget
{
    Q_OBJECT
public:
    OrderMap(AppContext &context, double latitude, double longitude, const QString &address,
        QWidget *parent = nullptr);

    void setZoom(int zoom);
    // The last request asked for; none before the first.
    const std::optional<StaticMapRequest> &lastRequest() const { return _last; }
    bool hasPicture() const { return !_picture.isNull(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void request();

    AppContext &_context;
    double _latitude;
    double _longitude;
    QString _address;
    int _zoom = 16;
    std::optional<StaticMapRequest> _last;
    QPixmap _picture;
    int _generation = 0;
};

// The zoom buttons over the map: minus then plus; each is dimmed and inert at
// its end of the range 1..20.
class OrderMapScale : public QWidget
{
    Q_OBJECT
public:
    OrderMapScale(std::function<void()> zoomIn, std::function<void()> zoomOut, QWidget *parent = nullptr);
    void setZoom(int zoom);
    QAbstractButton *minusButton() const { return _minus; }
    QAbstractButton *plusButton() const { return _plus; }

private:
    QAbstractButton *_minus;
    QAbstractButton *_plus;
};

// "Get way": hands the maps search link to the system.
class OrderMapBtn : public QWidget
{
    Q_OBJECT
public:
    OrderMapBtn(AppContext &context, std::optional<double> latitude, std::optional<double> longitude,
        std::optional<QString> address, QWidget *parent = nullptr);
    CourierButton *button() const { return _button; }
    void open();

private:
    AppContext &_context;
    std::optional<double> _latitude;
    std::optional<double> _longitude;
    QString _address;
    CourierButton *_button;
};

// The call button: the customer's phone, handed to the system as a "tel"
// link.
class OrderPhoneBtn : public QWidget
{
    Q_OBJECT
public:
    OrderPhoneBtn(AppContext &context, std::optional<QString> phone, QWidget *parent = nullptr);
    CourierButton *button() const { return _button; }
    void call();

private:
    AppContext &_context;
    std::optional<QString> _phone;
    CourierButton *_button;
};

} // namespace quelby
