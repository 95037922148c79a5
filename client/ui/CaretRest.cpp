/*
 * Switches the application-wide cursor flash time between the platform's rate and 0, depending on
 * recent input. The event filter calls wake() on input, which restarts the clock and restores the
 * rate; when the timer fires, restIfQuiet() either waits out the remainder or stops the blink.
 */
#include "ui/CaretRest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CaretRest::CaretRest(std::chrono::milliseconds restAfter, QObject *parent)
    : QObject(parent)
    , m_restAfter(restAfter)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &CaretRest::restIfQuiet);
    QCoreApplication::instance()->installEventFilter(this);
    // Starts the clock and the timer, so the caret comes to rest even if no input ever arrives.
    wake();
}

CaretRest::~CaretRest()
{
    if (m_resting)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CaretRest::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        wake();
        break;
    default:
        break;
    }
    // Input is only observed: the event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

void CaretRest::wake()
{
    // An event reaches the filter once for each object it passes through: only
    // the clock is read then, and the timer started when it stands still.
    m_sinceInput.start();
    if (m_resting) {
        m_resting = false;
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    }
    if (!m_rest.isActive())
        m_rest.start(m_restAfter);
}

void CaretRest::restIfQuiet()
{
    const std::chrono::milliseconds quiet(m_sinceInput.elapsed());
    if (quiet < m_restAfter) {
        // With a 5 s rest and the last key 3 s after the timer started, quiet is 2 s here and the
        // timer runs 3 s more.
        m_rest.start(m_restAfter - quiet);
        return;
    }
    m_resting = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
