// The client's one seam for a question the seller answers before the client
// goes on: a standard question box over the main window. Models ask
// Questions::current(); tests install their own answers with setCurrent().
#pragma once

#include <QString>

class QWidget;

class Questions
{
public:
    virtual ~Questions() = default;

    struct Request
    {
        QString text; // the question, plain text
        QString goOnLabel; // the button that goes on
        QString cancelLabel; // the button that keeps everything as it was
    };
    // True when the seller chose to go on; false on cancel, Escape or closing the box.
    virtual bool ask(const Request &request) = 0;

    // The questions in use: modal QMessageBoxes over the window given to
    // setParentWindow (else the active window) unless a test installed others.
    // setCurrent(nullptr) restores the real boxes; the caller keeps ownership
    // of what it installs.
    static Questions &current();
    static void setCurrent(Questions *questions);
    static void setParentWindow(QWidget *window);
};
