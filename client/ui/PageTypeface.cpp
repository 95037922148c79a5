/*
 * Registers the CJK family as a substitute in a static initialiser, which runs once per process.
 */
#include "ui/PageTypeface.h"

#include <QFont>

PageTypeface::PageTypeface(QObject *parent) : QObject(parent)
{
    install();
}

void PageTypeface::install()
{
    static const bool installed = [] {
        QFont::insertSubstitution(family(), cjkFamily());
        return true;
    }();
    (void)installed;
}
