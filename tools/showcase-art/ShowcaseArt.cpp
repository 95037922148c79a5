/*
 * Paints two pictures of the same bottle with QPainter: a dim, tilted snapshot on a desk and a
 * bright poster with a podium, labels and a banner. Each picture is built from back to front, so
 * the order of the drawing steps decides what covers what. Both share the bottle drawing, which
 * takes its lighting from a small settings struct, and a helper that lays down blurred shadows.
 * Layout follows the requested size, while blur radii and a few margins are fixed in pixels. The
 * random numbers have fixed seeds, so grain and wood lines do not change from run to run.
 */
#include "ShowcaseArt.h"

#include "ui/SoftBlur.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>

namespace ShowcaseArt {

namespace {

// The labels mix Chinese and Latin text, so the face has to cover both. Qt substitutes another
// font where this one is not installed, and text widths then change.
const QString uiFace = QStringLiteral("Noto Sans CJK SC");

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Replaces the alpha rather than scaling it. The colour comes in by value, so the caller's own
// stays as it was.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Draws `shape` filled with `color`, blurred by `radius`, onto the painter.
void softShape(QPainter &p, const QSize &canvas, const QPainterPath &shape, const QColor &color, int radius)
{
    // The layer is as large as the canvas, so the shape keeps its picture coordinates and the blur
    // has room to spread past its outline.
    QImage layer(canvas, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the blur works on the pixels of the same image.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.fillPath(shape, color);
    }
    softBlur(layer, radius);
    p.drawImage(0, 0, layer);
}

// Lighting and colours of one bottle. The two strengths go straight into the gradient and alpha
// sums without clamping, so keep them within 0 to 1.
struct BottleLook
{
    QColor body; // the powder-coated body
    QColor lid; // the walnut lid
    qreal contrast; // 0 flat light, 1 studio light
    qreal highlight; // strength of the specular strip
};

// The insulated bottle standing on `base` (bottom centre), `width` wide and
// `height` tall including its lid and carry loop.
void drawBottle(QPainter &p, QPointF base, qreal width, qreal height, const BottleLook &look)
{
    // The parts stack upwards from the base: 0.70 + 0.035 + 0.17 = 0.905 of the height, which
    // leaves the rest for the carry loop. Changing one share means adjusting the others.
    const qreal bodyH = height * 0.70;
    const qreal rimH = height * 0.035;
    const qreal lidH = height * 0.17;
    const qreal bodyTop = base.y() - bodyH;
    const qreal left = base.x() - width / 2;

    // Makes a flat shape look round with a left-to-right gradient: dark at both sides and a light
    // strip about a third of the way in. Contrast 0 darkens the edges by a factor of 1.35,
    // contrast 1 by 1.80. With highlight 1 the strip goes 0.60 of the way to white on the body and
    // 0.74 on the rim, whose shine is 1.4; with highlight 0 it goes 0.25 on every part. The
    // gradient uses absolute positions, so x and w must be those of the shape being filled.
    auto cylinder = [&](qreal x, qreal w, const QColor &c, qreal shine) {
        QLinearGradient g(x, 0, x + w, 0);
        const QColor dark = c.darker(int(135 + 45 * look.contrast));
        const QColor light = mix(c, Qt::white, 0.25 + 0.35 * shine * look.highlight);
        g.setColorAt(0.0, dark);
        g.setColorAt(0.10, c.darker(115));
        g.setColorAt(0.26, c);
        g.setColorAt(0.34, light);
        g.setColorAt(0.42, c);
        g.setColorAt(0.80, c.darker(int(112 + 18 * look.contrast)));
        g.setColorAt(0.94, dark);
        g.setColorAt(1.0, mix(dark, Qt::white, 0.18 * look.contrast));
        return g;
    };

    // Body with rounded shoulders and foot.
    QPainterPath body;
    const qreal shoulder = width * 0.16;
    const qreal foot = width * 0.10;
    // The outline runs clockwise from below the left shoulder. Each curve has its control point on
    // the corner of the bounding box, which rounds that corner.
    body.moveTo(left, bodyTop + shoulder);
    body.quadTo(left, bodyTop, left + shoulder, bodyTop);
    body.lineTo(left + width - shoulder, bodyTop);
    body.quadTo(left + width, bodyTop, left + width, bodyTop + shoulder);
    body.lineTo(left + width, base.y() - foot);
    body.quadTo(left + width, base.y(), left + width - foot, base.y());
    body.lineTo(left + foot, base.y());
    body.quadTo(left, base.y(), left, base.y() - foot);
    body.closeSubpath();
    p.fillPath(body, cylinder(left, width, look.body, 1.0));

    // A faint band of reflected light along the foot and the brand print.
    QLinearGradient foot1(0, base.y() - bodyH * 0.12, 0, base.y());
    // Above its start the gradient goes on with its first, transparent stop. Filling the whole
    // body path therefore darkens only the lowest 12 percent and still follows the rounded foot.
    foot1.setColorAt(0, withAlpha(Qt::black, 0));
    foot1.setColorAt(1, withAlpha(Qt::black, 0.10 + 0.08 * look.contrast));
    p.fillPath(body, foot1);

    p.save();
    QFont brand(uiFace);
    // A pixel size must be above zero, so the bottle has to be at least 12 pixels wide: 12 * 0.085
    // = 1.02, cut to 1.
    brand.setPixelSize(int(width * 0.085));
    brand.setWeight(QFont::Bold);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, width * 0.03);
    p.setFont(brand);
    p.setPen(withAlpha(Qt::white, 0.78));
    p.drawText(QRectF(left, bodyTop + bodyH * 0.40, width, bodyH * 0.1), Qt::AlignCenter, QStringLiteral("MAVELO"));
    QPen line(withAlpha(Qt::white, 0.55));
    line.setWidthF(width * 0.006);
    p.setPen(line);
    p.drawLine(QPointF(base.x() - width * 0.16, bodyTop + bodyH * 0.53),
               QPointF(base.x() + width * 0.16, bodyTop + bodyH * 0.53));
    p.restore();

