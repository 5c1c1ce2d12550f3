#pragma once

#include "models/pos_order_item.h"
#include "order_calls.h"
#include "order_units.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace quelby {

class SplitHeader;

class AppContext;
class CartFooter;
class IconSmallButton;
class OrderProvider;
class ProviderTree;
class WideWatcher;

// A cart row that can be swiped from the trailing edge towards the leading
// edge (when it has a removal), showing a red "Delete" behind it.
class CartItemDismissable : public QWidget
{
    Q_OBJECT
public:
    // Answers true when the line went; false springs the row back.
    using Remove = std::function<void(std::function<void(bool)> done)>;

    CartItemDismissable(QWidget *row, QString key, Remove remove, QWidget *parent = nullptr);

    bool canSwipe() const { return static_cast<bool>(_remove); }
    // As high as the row needs at the width it is given.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QWidget *row() const { return _row; }
    // The end of a full swipe, as a finger completes it.
    void completeSwipe();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setOffset(int offset);

    QWidget *_row;
    Remove _remove;
    int _offset = 0;
    std::optional<int> _pressX;
    bool _moved = false;
};

// One line of the cart, drawn by itself: the kitchen mark and the name, the
// promotion and the options under it, and the quantity, price and subtotal
// columns. A tap anywhere on it runs the action (none: it takes no taps). A
// large order gives a hundred rows, and a label per text made the order slow
// to open.
class CartLineRow : public QWidget
{
    Q_OBJECT
public:
    // What the kitchen has done with the line, drawn before its name.
    enum class Mark { notSent, sending, sent, ready, cancelled, delivered };
    struct Texts
    {
        Mark mark = Mark::notSent;
        QString name;
        QString promo;
        // One entry a line under the name.
        QStringList options;
        QString quantity;
        QString price;
        QString subtotal;
        bool paid = false;
    };

    CartLineRow(Texts texts, std::function<void()> tap, QWidget *parent = nullptr);

    const Texts &texts() const { return _texts; }
    bool edited() const { return _edited; }
    void setEdited(bool edited);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where each part sits in a row of the width.
    struct Parts
    {
        QRect mark;
        QRect name;
        QRect promo;
        QRect options;
        QRect quantity;
        QRect price;
        QRect subtotal;
        int height = 0;
    };
    // A layout pass asks a row its height several times at one width; the
    // parts of the last width asked are kept (the texts never change).
    const Parts &partsAt(int width) const;

    Texts _texts;
    WrappedText _name;
    WrappedText _promo;
    WrappedText _options;
    // The widths of the mark with the space after it, and of the money.
    int _markWidth = 0;
    int _priceWidth = 0;
    int _subtotalWidth = 0;
    std::function<void()> _tap;
    bool _edited = false;
    mutable Parts _parts;
    mutable int _partsWidth = -1;
};

// The receipt tab: the cart by guest (or by bill when split), the cart
// footer, and on a wide window the menu area beside it.
class TabReceipt : public QWidget
{
    Q_OBJECT
public:
    TabReceipt(AppContext &context, ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls,
        QWidget *parent = nullptr);

    CartFooter *footer() const { return _footer; }
    IconSmallButton *addGuestButton() const { return _addGuest; }
    QWidget *menuArea() const { return _menuArea; }
    SplitHeader *splitHeader() const { return _splitHeader; }
    QWidget *fastPayment() const { return _fastPayment; }
    QWidget *cover() const { return _cover; }
    const std::optional<PosOrderItem> &editedLine() const { return _edited; }
    bool busy() const { return _busy; }
    // The swipe wrappers on show, in order.
    QList<CartItemDismissable *> rows() const;

    // The tab's operations on the open order.
    void edit(const PosOrderItem &line);
    void editCancel();
    QCoro::Task<bool> clcRemove(PosOrderItem line);
    QCoro::Task<bool> addGroup();
    QCoro::Task<bool> removeGroup(qint64 guest);
    void setGroupNum(qint64 guest);
    // The swipe's end: asks for the PIN or the confirmation, then removes.
    void swipeRemove(const PosOrderItem &line, std::function<void(bool)> done);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildList();
    void applyWide();
    // The fast payment bar, the line editor and the cover over the menu.
    void placeMenuLayers();
    // What the row of a line shows, as the engine holds the line now.
    CartLineRow::Texts rowTexts(const PosOrderItem &line) const;
    QWidget *cartRow(const PosOrderItem &line, bool swipeAllowed);
    // Adds the rows of the lines (each with its swipe allowance) to the end
    // of the list shown now, a batch per turn of the event loop.
    void appendRowsLater(QList<std::pair<PosOrderItem, bool>> lines);
    bool failed(const QString &action, const std::exception &e);

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    const OrderCalls &_calls;
    WideWatcher *_wide;
    QWidget *_cartColumn;
    QWidget *_header;
    SplitHeader *_splitHeader;
    QScrollArea *_scroll;
    QWidget *_listHost = nullptr;
    IconSmallButton *_addGuest;
    CartFooter *_footer;
    QWidget *_menuArea;
    QWidget *_fastPayment;
    QWidget *_editor = nullptr;
    QWidget *_cover;
    std::optional<PosOrderItem> _edited;
    QString _editorKey; // the line the open editor shows
    QString _reveal;
    QString _listKey;
    bool _busy = false;
};

} // namespace quelby
