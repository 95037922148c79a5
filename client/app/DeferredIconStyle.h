#pragma once

#include <QProxyStyle>

// The application's own style: the platform's default style, except that the
// menu bar's and tool bars' overflow-arrow icons are read only when they are
// first drawn. Reading them at once (every menu bar does, when it is built)
// makes Qt try every image-format plugin on the icons' PNG files, which costs
// start-up time and memory for an arrow that is shown only in a window too
// narrow for its menus.
class DeferredIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    DeferredIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