    // Steel rim between body and lid.
    const qreal rimW = width * 0.90;
    // The extra pixel of height overlaps the body, so no background shows through the joint. The
    // lid overlaps the rim in the same way.
    const QRectF rim(base.x() - rimW / 2, bodyTop - rimH, rimW, rimH + 1);
    p.fillRect(rim, cylinder(rim.left(), rim.width(), QColor(196, 199, 202), 1.4));

    // Walnut lid with a soft top face.
    const qreal lidW = width * 0.84;
    const QRectF lidRect(base.x() - lidW / 2, rim.top() - lidH, lidW, lidH + 1);
    QPainterPath lid;
    // The rounded rectangle reaches 30 percent below the lid and is then cut at the lid's lower
    // edge. That leaves the top corners rounded and the bottom ones square.
    lid.addRoundedRect(lidRect.adjusted(0, 0, 0, lidH * 0.3), lidW * 0.08, lidW * 0.08);
    QPainterPath lidClip;
    lidClip.addRect(lidRect);
    p.fillPath(lid.intersected(lidClip), cylinder(lidRect.left(), lidRect.width(), look.lid, 0.8));
    p.save();
    // Keeps the grain strokes inside the lid. The restore after the loop has to come before the
    // carry loop, which lies above this rectangle and would be clipped away.
    p.setClipRect(lidRect);
    QPen grain(withAlpha(look.lid.darker(150), 0.35));
    grain.setWidthF(width * 0.006);
    p.setPen(grain);
    for (int i = 1; i < 6; ++i) {
        // Five lines, from 0.28 of the lid height at i = 1 to 0.92 at i = 5.
        const qreal y = lidRect.top() + lidH * (0.12 + 0.16 * i);
        QPainterPath wave;
        wave.moveTo(lidRect.left(), y);
        wave.cubicTo(lidRect.left() + lidW * 0.3, y - lidH * 0.05, lidRect.left() + lidW * 0.6, y + lidH * 0.06,
                     lidRect.right(), y - lidH * 0.02);
        p.drawPath(wave);
    }
    p.restore();

