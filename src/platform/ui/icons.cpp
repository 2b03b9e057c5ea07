/*
 * Draws icons from strokes and fills on a grid of 24 by 24 units, so that one set of coordinates
 * serves every size. icon() wraps a kind and a colour in an engine, which Qt asks either to paint
 * directly or to supply a pixmap. The pixmap route goes through paint() as well, which maps the
 * grid onto the target rectangle and leaves the shape to _draw.
 */
#include "platform/ui/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zuvo::platform::ui {
namespace {

// Draws in grid units, with y growing downwards, and starts from a 2-unit round outline without
// fill. Pen and brush are left changed, so the caller must save and restore the painter.
void _draw(QPainter& p, IconKind kind, const QColor& color) {
    QPen stroke(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case IconKind::check: {
        // The painter holds its own copy of the pen, so a new width counts only once the pen is
        // set again.
        stroke.setWidthF(2.6);
        p.setPen(stroke);
        p.drawPolyline(QPolygonF({{5, 12.5}, {10, 17.5}, {19.5, 7}}));
        break;
    }
    case IconKind::lockOpen: {
        // Filled without a pen, since an outline would widen the body by half its width on each
        // side.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        shackle.moveTo(8.5, 11);
        shackle.lineTo(8.5, 7.5);
        // Starts at the left (180 degrees) and sweeps clockwise over the top to the right. The
        // right leg then stops at y 7.5, 3.5 units above the body, which makes the lock look open.
        shackle.arcTo(QRectF(8.5, 2.5, 8, 8), 180, -180);
        shackle.lineTo(16.5, 7.5);
        p.drawPath(shackle);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 14.5), QPointF(12, 17.5));
        break;
    }
    case IconKind::copy: {
        p.drawRoundedRect(QRectF(8.5, 7.5, 11, 13), 1.5, 1.5);
        // Only the top and left edges of the rear sheet: the front one has no fill to hide the
        // rest.
        QPainterPath back;
        back.moveTo(15.5, 4);
        back.lineTo(6, 4);
        back.quadTo(4.5, 4, 4.5, 5.5);
        back.lineTo(4.5, 16.5);
        p.drawPath(back);
        break;
    }
    case IconKind::qrCode: {
        p.setPen(QPen(color, 1.8));
        for (QPointF at : {QPointF(3.5, 3.5), QPointF(13.5, 3.5), QPointF(3.5, 13.5)}) {
            p.drawRect(QRectF(at, QSizeF(7, 7)));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Centred in the squares above: 5.75 + 1.25 and 3.5 + 3.5 both give 7.
        for (QPointF at : {QPointF(5.75, 5.75), QPointF(15.75, 5.75), QPointF(5.75, 15.75)}) {
            p.drawRect(QRectF(at, QSizeF(2.5, 2.5)));
        }
        // The middle block overlaps each corner block by half a unit, so that they join up.
        for (QPointF at : {QPointF(13, 13), QPointF(18, 13), QPointF(15.5, 15.5), QPointF(13, 18), QPointF(18, 18)}) {
            p.drawRect(QRectF(at, QSizeF(3, 3)));
        }
        break;
    }
    case IconKind::eye: {
        QPainterPath lid;
        lid.moveTo(2, 12);
        // The curve reaches only halfway to its control point: the lid peaks at y 6.75, not 1.5.
        lid.quadTo(12, 1.5, 22, 12);
        lid.quadTo(12, 22.5, 2, 12);
        p.drawPath(lid);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        break;
    }
    case IconKind::deleteBin: {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
        p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
        p.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
        QPainterPath body;
        // The path stays open at the top, where the lid line at y 6.5 closes it.
        body.moveTo(6, 6.5);
        body.lineTo(7, 19.5);
        body.quadTo(7.2, 21, 8.7, 21);
        body.lineTo(15.3, 21);
        body.quadTo(16.8, 21, 17, 19.5);
        body.lineTo(18, 6.5);
        p.drawPath(body);
        p.drawLine(QPointF(10, 10), QPointF(10, 17.5));
        p.drawLine(QPointF(14, 10), QPointF(14, 17.5));
        break;
    }
    case IconKind::add: {
        stroke.setWidthF(2.4);
        p.setPen(stroke);
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    }
    case IconKind::arrowBack: {
        p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        p.drawPolyline(QPolygonF({{11, 5.5}, {4.5, 12}, {11, 18.5}}));
        break;
    }
    case IconKind::checkCircle: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{7, 12.5}, {10.5, 16}, {17, 8.5}}));
        break;
    }
    case IconKind::people: {
        p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
        QPainterPath body;
        body.moveTo(2.5, 20);
        body.quadTo(2.5, 13.5, 9, 13.5);
        body.quadTo(15.5, 13.5, 15.5, 20);
        p.drawPath(body);
        // drawArc counts in sixteenths of a degree. From the bottom (-90) it runs 180 degrees
        // anticlockwise, giving just the right half of the second head.
        p.drawArc(QRectF(13.5, 4.5, 7, 7), -90 * 16, 180 * 16);
        QPainterPath side;
        side.moveTo(17, 13.7);
        side.quadTo(21.5, 14.5, 21.5, 20);
        p.drawPath(side);
        break;
    }
    case IconKind::send: {
        // A paper plane pointing right.
        QPainterPath plane;
        plane.moveTo(3, 4);
        plane.lineTo(21, 12);
        plane.lineTo(3, 20);
        plane.lineTo(5.5, 12);
        plane.closeSubpath();
        p.drawPath(plane);
        p.drawLine(QPointF(5.5, 12), QPointF(12, 12));
        break;
    }
    case IconKind::refresh: {
        // Runs anticlockwise from 60 to 350 degrees, leaving a 70-degree gap at the right. The
        // arrowhead below covers the arc's start, near (15.75, 5.5).
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{15.2, 2.2}, {20.8, 6.3}, {14.6, 9.2}}));
        break;
    }
    case IconKind::collection: {
        // Stacked cards: two offset outlines behind a front picture frame with a peak.
        p.drawLine(QPointF(7, 3.5), QPointF(19, 3.5));
        p.drawLine(QPointF(5, 6.5), QPointF(19, 6.5));
        p.drawRoundedRect(QRectF(3.5, 9.5, 17, 11), 1.5, 1.5);
        p.drawPolyline(QPolygonF({{6.5, 18}, {10.5, 13.5}, {13.5, 16.5}, {15.5, 14.5}, {18, 18}}));
        break;
    }
    case IconKind::link: {
        // Two interlocking chain links at 45 degrees.
        p.save();
        // With the origin at the centre, both links lie along the x axis, from -10 to 1 and from
        // -1 to 10, and overlap by 2 units. The corner radius, half their height, makes the ends
        // round.
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
        p.restore();
        break;
    }
    case IconKind::chart: {
        // A rising line over an axis.
        p.drawPolyline(QPolygonF({{3.5, 3.5}, {3.5, 20.5}, {20.5, 20.5}}));
        p.drawPolyline(QPolygonF({{6.5, 16}, {11, 11}, {14, 14}, {20, 7}}));
        p.drawPolyline(QPolygonF({{16, 7}, {20, 7}, {20, 11}}));
        break;
    }
    case IconKind::info: {
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        stroke.setWidthF(2.4);
        p.setPen(stroke);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Slightly wider (2.8) than the 2.4 stem, so that the dot stays distinct.
        p.drawEllipse(QPointF(12, 7.5), 1.4, 1.4);
        break;
    }
    }
}

// Keeps only the kind and the colour and draws afresh for each request, so that an icon stays
// sharp at any size.
class _PathIconEngine final : public QIconEngine {
public:
    _PathIconEngine(IconKind kind, QColor color) : _kind(kind), _color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = _color;
        // Replaces the colour's own alpha instead of multiplying it; details drawn in fixed white
        // stay opaque.
        if (mode == QIcon::Disabled) color.setAlphaF(0.38f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Scaled after the move, so that the offset itself is not scaled. In a 48 by 48 rectangle
        // the factor is 2 and a 2-unit stroke comes out 4 wide; a rectangle that is not square
        // stretches the shape.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        _draw(*painter, _kind, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap starts with undefined content, so it is cleared before drawing.
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new _PathIconEngine(_kind, _color); }

private:
    IconKind _kind;
    QColor _color;
};

} // namespace

QIcon icon(IconKind kind, const QColor& color) {
    // The QIcon takes ownership of the engine.
    return QIcon(new _PathIconEngine(kind, color));
}

} // namespace zuvo::platform::ui
