#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quelby {

class ProviderTree;

// The dialogs every screen asks the user through. Each of the seven guarded
// kinds has one open dialog at a time (DialogGuard): a second request is
// logged and ignored, and a returned task then ends at once. A dismiss
// function closes the dialog of its own kind, whatever stands above it.
// `context` is any widget under the application's navigator; a content
// widget passed in becomes the dialog's (and is deleted when refused).

struct MessageDialogOptions
{
    std::function<void()> ackCallback {};
    QColor barrierColor = QColor(0, 0, 0, 138); // black at 54 %
    QColor bkgColor = QColor(0xAD, 0xAD, 0xAD);
    std::optional<int> height {};
    bool switchMode = false; // adds "Continue offline"
    // Dark grey: white on the grey box reads at only 2.2:1, this at 5.3:1.
    QColor txtColor = QColor(0x34, 0x38, 0x37);
    std::optional<int> width {};
};

struct ConfirmDialogOptions
{
    QString cancelButtonText {}; // empty: "No"
    std::function<void()> cancelCallback {};
    QString confirmButtonText {}; // empty: "Yes"
};

struct PromptDialogOptions
{
    std::function<void()> cancelCallback {};
};

struct FormDialogOptions
{
    std::function<void()> cancelCallback {};
    // The title in the active language, asked again on each language
    // change; the title given to the call stands until then.
    std::function<QString()> titleText {};
    std::optional<int> height {};
    int width = 350;
    // Without a height: the height the content needs at a width (0 or less:
    // unknown); the box is then that tall, within the window's limit,
    // instead of the default height, so that a list that would fit is not
    // cut at its last row.
    std::function<int(int width)> contentHeight {};
    // Asked before the user's close (the header's cross, the page's back);
    // false keeps the dialog open, for a form that must not be left now.
    std::function<bool()> mayClose {};
};

// The content's own heightForWidth, for FormDialogOptions::contentHeight
// (0 once the content is gone).
std::function<int(int width)> heightForWidthOf(QWidget *content);

QCoro::Task<> showMessageDialog(
    QWidget *context, const QString &message, const QString &buttonText, MessageDialogOptions options = {});
void confirmDialog(QWidget *context, const QString &text, std::function<void()> onConfirm,
    ConfirmDialogOptions options = {});
QCoro::Task<> showPromptDialog(
    QWidget *context, const QString &title, QWidget *content, PromptDialogOptions options = {});
QCoro::Task<> showFormDialog(
    QWidget *context, const QString &title, QWidget *content, FormDialogOptions options = {});
void loadingDialog(QWidget *context, const QString &text, std::function<void()> onCancel);
QCoro::Task<> showBlockingDialog(QWidget *context, const QString &title, QWidget *content);
// The texts of the courier confirmation, each asked again on every language
// switch while it is open.
struct CourierConfirmTexts
{
    std::function<QString()> title;
    std::function<QString()> message;
    std::function<QString()> cancel;
    std::function<QString()> confirm;
};
void courierConfirmDialog(QWidget *context, CourierConfirmTexts texts, std::function<void()> onConfirm);
// The notifications panel: no guard; a tap outside it closes it. Without
// providers it shows the empty list.
void showNotificationsDialog(QWidget *context, ProviderTree *providers = nullptr);

void dismissMessageDialog(QWidget *context);
void dismissDialog(QWidget *context);
void dismissPromptDialog(QWidget *context);
void dismissFormDialog(QWidget *context);
void dismissLoadingDialog(QWidget *context);
void dismissBlockingDialog(QWidget *context);
void dismissCourierDialog(QWidget *context);

} // namespace quelby