    // Carry loop on top of the lid.
    QPen loop(look.lid.darker(170));
    loop.setWidthF(width * 0.075);
    loop.setCapStyle(Qt::FlatCap);
    p.setPen(loop);
    p.setBrush(Qt::NoBrush);
    const qreal loopW = lidW * 0.46;
    const qreal loopTop = lidRect.top() - height * 0.085;
    QPainterPath strap;
    // Both ends start one pixel inside the lid so the flat caps leave no gap. The curve climbs
    // only three quarters of the way to its control points, about 0.064 of the bottle height.
    strap.moveTo(base.x() - loopW / 2, lidRect.top() + 1);
    strap.cubicTo(base.x() - loopW / 2, loopTop, base.x() + loopW / 2, loopTop, base.x() + loopW / 2,
                  lidRect.top() + 1);
    p.drawPath(strap);
    QPen strapShine(withAlpha(Qt::white, 0.18 * look.highlight));
    strapShine.setWidthF(width * 0.02);
    p.setPen(strapShine);
    // A thinner copy moved up and left, towards the same side as the light strip. At highlight 0
    // its pen is fully transparent.
    p.drawPath(strap.translated(-width * 0.012, -width * 0.01));
    // Leaves the painter without a pen or brush. The first pill in renderAfter counts on this, as
    // its dot is drawn without setting a pen.
    p.setPen(Qt::NoPen);
}

// Adds the same random step to red, green and blue, so the noise changes brightness and not hue.
// An amount of 7 draws from 0 to 14 and subtracts 7, giving -7 to 7, and the sums are clamped to
// 0..255. Rows are read as QRgb, so the image must have 32-bit pixels, and each pixel is written
// back opaque.
void addGrain(QImage &image, int amount, quint32 seed)
{
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.bounded(2 * amount + 1)) - amount;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                          std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}

// The flat, dull look of the snapshot. renderAfter takes the body and lid colours from here and
// raises only the lighting, so both pictures show the same product.
const BottleLook bottle{QColor(132, 163, 146), QColor(150, 104, 68), 0.0, 0.0};

}

