#pragma once

#include <QWidget>

#include <functional>

namespace quelby {

class FormDropdown;
class FormInput;
class RestaurantProvider;
class SmallButton;

// The invitation dialog's form: one table of the restaurant's areas; "Confirm"
// does nothing until a table is chosen.
class QueueInvitation : public QWidget
{
    Q_OBJECT
public:
    QueueInvitation(RestaurantProvider &restaurant, std::function<void(const QString &tableId)> onConfirm,
        QWidget *parent = nullptr);

    FormDropdown *tableChoice() const { return _tables; }
    SmallButton *confirmButton() const { return _confirm; }
    QString tableId() const { return _tableId; }
    void setTableId(const QString &tableId) { _tableId = tableId; }
    void confirm();

private:
    void fill();

    RestaurantProvider &_restaurant;
    std::function<void(const QString &)> _onConfirm;
    QString _tableId;
    FormDropdown *_tables;
    SmallButton *_confirm;
};

// The cancel dialog's form: a message to the guest, sent as typed (empty
// included).
class QueueCancel : public QWidget
{
    Q_OBJECT
public:
    explicit QueueCancel(std::function<void(const QString &message)> onConfirm, QWidget *parent = nullptr);

    FormInput *messageInput() const { return _message; }
    SmallButton *confirmButton() const { return _confirm; }
    void confirm();

private:
    std::function<void(const QString &)> _onConfirm;
    QString _text;
    FormInput *_message;
    SmallButton *_confirm;
};

// The footer of the wait list's dialogs and form: 62 high, the buttons at the
// right end.
QWidget *queueFooter(const QList<QWidget *> &buttons);

} // namespace quelby
