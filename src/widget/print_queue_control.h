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
// A note on a kitchen ticket waits for a person: it shows as a dialog once a
// page past the sign-in is on show, one order at a time, and stays until it
// is answered ("OK", or "Send again", which opens the order, whose kitchen
// form offers its lines again).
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
    void showNote(const PrintNote &note) override;
    QWidget *context() const;
    // Whether a person works on the page on show: a page past the sign-in.
    bool personAtWork() const;
    void showNextNote();

    QPointer<Navigator> _navigator;
    std::unique_ptr<PrintQueue> _queue;
    // The notes no person has answered yet, the oldest first; the first is
    // on show while `_noteShown` is set.
    QList<PrintNote> _notes;
    bool _noteShown = false;
};

} // namespace quelby
