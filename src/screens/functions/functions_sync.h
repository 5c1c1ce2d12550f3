#pragma once

#include <QWidget>

class QLabel;

namespace quelby {

class FunctionItem;
class ProviderTree;

// The settings download of the functions menu: one tile that starts it,
// with the last synchronisation's error under the label. In a wide window
// only couriers see it.
class FunctionsSync : public QWidget
{
    Q_OBJECT
public:
    explicit FunctionsSync(ProviderTree &providers, QWidget *parent = nullptr);

    FunctionItem *tile() const { return _tile; }
    // Whether the block has anything to show for the acting user's role and
    // the window's width.
    static bool showsFor(bool courier, bool wide) { return courier || !wide; }

private:
    void refresh();

    ProviderTree &_providers;
    QLabel *_title;
    FunctionItem *_tile;
};

} // namespace quelby
