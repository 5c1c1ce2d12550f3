#pragma once

#include "models/pos_area.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace quelby {

class DropdownBox;
class NewOrderDropdown;
class ProviderTree;
class TabButton;
class WideWatcher;

// The band over the floor plan: the new-order control (not while picking a
// table, nor for reservation staff), then the areas, as tabs in a wide
// window and as a chooser in a narrow one.
class TablesFilter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    TablesFilter(ProviderTree &providers, bool offerNewOrder,
        std::function<void(const QString &areaId)> onChange, QWidget *parent = nullptr);

    void setAreas(const QList<PosArea> &areas, const QString &currentAreaId);

    NewOrderDropdown *newOrder() const { return _newOrder; }
    QList<TabButton *> tabButtons() const;
    // The chooser of a narrow window; null in a wide one.
    DropdownBox *areaChooser() const { return _chooser; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    std::function<void(const QString &)> _onChange;
    WideWatcher *_wide;
    NewOrderDropdown *_newOrder = nullptr;
    QWidget *_areaBox;
    QHBoxLayout *_areaRow;
    DropdownBox *_chooser = nullptr;
    QList<PosArea> _areas;
    QString _current;
};

} // namespace quelby