// Draws wall, desk, clutter, shadows and bottle in that order, then lays the camera effects over
// all of them. A new QImage holds undefined pixels; the wall and desk fills together cover the
// whole canvas. The size must not be empty, or there is nothing to paint on.
QImage renderBefore(QSize size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One sequence feeds all the wood lines on the desk, so adding or removing a draw changes
    // every line after it.
    QRandomGenerator rng(1688);

    // Wall and desk, seen from a little above, lit by a desk lamp on the right.
    const qreal horizon = H * 0.56;
    QLinearGradient wall(0, 0, 0, horizon);
    wall.setColorAt(0, QColor(176, 170, 160));
    wall.setColorAt(1, QColor(203, 196, 183));
    p.fillRect(QRectF(0, 0, W, horizon), wall);
    QRadialGradient lamp(W * 0.86, H * 0.08, W * 0.7);
    lamp.setColorAt(0, withAlpha(QColor(255, 236, 196), 0.55));
    lamp.setColorAt(1, withAlpha(QColor(255, 236, 196), 0.0));
    // Filled over the wall rectangle only, so the glow stops at the edge of the desk.
    p.fillRect(QRectF(0, 0, W, horizon), lamp);
    // A power socket on the wall.
    const QRectF socket(W * 0.08, H * 0.30, W * 0.11, W * 0.11);
    p.setBrush(QColor(226, 222, 214));
    p.setPen(QPen(QColor(170, 164, 154), 2));
    p.drawRoundedRect(socket, 10, 10);
    p.setBrush(QColor(120, 116, 110));
    p.setPen(Qt::NoPen);
    p.drawEllipse(socket.center() + QPointF(-W * 0.018, 0), W * 0.007, W * 0.012);
    p.drawEllipse(socket.center() + QPointF(W * 0.018, 0), W * 0.007, W * 0.012);

    QLinearGradient desk(0, horizon, 0, H);
    desk.setColorAt(0, QColor(184, 146, 104));
    desk.setColorAt(1, QColor(152, 112, 74));
    p.fillRect(QRectF(0, horizon, W, H - horizon), desk);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 70; ++i) {
        // Rows get closer towards the horizon, as on a real table top.
        const qreal t = (i + rng.generateDouble()) / 70.0;
        // Squaring t packs the lines near the horizon: t = 0.1 lands at 0.01 of the desk's depth
        // and t = 0.5 at 0.25. The pen also gets wider with t, so near lines look coarser.
        const qreal y = horizon + (H - horizon) * t * t;
        QPen grain(withAlpha(QColor(112, 76, 46), 0.04 + rng.generateDouble() * 0.10));
        grain.setWidthF(0.6 + rng.generateDouble() * 1.6 * t);
        p.setPen(grain);
        QPainterPath wave;
        // Starts between -0.2 and 0.4 of the width, so some lines enter from outside the frame and
        // others begin on the desk.
        const qreal x0 = -W * 0.2 + rng.generateDouble() * W * 0.6;
        wave.moveTo(x0, y);
        wave.cubicTo(x0 + W * 0.3, y + (rng.generateDouble() - 0.5) * 10, x0 + W * 0.6,
                     y + (rng.generateDouble() - 0.5) * 10, x0 + W * (0.5 + rng.generateDouble() * 0.7),
                     y + (rng.generateDouble() - 0.5) * 6);
        p.drawPath(wave);
    }
    p.setPen(Qt::NoPen);
    // A thin dark strip, three pixels to each side of the horizon, covers the seam between the two
    // fills.
    p.fillRect(QRectF(0, horizon - 3, W, 6), withAlpha(QColor(90, 70, 50), 0.35));

    // The corner of the shipping carton and a charging cable lying around.
    QPainterPath carton;
    // The left side lies 20 pixels outside the picture, so the carton looks cropped by the frame.
    carton.moveTo(-20, H * 0.40);
    carton.lineTo(W * 0.20, H * 0.44);
    carton.lineTo(W * 0.22, H * 0.93);
    carton.lineTo(-20, H * 0.97);
    carton.closeSubpath();
    // Drawn before the carton and shifted right and down, so only the part beyond its edges stays
    // visible.
    softShape(p, size, carton.translated(W * 0.03, H * 0.02), withAlpha(Qt::black, 0.35), 14);
    p.fillPath(carton, QColor(196, 158, 108));
    QPainterPath cartonTop;
    cartonTop.moveTo(-20, H * 0.40);
    cartonTop.lineTo(W * 0.20, H * 0.44);
    cartonTop.lineTo(W * 0.16, H * 0.36);
    cartonTop.lineTo(-20, H * 0.33);
    cartonTop.closeSubpath();
    p.fillPath(cartonTop, QColor(214, 178, 128));
    p.fillRect(QRectF(-20, H * 0.56, W * 0.215, H * 0.05), withAlpha(QColor(230, 226, 210), 0.85));

    QPen cable(QColor(238, 236, 232));
    cable.setWidthF(W * 0.012);
    cable.setCapStyle(Qt::RoundCap);
    p.setPen(cable);
    p.setBrush(Qt::NoBrush);
    QPainterPath wire;
    wire.moveTo(W * 0.62, H + 10);
    wire.cubicTo(W * 0.70, H * 0.84, W * 1.02, H * 0.92, W * 0.86, H * 0.78);
    // The first control point continues the line on which the curve above arrives, (-0.16, -0.14)
    // followed by (-0.08, -0.07), so the cable bends without a kink. Its ends lie 10 pixels
    // outside the frame.
    wire.cubicTo(W * 0.78, H * 0.71, W * 0.98, H * 0.66, W + 10, H * 0.70);
    p.drawPath(wire);
    p.setPen(Qt::NoPen);

    // The bottle, a little off-centre and tilted, with the lamp's hard shadow.
    const QPointF base(W * 0.50, H * 0.86);
    const qreal bw = W * 0.22;
    const qreal bh = H * 0.66;
    QPainterPath shadow;
    // The lamp is on the right, so the shadow stretches left, to 1.75 bottle widths from the base:
    // 0.50 - 1.75 * 0.22 = 0.115 of the picture width. It also climbs 0.17 of the height, as it
    // lies on a desk seen from above.
    shadow.moveTo(base.x() + bw * 0.48, base.y());
    shadow.cubicTo(base.x() - bw * 0.2, base.y() + H * 0.01, base.x() - bw * 1.3, base.y() - H * 0.08,
                   base.x() - bw * 1.75, base.y() - H * 0.17);
    shadow.lineTo(base.x() - bw * 1.2, base.y() - H * 0.19);
    shadow.cubicTo(base.x() - bw * 0.7, base.y() - H * 0.12, base.x() - bw * 0.1, base.y() - H * 0.05,
                   base.x() - bw * 0.48, base.y() - H * 0.01);
    shadow.closeSubpath();
    softShape(p, size, shadow, withAlpha(QColor(52, 32, 16), 0.42), 7);
    // A small, darker ellipse right under the foot ties the bottle to the desk; without it the
    // bottle would seem to float.
    QPainterPath foot;
    foot.addEllipse(QPointF(base.x() - bw * 0.06, base.y() - H * 0.004), bw * 0.58, H * 0.022);
    softShape(p, size, foot, withAlpha(QColor(40, 24, 12), 0.6), 5);
    p.save();
    // Turns the bottle about its bottom centre, so it stays on its shadow while the top leans left
    // by about 0.04 of the picture height. The shadows are drawn before this, untilted, because
    // they belong to the desk.
    p.translate(base);
    p.rotate(-3.5);
    p.translate(-base);
    drawBottle(p, base, bw, bh, bottle);
    p.restore();

    // A phone picture: warm white balance, dim corners, sensor grain.
    p.fillRect(image.rect(), withAlpha(QColor(255, 210, 140), 0.10));
    QRadialGradient vignette(W * 0.5, H * 0.5, W * 0.78);
    // Clear up to 0.55 of the radius, about 0.43 of the width from the centre. In a square picture
    // a corner lies at 0.91 of the radius and is darkened by about a third.
    vignette.setColorAt(0.55, withAlpha(Qt::black, 0));
    vignette.setColorAt(1, withAlpha(Qt::black, 0.42));
    p.fillRect(image.rect(), vignette);
    // The painter must finish before addGrain writes to the pixels directly. Grain comes last so
    // that it also lies over the dark corners.
    p.end();
    addGrain(image, 7, 59);
    return image;
}

