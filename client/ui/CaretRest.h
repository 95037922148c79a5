#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// The text caret blinks while the seller works and rests, steady, once they
// have left the keyboard and the mouse buttons alone for a while (as desktops
// stop it after some seconds): each blink redraws the page's whole scene,
// which on a machine without a graphics card costs tens of milliseconds of
// CPU, twice a second, for as long as a field has the focus.
//
// Watches the application's input (an event filter on it): a key, an input
// method's text or a mouse button wakes the blink at the platform's rate
// (QStyleHints::cursorFlashTime); `restAfter` without any makes it 0, which
// Qt's text fields take as a caret shown steady. One per application; gone,
// it leaves the platform's rate.
class CaretRest : public QObject
{
    Q_OBJECT

public:
    explicit CaretRest(std::chrono::milliseconds restAfter, QObject *parent = nullptr);
    ~CaretRest() override;

    // Whether the caret rests now.
    bool resting() const { return m_resting; }
    // The platform's blink, which the caret wakes to.
    int flashTime() const { return m_flashTime; }

    // What desktops wait before the caret rests.
    static constexpr std::chrono::milliseconds desktopRest{5000};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wake();
    void restIfQuiet();

    const std::chrono::milliseconds m_restAfter;
    const int m_flashTime;
    bool m_resting = false;
    QElapsedTimer m_sinceInput;
    QTimer m_rest;
};
