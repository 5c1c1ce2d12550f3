#pragma once

#include <QWidget>

#include <functional>

namespace quelby {

class SmallButton;

// The "Cart" / "Split" switch above the cart of a split order: the red
// button is the view on show; each button calls back with whether the split
// view is wanted.
class SplitHeader : public QWidget
{
    Q_OBJECT
public:
    SplitHeader(bool splitView, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    void setSplitView(bool splitView);
    bool splitView() const { return _splitView; }
    SmallButton *cartButton() const { return _cart; }
    SmallButton *splitButton() const { return _split; }

private:
    bool _splitView;
    SmallButton *_cart;
    SmallButton *_split;
};

} // namespace quelby
