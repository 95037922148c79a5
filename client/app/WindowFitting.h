#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// The main window's sizes per page and their fitting to the screen. The
// "available area" is the screen's available geometry (without panels and
// task bars); absent when the client knows no screen.
namespace WindowFitting {

// 860 × 600 for the sign-in page ("login"), 1180 × 720 for every other page.
QSize minimumContentSize(const QString &pageName);

// 960 × 680 for the sign-in page, 1360 × 860 for every other page.
QSize preferredContentSize(const QString &pageName);

// What the window adds around its page: the menu bar above the page and the
// decorations the window manager draws around the window (title bar, borders;
// none without a window manager, and unknown until it has framed the window).
struct WindowChrome
{
    int menuBar = 0;
    QMargins frame;
};

// Where the window goes.
struct WindowFit
{
    QSize page; // the page area
    QSize minimumPage; // the smallest page area the user may make the window
    QRect frame; // the whole window on screen, decorations included
    QRect geometry; // the window inside its decorations: menu bar and page
};

// The page at its preferred size, shrunk until the whole window (decorations,
// menu bar and page) fits the available area, then centred there by its
// frame. On a screen too small for the page's minimum the page goes below its
// minimum: the window never reaches off the screen. The minimum the user may
// drag to is never above the fitted page. Without an available area the page
// keeps its preferred size and the window is centred on (80, 80, 1280, 800).
WindowFit fitWindow(QSize preferredPage, QSize minimumPage, std::optional<QRect> available, WindowChrome chrome);

// `size` centred on `area`.
QRect centred(QSize size, QRect area);

}
