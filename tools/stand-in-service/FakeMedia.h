#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

// Pictures and clips the fake service makes on the fly.
namespace FakeMedia {

// A colour for a prompt: the first colour word it names (红, 蓝, 绿 …), else
// one derived from the prompt's hash, so equal prompts give equal colours.
QColor colourFor(const QString &prompt);

// The picture size for a ratio text such as "3:4" (the long side 800 px);
// 1:1 for anything unreadable.
QSize sizeForRatio(const QString &ratio);

// A PNG card of that size and colour showing the lines of text.
QByteArray card(QSize size, const QColor &colour, const QStringList &lines);

// A short Motion-JPEG AVI clip (about two seconds) whose frames pan a band of
// `colour` across the card of `lines`.
QByteArray clip(const QColor &colour, const QStringList &lines);

}
