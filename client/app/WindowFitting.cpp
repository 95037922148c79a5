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

QSize fittedContentSize(QSize preferred, std::optional<QRect> visibleFrame)
{
    if (!visibleFrame)
        return preferred;
    return QSize(std::min(preferred.width(), std::max(820, visibleFrame->width())),
                 std::min(preferred.height(), std::max(560, visibleFrame->height())));
}

QRect centred(QSize size, QRect frame)
{
    const double midX = frame.x() + frame.width() / 2.0;
    const double midY = frame.y() + frame.height() / 2.0;
    return QRect(int(std::lround(midX - size.width() / 2.0)), int(std::lround(midY - size.height() / 2.0)),
                 size.width(), size.height());
}

QRect initialWindowFrame(QSize size, std::optional<QRect> visibleFrame)
{
    return centred(size, visibleFrame.value_or(QRect(80, 80, 1280, 800)));
}

}
