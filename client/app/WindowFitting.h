#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// The main window's sizes per page and their fitting to the screen. A "visible
// frame" is the screen's available geometry (without panels); absent when the
// client knows no screen.
namespace WindowFitting {

// 860 × 600 for the sign-in page ("login"), 1180 × 720 for every other page.
QSize minimumContentSize(const QString &pageName);

// 960 × 680 for the sign-in page, 1360 × 860 for every other page.
QSize preferredContentSize(const QString &pageName);

// The preferred size shrunk to the visible frame, but never below 820 × 560
// (and not raised to the page's minimum); the preferred size itself when there
// is no frame.
QSize fittedContentSize(QSize preferred, std::optional<QRect> visibleFrame);

// The window's first rectangle: `size` centred on the visible frame, or on
// (80, 80, 1280, 800) when there is none.
QRect initialWindowFrame(QSize size, std::optional<QRect> visibleFrame);

// `size` centred on `frame` (the same rounding as initialWindowFrame).
QRect centred(QSize size, QRect frame);

}
