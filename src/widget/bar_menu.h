#pragma once

#include <QWidget>

namespace quelby {

class BarButton;
class CountBadge;
class ProviderTree;
class WideWatcher;

// The tab row of the main bar: "Orders" (or "Reservation" for reservation
// staff), "Tables" with the floor plan, "Online mode" and, in a wide window
// with the restaurant's wait list on, "Wait list". Which tabs show follows
// the role and the restaurant's settings; the row refreshes in place.
class BarMenu : public QWidget
{
    Q_OBJECT
public:
    // The active tab: "orders", "reservations", "tables" or "history"
    // ("history" marks no tab).
    BarMenu(ProviderTree &providers, const QString &tab, QWidget *parent = nullptr);

    QString tab() const { return _tab; }
    // The tabs on show now, in order.
    QList<BarButton *> shownTabs() const;
    // The badge over "Online mode" (0) or "Wait list" (1); hidden at 0.
    CountBadge *badge(int index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tab
    {
        BarButton *button = nullptr;
        QString image {}; // asset name without the "light"/"dark" end
        CountBadge *badge = nullptr;
    };

    Tab makeTab(const QString &name, const QString &route, const QString &image);
    void refresh();
    void placeBadge(const Tab &tab);
    void toLogin(bool queue);

    ProviderTree &_providers;
    QString _tab;
    WideWatcher *_wide;
    Tab _orders;
    Tab _reservation;
    Tab _tables;
    Tab _online;
    Tab _waitList;
};

} // namespace quelby
