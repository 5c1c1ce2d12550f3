#pragma once

#include "printer/print_queue.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quelby {

class Navigator;
class ProviderTree;

// The print queue's place in the page frame: it draws nothing itself and
// shows the queue's progress dialog and messages over the navigator's pages.
class PrintQueueControl : public QWidget, private PrintQueueView
{
    Q_OBJECT
public:
    PrintQueueControl(Navigator *navigator, ProviderTree &providers, QWidget *parent = nullptr);
    ~PrintQueueControl() override;

    PrintQueue &queue() const { return *_queue; }

private:
    void showProgress(const QString &text, std::function<void()> onCancel) override;
    void dismissProgress() override;
    void showMessage(const QString &text) override;
    QWidget *context() const;

    QPointer<Navigator> _navigator;
    std::unique_ptr<PrintQueue> _queue;
};

} // namespace quelby
