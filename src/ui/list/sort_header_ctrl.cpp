// SPDX-License-Identifier: MIT
// The header's sort mark and its reading of stored widths; see sort_header_ctrl.h.
#include "ui/list/sort_header_ctrl.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include <QDataStream>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

/// The pixels of a 1-pixel line from `from` towards `to`, the end point itself left out, so
/// that a polyline sets each corner once.
QPolygon LinePixels(QPoint from, QPoint to) {
    // Bresenham's line with integer error terms: dy is kept negative so that one error sum weighs
    // both axes, and a doubled error past each bound steps that axis. From (0,0) to (3,1): error
    // starts at 2, the pixels are (0,0), (1,0), (2,1), and the loop stops on reaching (3,1).
    QPolygon pixels;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1;
    const int stepY = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint point = from;
    while (point != to) {
        pixels.append(point);
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            point.rx() += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            point.ry() += stepY;
        }
    }
    return pixels;
}

// Each segment runs from the point before it; since each leaves its end out, a corner shared by
// two segments is set once, by the later one.
void DrawPolyline(QPainter* painter, const QColor& color, std::initializer_list<QPoint> points) {
    painter->setPen(QPen(color, 1));
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous) {
            painter->drawPoints(LinePixels(*previous, point));
        }
        previous = &point;
    }
}

} // namespace

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void CSortHeaderCtrl::MarkSortColumn(int column, bool ascending) {
    m_sortColumn = column;
    m_sortAscending = ascending;
    m_ownerDrawn.insert(column);
    viewport()->update();
}

void CSortHeaderCtrl::ReadColumnWidths(const QByteArray& value, int columnCount) {
    QDataStream stream(value);
    stream.setByteOrder(QDataStream::LittleEndian);
    qint32 storedCount = 0;
    stream >> storedCount;
    // Nothing is resized when the count cannot be read, differs from the count asked for, or asks
    // for more columns than the header holds.
    if (stream.status() != QDataStream::Ok || storedCount != columnCount || columnCount > count()) {
        return;
    }
    for (int column = 0; column < storedCount; ++column) {
        qint32 width = 0;
        stream >> width;
        if (stream.status() != QDataStream::Ok) {
            // A value that ends early keeps the widths already resized before it.
            break;
        }
        resizeSection(column, std::max(0, static_cast<int>(width)));
    }
    viewport()->update();
}

void CSortHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (m_ownerDrawn.contains(logicalIndex)) {
        DrawItem(painter, rect, logicalIndex);
    } else {
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }
}

void CSortHeaderCtrl::mousePressEvent(QMouseEvent* event) {
    // Taken before the base class handles the press, so that the repaint below draws the column
    // pushed in; the release clears it again.
    m_pressedColumn = logicalIndexAt(event->position().toPoint());
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void CSortHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    m_pressedColumn = -1;
    QHeaderView::mouseReleaseEvent(event);
    viewport()->update();
}

void CSortHeaderCtrl::DrawItem(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, palette().color(QPalette::Button));

    // k scales the insets and the mark with the header's height.
    const int k = rect.height() / 4;
    QRect textRect = rect;
    if (logicalIndex == m_pressedColumn) {
        // A pressed column's text area shifts one pixel right and its top two pixels down.
        textRect.adjust(1, 2, 1, 0);
    }
    if (logicalIndex == m_sortColumn) {
        textRect.setRight(textRect.right() - 3 * k);
    }
    textRect.adjust(k, 0, -k, 0);
    // A column too narrow for any text draws only its background, and its mark if sorted.
    if (textRect.width() > 0) {
        const QString text =
            model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
    if (logicalIndex == m_sortColumn) {
        DrawSortMark(painter, rect);
    }
    painter->restore();
}

void CSortHeaderCtrl::DrawSortMark(QPainter* painter, const QRect& rect) const {
    const int k = rect.height() / 4;
    const int right = rect.x() + rect.width(); // the first pixel right of the item
    const int bottom = rect.height();          // items start at the top of the header
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // With k 5 and right R, ascending draws the light edge from the apex (R-10,5) down to (R-5,14)
    // and back along the base to (R-17,14), then the dark edge up from (R-16,14) to (R-10,4): a
    // triangle pointing up. Descending turns it over, its apex at the bottom and its dark edge
    // along the left side and the top.
    if (m_sortAscending) {
        DrawPolyline(
            painter, light,
            {{right - 2 * k, k}, {right - k, bottom - k - 1}, {right - 3 * k - 2, bottom - k - 1}});
        DrawPolyline(painter, dark, {{right - 3 * k - 1, bottom - k - 1}, {right - 2 * k, k - 1}});
    } else {
        DrawPolyline(painter, light, {{right - k - 1, k}, {right - 2 * k - 1, bottom - k}});
        DrawPolyline(painter, dark,
                     {{right - 2 * k - 2, bottom - k}, {right - 3 * k - 1, k}, {right - k - 1, k}});
    }
}
