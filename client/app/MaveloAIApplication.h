#pragma once

#include <QApplication>

class AppDelegate;

// The program's entry type and its application object. An exception that
// escapes an event handler or slot is recorded in the client log as an
// uncaught exception, and the process then ends.
class MaveloAIApplication : public QApplication
{
    Q_OBJECT

public:
    MaveloAIApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The process entry: builds the application object, installs the
    // delegate, finishes launching and runs the event loop.
    static int main(int argc, char **argv);

    // The desktop entry's name (without ".desktop"), the icon's name and the
    // window's desktop file name.
    static QString applicationId();

    // Makes what Qt itself writes (its dialogs and buttons) Simplified
    // Chinese, whatever the system's language: Qt's own translations
    // (Debian's qt6-translations-l10n), the client's own for the texts they
    // lack, and Chinese as the default locale (the file types Qt names in
    // the file dialogs). False when Qt's translations are not installed.
    static bool speakChinese(QCoreApplication *app);
    // The application font: the desktop's, followed by the pages' CJK face
    // for the characters it lacks.
    static void shareChineseFace();

    // The one application delegate, created on first use.
    static AppDelegate *delegate();
};
