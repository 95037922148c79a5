/*
 * Keeps the state that image runs share and signals the flags and the progress. A one-image run
 * sets the generating flag, starts the ramp, whose ticks do nothing without that flag, and closes
 * with finishRampRun. Set runs are tracked apart from this, by number.
 */
#include "workbench/runs/ImageRuns.h"

#include "core/Clock.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace {

constexpr double rampCeiling = 92.0;

}

ImageRuns::ImageRuns(QObject *parent) : QObject(parent) { }

ImageRuns::~ImageRuns() = default;

quint64 ImageRuns::beginSetRun(SetRun kind)
{
    // Numbers start at 1, leaving 0 for none; a stopped run's number is not given to a later one.
    m_setRun = ++m_setRunsStarted;
    m_setRunKind = kind;
    return m_setRun;
}

std::optional<ImageRuns::SetRun> ImageRuns::takeSetRun()
{
    if (m_setRun == 0)
        return std::nullopt;
    m_setRun = 0;
    return m_setRunKind;
}

void ImageRuns::setGenerating(bool value)
{
    m_generating = value;
    emit generatingChanged();
}

void ImageRuns::setReplaceAsked(bool value)
{
    m_replaceAsked = value;
    emit replaceAskedChanged();
}

void ImageRuns::setGenProgress(double value)
{
    m_genProgress = value;
    emit genProgressChanged();
}

void ImageRuns::startProgressRamp()
{
    setGenProgress(0);
    stopProgressRamp();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        if (!m_generating)
            return;
        // A step is 3 to under 8: 90 plus 5 is cut to 92, which ends the ramp.
        const double step = 3.0 + 5.0 * QRandomGenerator::global()->generateDouble();
        setGenProgress(std::min(rampCeiling, m_genProgress + step));
        // At the ceiling the percent stands until the run ends: no more ticks.
        if (m_genProgress >= rampCeiling)
            stopProgressRamp();
    });
    m_progressTimer = timer;
    Clock::startTimer(*timer, std::chrono::milliseconds(120));
}

void ImageRuns::stopProgressRamp()
{
    if (m_progressTimer) {
        m_progressTimer->stop();
        // Deleted later, since the timer's own timeout handler can get here.
        m_progressTimer->deleteLater();
    }
    m_progressTimer = nullptr;
}

bool ImageRuns::finishRampRun(bool kept, bool failed)
{
    stopProgressRamp();
    setGenerating(false);
    if (!kept || failed) {
        setGenProgress(0);
        return false;
    }
    setGenProgress(100);
    return true;
}
