/*
 * Works out the main window's size and place from plain numbers. fitWindow reserves room for the
 * menu bar and frame, shrinks the page to what is left, centres the whole and then takes the frame
 * off again for the inner geometry.
 */
#include "app/WindowFitting.h"

#include <algorithm>
#include <cmath>

namespace WindowFitting {

namespace {
bool isLogin(const QString &pageName)
{
    return pageName == QLatin1String("login");
}
}

QSize minimumContentSize(const QString &pageName)
{
    return isLogin(pageName) ? QSize(860, 600) : QSize(1180, 720);
}

QSize preferredContentSize(const QString &pageName)
{
    return isLogin(pageName) ? QSize(960, 680) : QSize(1360, 860);
}

QRect centred(QSize size, QRect area)
{
    const double midX = area.x() + area.width() / 2.0;
    const double midY = area.y() + area.height() / 2.0;
    return QRect(int(std::lround(midX - size.width() / 2.0)), int(std::lround(midY - size.height() / 2.0)),
                 size.width(), size.height());
}

WindowFit fitWindow(QSize preferredPage, QSize minimumPage, std::optional<QRect> available, WindowChrome chrome)
{
    const QMargins around = chrome.frame + QMargins(0, std::max(0, chrome.menuBar), 0, 0);
    const QSize extra(around.left() + around.right(), around.top() + around.bottom());

    WindowFit fit;
    fit.page = preferredPage;
    if (available) {
        // On a 1366 × 768 area with 54 pixels of menu bar and title bar, 714 are left: a 1360 ×
        // 860 page becomes 1360 × 714 and a 1180 × 720 minimum 1180 × 714. The lower bound of 1
        // covers room that is zero or negative.
        const QSize room = available->size() - extra;
        fit.page = QSize(std::clamp(room.width(), 1, preferredPage.width()),
                         std::clamp(room.height(), 1, preferredPage.height()));
    }
    fit.minimumPage = minimumPage.boundedTo(fit.page);
    fit.frame = centred(fit.page + extra, available.value_or(QRect(80, 80, 1280, 800)));
    if (available) {
        // Rounding never pushes the frame past the area's edge.
        fit.frame.moveLeft(std::max(fit.frame.left(), available->left()));
        fit.frame.moveTop(std::max(fit.frame.top(), available->top()));
    }
    // Only the frame comes off, so the menu bar stays in the geometry.
    fit.geometry = fit.frame.marginsRemoved(chrome.frame);
    return fit;
}

}
