#pragma once

#include <QCoroTask>
#include <QWidget>

namespace quelby {

class FormInput;
class OrderProvider;
class SmallButton;

// The order comment of the actions menu: one field and "Save"; a save that
// fails keeps the dialog and the typed text.
class CommentForm : public QWidget
{
    Q_OBJECT
public:
    CommentForm(OrderProvider &engine, QString orderId, QString comment, QWidget *parent = nullptr);

    FormInput *input() const { return _input; }
    SmallButton *saveButton() const { return _save; }
    QString comment() const { return _comment; }
    bool busy() const { return _busy; }
    QCoro::Task<> save();

private:
    OrderProvider &_engine;
    QString _orderId;
    QString _comment;
    bool _busy = false;
    FormInput *_input;
    SmallButton *_save;
};

} // namespace quelby
