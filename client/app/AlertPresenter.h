#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// One modal alert of the shell: `title` is its message, `text` its informative
// text, `buttons` its buttons from first to last. With `selectableText` the
// seller can select the texts with the mouse, to copy a path out of them.
struct AlertRequest
{
    QString title;
    QString text;
    QStringList buttons;
    bool selectableText = false;
};

// Shows the shell's modal alerts. present() returns once the alert is closed,
// with the index of the pressed button in `buttons` (-1 when it was closed
// another way). Tests put a scripted presenter in place of the message box.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    virtual int present(const AlertRequest &alert) = 0;
};

// The real presenter: an application-modal QMessageBox over `parent`.
class MessageBoxAlertPresenter : public AlertPresenter
{
public:
    void setParentWindow(QWidget *parent) { m_parent = parent; }
    int present(const AlertRequest &alert) override;

private:
    QPointer<QWidget> m_parent;
};
