/*
 * Puts a modal two-button question to the user and reduces the answer to a bool. current() returns
 * the installed object if there is one, else a message-box implementation created on the first
 * call. The installed pointer and the parent window are file-wide state, read afresh on each call
 * or question.
 */
#include "core/Questions.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<QWidget> parentWindow;

class MessageBoxQuestions final : public Questions
{
public:
    bool ask(const Request &request) override
    {
        QWidget *parent = parentWindow ? parentWindow.data() : QApplication::activeWindow();
        QMessageBox box(parent);
        box.setWindowTitle(QStringLiteral("映岚 AI"));
        box.setWindowModality(Qt::ApplicationModal);
        box.setIcon(QMessageBox::Question);
        box.setTextFormat(Qt::PlainText);
        box.setText(request.text);
        QPushButton *goOn = box.addButton(request.goOnLabel, QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(request.cancelLabel, QMessageBox::RejectRole);
        // What would be lost is the seller's work: Return and Escape keep it.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (parent && parent->isVisible())
            parent->activateWindow();
        // Escape and the window's close button count as a click on cancel, so only goOn itself
        // gives true.
        return box.clickedButton() == goOn;
    }
};

Questions *installed = nullptr;

} // namespace

Questions &Questions::current()
{
    static MessageBoxQuestions real;
    return installed ? *installed : real;
}

void Questions::setCurrent(Questions *questions)
{
    installed = questions;
}

void Questions::setParentWindow(QWidget *window)
{
    parentWindow = window;
}