// Paints the poster from back to front: backdrop, podium, bottle, pills, seal, banner. The bottle
// stands upright, so unlike renderBefore no rotation is needed, and the pen state is passed on
// from one step to the next.
QImage renderAfter(QSize size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor brand = QColor::fromRgbF(0.941f, 0.325f, 0.106f);
    const QColor ink = QColor::fromRgbF(0.11f, 0.094f, 0.078f);

    // Warm studio backdrop with a halo behind the product.
    QLinearGradient back(0, 0, 0, H);
    back.setColorAt(0, QColor(255, 246, 237));
    back.setColorAt(0.62, QColor(255, 226, 204));
    back.setColorAt(1, QColor(250, 206, 176));
    p.fillRect(image.rect(), back);
    QRadialGradient halo(W * 0.5, H * 0.42, W * 0.46);
    halo.setColorAt(0, withAlpha(Qt::white, 0.95));
    halo.setColorAt(0.7, withAlpha(Qt::white, 0.35));
    halo.setColorAt(1, withAlpha(Qt::white, 0));
    p.fillRect(image.rect(), halo);
    QPen ring(withAlpha(brand, 0.22));
    ring.setWidthF(W * 0.006);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(W * 0.5, H * 0.42), W * 0.38, W * 0.38);
    p.setPen(Qt::NoPen);
    // Centres as fractions of width and height. The radius comes from the width alone, so the
    // bubbles stay round in any aspect ratio, and each needs its own gradient because gradients
    // use picture coordinates.
    const QPointF dots[] = {{0.14, 0.30}, {0.86, 0.24}, {0.80, 0.62}, {0.20, 0.66}};
    for (const QPointF &d : dots) {
        QRadialGradient bubble(W * d.x(), H * d.y(), W * 0.035);
        bubble.setColorAt(0, withAlpha(Qt::white, 0.9));
        bubble.setColorAt(1, withAlpha(QColor(255, 190, 150), 0.25));
        p.setBrush(bubble);
        p.drawEllipse(QPointF(W * d.x(), H * d.y()), W * 0.035, W * 0.035);
    }

    // Podium.
    const qreal podTop = H * 0.735;
    const qreal podW = W * 0.62;
    const qreal podRy = H * 0.05;
    const qreal podH = H * 0.07;
    const QRectF topFace(W * 0.5 - podW / 2, podTop - podRy, podW, podRy * 2);
    QPainterPath side;
    side.moveTo(topFace.left(), podTop);
    side.lineTo(topFace.left(), podTop + podH);
    // Starts at the left end and sweeps 180 degrees counter-clockwise through the bottom to the
    // right end. The top face is drawn later and hides the straight upper edge of this side.
    side.arcTo(QRectF(topFace.left(), podTop + podH - podRy, podW, podRy * 2), 180, 180);
    side.lineTo(topFace.right(), podTop);
    side.closeSubpath();
    softShape(p, size, side.translated(0, H * 0.02), withAlpha(QColor(170, 90, 50), 0.28), 18);
    QLinearGradient sideFill(topFace.left(), 0, topFace.right(), 0);
    sideFill.setColorAt(0, QColor(232, 206, 186));
    sideFill.setColorAt(0.4, QColor(250, 234, 220));
    sideFill.setColorAt(1, QColor(222, 192, 170));
    p.fillPath(side, sideFill);
    p.setBrush(QColor(255, 247, 240));
    p.drawEllipse(topFace);

    // The bottle upright under studio light, with a contact shadow.
    const QPointF base(W * 0.5, podTop + podRy * 0.25);
    const qreal bw = W * 0.21;
    const qreal bh = H * 0.60;
    QPainterPath contact;
    contact.addEllipse(QPointF(base.x() + bw * 0.08, base.y()), bw * 0.62, podRy * 0.38);
    softShape(p, size, contact, withAlpha(QColor(90, 50, 30), 0.45), 9);
    drawBottle(p, base, bw, bh, BottleLook{bottle.body, bottle.lid, 1.0, 1.0});

    // Feature pills beside the product.
    auto pill = [&](QPointF centre, const QString &text) {
        QFont f(uiFace);
        f.setPixelSize(int(W * 0.036));
        f.setWeight(QFont::Bold);
        const QFontMetricsF fm(f);
        const qreal w = fm.horizontalAdvance(text) + W * 0.075;
        const qreal h = W * 0.066;
        const QRectF r(centre.x() - w / 2, centre.y() - h / 2, w, h);
        QPainterPath path;
        path.addRoundedRect(r, h / 2, h / 2);
        softShape(p, size, path.translated(0, h * 0.12), withAlpha(QColor(160, 80, 40), 0.22), 8);
        p.fillPath(path, Qt::white);
        p.setBrush(brand);
        p.drawEllipse(QPointF(r.left() + h * 0.42, r.center().y()), h * 0.11, h * 0.11);
        p.setFont(f);
        p.setPen(ink);
        // Moving only the left edge shifts the centred text right by 0.225 of the pill height,
        // which makes room for the dot.
        p.drawText(r.adjusted(h * 0.45, 0, 0, 0), Qt::AlignCenter, text);
        p.setPen(Qt::NoPen);
    };
    pill(QPointF(W * 0.20, H * 0.47), QStringLiteral("316 不锈钢"));
    pill(QPointF(W * 0.80, H * 0.36), QStringLiteral("一键弹盖"));

    // Corner seal and the selling-point banner.
    const QPointF seal(W * 0.86, H * 0.11);
    p.setBrush(brand);
    p.drawEllipse(seal, W * 0.085, W * 0.085);
    QPen sealRing(withAlpha(Qt::white, 0.8));
    sealRing.setWidthF(W * 0.005);
    p.setPen(sealRing);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(seal, W * 0.07, W * 0.07);
    QFont sealFont(uiFace);
    sealFont.setPixelSize(int(W * 0.045));
    sealFont.setWeight(QFont::Bold);
    p.setFont(sealFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(seal.x() - W * 0.08, seal.y() - W * 0.08, W * 0.16, W * 0.16), Qt::AlignCenter,
               QStringLiteral("新品"));

    // The podium's front reaches down to 0.735 + 0.07 + 0.05 = 0.855 of the height and the banner
    // starts at 0.845, so the banner has to be drawn after it to overlap it.
    const QRectF banner(W * 0.08, H * 0.845, W * 0.84, H * 0.105);
    QPainterPath bannerPath;
    bannerPath.addRoundedRect(banner, banner.height() / 2, banner.height() / 2);
    softShape(p, size, bannerPath.translated(0, H * 0.012), withAlpha(QColor(160, 50, 10), 0.35), 12);
    QLinearGradient bannerFill(banner.topLeft(), banner.topRight());
    bannerFill.setColorAt(0, QColor(255, 132, 62));
    bannerFill.setColorAt(1, brand.darker(108));
    p.fillPath(bannerPath, bannerFill);
    QFont head(uiFace);
    head.setPixelSize(int(W * 0.054));
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(Qt::white);
    p.drawText(banner, Qt::AlignCenter, QStringLiteral("12 小时长效保温 · 真空双层"));
    p.end();
    return image;
}

}
