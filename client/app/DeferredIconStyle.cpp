/*
 * Puts off the making of the two toolbar extension icons by handing out a QIcon whose engine asks
 * the base style for the real one on first use. standardIcon settles the layout direction during
 * the call and stores it with the style and the icon's id, and make later builds a fresh style
 * option from them. Other icons go straight through QProxyStyle.
 */
#include "app/DeferredIconStyle.h"

#include "app/LazyIconEngine.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace {

// Stands for one standard icon of `style` and asks the style for it on first use.
class DeferredIconEngine : public LazyIconEngine
{
public:
    DeferredIconEngine(QStyle *style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : m_style(style)
        , m_which(which)
        , m_direction(direction)
    {
    }

    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon make() const override
    {
        QStyleOption option;
        option.direction = m_direction;
        // The style may be gone by the time the icon is wanted; the guarded pointer is then null
        // and an empty icon results.
        return m_style ? m_style->standardIcon(m_which, &option) : QIcon();
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
};

}

DeferredIconStyle::DeferredIconStyle() = default;

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const Qt::LayoutDirection direction =
            option ? option->direction : (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection());
        // QIcon takes ownership of the engine.
        return QIcon(new DeferredIconEngine(baseStyle(), standardIcon, direction));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
