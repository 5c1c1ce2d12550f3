#pragma once

#include <QWidget>

#include <functional>

namespace quelby {

class SmallButton;

// Shown by the order and payment screens when their order is not found:
// "Back" lets the order's edit lock go and leaves for the order list.
class NoOrder : public QWidget
{
    Q_OBJECT
public:
    // Starts the release of the open order's edit lock; the caller passes
    // the order engine's release until that engine exists. Not awaited.
    using ReleaseLock = std::function<void()>;

    explicit NoOrder(ReleaseLock releaseLock = {}, QWidget *parent = nullptr);

    SmallButton *backButton() const { return _back; }

private:
    void back();

    ReleaseLock _releaseLock;
    SmallButton *_back;
};

} // namespace quelby
