#pragma once

#include "printer/print_queue.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quelby::test {

// What the print queue control tells the staff, kept in order.
class RecordingPrintView final : public PrintQueueView
{
public:
    QStringList messages;
    void showProgress(const QString &, std::function<void()>) override { }
    void dismissProgress() override { }
    void showMessage(const QString &text) override { messages.append(text); }
};

} // namespace quelby::test
