#pragma once

#include "models/pos_menu.h"
#include "models/pos_order_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace quelby {

class AccentedItem;
class AppContext;
class FormInput;
struct LineAddress;
class OrderItemModifiers;
class OrderProvider;
class ProviderTree;

// The editor of one line of the open order: comment, promotion, quantity (or
// removal and copy once the line went to the kitchen), weight, custom price
// and modifiers. It holds no order data: every redraw reads the live line
// from the order engine, and every change is one engine call. One action
// runs at a time; a tap meanwhile is dropped. A typed comment is saved half a
// second after the last key, after a running action ends, and at the latest
// when the editor closes.
class OrderItemForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCommentDelayMs = 500;

    OrderItemForm(AppContext &context, ProviderTree &providers, OrderProvider &engine, PosOrderItem item,
        bool embedded, std::function<void()> onHide = {}, QWidget *parent = nullptr);
    ~OrderItemForm() override;

    const PosOrderItem &item() const { return _item; }
    bool busy() const { return _busy; }
    bool pinConfirmed() const { return _pinConfirmed; }
    QString commentText() const { return _comment; }
    // The live line; none once it left the order.
    std::optional<PosOrderItem> liveLine() const;
    std::optional<PosMenu> product() const;
    // Whether the order may not be changed here (split, locked or paid).
    bool readOnly() const;

    FormInput *commentInput() const { return _commentInput; }
    QLabel *quantityLabel() const { return _quantity; }
    QLabel *promotionLabel() const { return _promoText; }
    QLabel *stateLabel() const { return _state; }
    QLabel *modifiersLabel() const { return _modifiersLabel; }
    QToolButton *button(const QString &name) const;
    OrderItemModifiers *modifiers() const { return _modifiers; }

    // The form's actions, as its controls run them.
    QCoro::Task<> clcPlus();
    QCoro::Task<> clcMinus();
    QCoro::Task<> clcRemove();
    QCoro::Task<> clcCopy();
    QCoro::Task<> clcWeight(qint64 weight = 0);
    QCoro::Task<> clcPrice(double price = 0);
    QCoro::Task<> clcRemovePromo();
    void setComment(const QString &text);
    QCoro::Task<> updateComment();

    // One action in the form's frame: dropped while another runs, failures
    // shown, busy cleared unless `call` answers that the editor closes.
    QCoro::Task<> runAction(QString name, std::function<QCoro::Task<bool>()> call);
    // What a dialog confirmed (an approval, a weight, a price, an extra's
    // weight or price): made in the frame of the editor when it is still
    // there and free, else below it, a failure told on the page.
    static QCoro::Task<> runConfirmed(QPointer<OrderItemForm> self, QPointer<QWidget> host, QString name,
        std::function<QCoro::Task<bool>()> edit);

private:
    void refresh();
    void hide();
    void closeEditor();
    // An edit of the line made by the engine at the line's address; answers
    // whether the editor closes after it.
    using LineEdit = std::function<QCoro::Task<bool>()>;
    // The minus and delete ask a waiter for an approval where the restaurant
    // says so; one approval covers the rest of this editor. The approved
    // edit is made whether or not this editor is still there by then.
    QCoro::Task<> approvedEdit(QString name, LineEdit edit);
    // The weight or price edit of the line at `at`; what the engine answers
    // is kept as the editor's copy when the editor is still there.
    static LineEdit weightEdit(
        QPointer<OrderProvider> engine, LineAddress at, QPointer<OrderItemForm> self, qint64 weight);
    static LineEdit priceEdit(
        QPointer<OrderProvider> engine, LineAddress at, QPointer<OrderItemForm> self, double price);
    QToolButton *iconButton(const QString &name, const QString &icon, std::function<void()> tap);
    void paintIcons();

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    PosOrderItem _item;
    bool _embedded;
    std::function<void()> _onHide;
    QString _comment;
    bool _commentDirty = false;
    bool _busy = false;
    bool _pinConfirmed = false;
    bool _closing = false;
    QTimer *_saveTimer;
    FormInput *_commentInput;
    AccentedItem *_promo;
    QLabel *_promoText;
    QToolButton *_promoDelete;
    AccentedItem *_sent;
    QLabel *_sentText;
    AccentedItem *_kitchen;
    QLabel *_state;
    QWidget *_quantityRow;
    QLabel *_quantityCaption;
    QLabel *_quantity;
    QWidget *_weightRow;
    QLabel *_weightCaption;
    QLabel *_weight;
    QWidget *_priceRow;
    QLabel *_priceCaption;
    QLabel *_price;
    QLabel *_modifiersLabel;
    OrderItemModifiers *_modifiers = nullptr;
    QMap<QString, QToolButton *> _buttons;
};

} // namespace quelby
