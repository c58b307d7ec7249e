#include "ToolbarIconsUnit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>

namespace {

// Every picture is drawn on a grid of 16 by 16 units, scaled to the size asked for.
constexpr qreal Grid = 16;
constexpr int Sizes[] = {16, 22, 24, 32, 48};

const QColor Outline(0x30, 0x30, 0x30);
const QColor Green(0x2e, 0x9e, 0x2e);
const QColor DarkGreen(0x1b, 0x5e, 0x1b);
const QColor Blue(0x2f, 0x5f, 0xb3);
const QColor DarkBlue(0x1b, 0x3a, 0x70);

using Drawing = std::function<void(QPainter &)>;

QIcon drawnIcon(const Drawing &draw)
{
    QIcon icon;
    for (const int size : Sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(size / Grid, size / Grid);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen outlinePen(const QColor &color = Outline, qreal width = 1)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Bold text as large as fits the box, centred in it.
void drawFittedText(QPainter &painter, const QRectF &box, const QString &text, const QColor &color)
{
    QFont font = painter.font();
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    // In units of the grid: the painter's scale turns them into pixels.
    for (int size = int(box.height() * 1.6); size > 3; --size) {
        font.setPixelSize(size);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= box.width() && metrics.capHeight() <= box.height())
            break;
    }
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    const QPointF at(box.center().x() - width / 2, box.center().y() + metrics.capHeight() / 2);
    painter.drawText(at, text);
}

void drawPage(QPainter &painter)
{
    const QPolygonF page({{3, 0.5}, {10, 0.5}, {13.5, 4}, {13.5, 15.5}, {3, 15.5}});
    painter.setPen(outlinePen());
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.drawPolyline(QPolygonF({{10, 0.5}, {10, 4}, {13.5, 4}}));
}

void drawNew(QPainter &painter)
{
    drawPage(painter);
    // A new page: a bright plus on a green disc.
    painter.setPen(outlinePen(DarkGreen));
    painter.setBrush(Green);
    painter.drawEllipse(QPointF(11.5, 11.5), 4, 4);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(9.2, 11.5), QPointF(13.8, 11.5));
    painter.drawLine(QPointF(11.5, 9.2), QPointF(11.5, 13.8));
}

void drawOpen(QPainter &painter)
{
    const QColor back(0xd8, 0x94, 0x1c);
    const QColor front(0xf5, 0xc4, 0x51);
    const QColor edge(0x7a, 0x4e, 0x00);
    painter.setPen(outlinePen(edge));
    painter.setBrush(back);
    painter.drawPolygon(
        QPolygonF({{0.5, 2.5}, {6, 2.5}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 14}, {0.5, 14}}));
    painter.setBrush(front);
    painter.drawPolygon(QPolygonF({{3, 7}, {15.5, 7}, {13.5, 14}, {0.5, 14}}));
}

void drawSave(QPainter &painter)
{
    painter.setPen(outlinePen(DarkBlue));
    painter.setBrush(Blue);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 1.5, 1.5);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(3.5, 1, 9, 5.5));
    painter.setBrush(QColor(0xd0, 0xd8, 0xe8));
    painter.drawRect(QRectF(4, 9.5, 8, 5.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(DarkBlue);
    painter.drawRect(QRectF(9.5, 2, 1.8, 3.5));
}

void drawPrint(QPainter &painter)
{
    painter.setPen(outlinePen());
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(4, 0.5, 8, 5.5));
    painter.setBrush(QColor(0x70, 0x70, 0x70));
    painter.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(4, 10, 8, 5.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Green);
    painter.drawEllipse(QPointF(13, 8), 1, 1);
}

void drawPlay(QPainter &painter, qreal left, qreal right)
{
    painter.setPen(outlinePen(DarkGreen));
    painter.setBrush(Green);
    painter.drawPolygon(QPolygonF({{left, 2}, {right, 8}, {left, 14}}));
}

void drawRefresh(QPainter &painter)
{
    // Most of a circle, and the head of the arrow at its end.
    painter.setPen(QPen(Blue, 2.4, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(2.5, 2.5, 11, 11);
    painter.drawArc(circle, 90 * 16, 270 * 16);
    painter.setPen(outlinePen(Blue));
    painter.setBrush(Blue);
    painter.drawPolygon(QPolygonF({{7, 0}, {12, 2.5}, {7, 6}}));
}

void drawDisconnect(QPainter &painter)
{
    // A plug drawn away from its socket.
    painter.setPen(outlinePen());
    painter.setBrush(QColor(0x90, 0x90, 0x90));
    painter.drawRect(QRectF(0.5, 5, 5, 6));
    painter.drawRect(QRectF(10.5, 4, 5, 8));
    painter.setPen(QPen(Outline, 1.4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(5.5, 6.8), QPointF(7.5, 6.8));
    painter.drawLine(QPointF(5.5, 9.2), QPointF(7.5, 9.2));
    painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(7, 14.5), QPointF(10, 1.5));
}

void drawBadge(QPainter &painter, const QString &text, const QColor &fill, const QColor &edge)
{
    painter.setPen(outlinePen(edge));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
    drawFittedText(painter, QRectF(1.5, 4.5, 13, 7), text, Qt::white);
}

void drawHelp(QPainter &painter)
{
    painter.setPen(outlinePen(DarkBlue));
    painter.setBrush(Blue);
    painter.drawEllipse(QPointF(8, 8), 7.5, 7.5);
    drawFittedText(painter, QRectF(3, 3.5, 10, 9), QStringLiteral("?"), Qt::white);
}

Drawing drawingOf(ToolbarPicture picture)
{
    switch (picture) {
    case ToolbarPicture::NewScript:
        return drawNew;
    case ToolbarPicture::OpenScript:
        return drawOpen;
    case ToolbarPicture::SaveScript:
        return drawSave;
    case ToolbarPicture::PrintScript:
        return drawPrint;
    case ToolbarPicture::CommentOut:
        return [](QPainter &p) {
            drawBadge(p, QStringLiteral("/*"), Green, DarkGreen);
        };
    case ToolbarPicture::Parenthesise:
        return [](QPainter &p) {
            drawBadge(p, QStringLiteral("( )"), QColor(0x4a, 0x4a, 0x4a), Outline);
        };
    case ToolbarPicture::ExecuteText:
        return [](QPainter &p) {
            drawPlay(p, 3.5, 13.5);
        };
    case ToolbarPicture::ExecuteScript:
        return [](QPainter &p) {
            drawPlay(p, 0.5, 8);
            drawPlay(p, 8, 15.5);
        };
    case ToolbarPicture::Refresh:
        return drawRefresh;
    case ToolbarPicture::Disconnect:
        return drawDisconnect;
    case ToolbarPicture::SQLHelp:
        return [](QPainter &p) {
            drawBadge(p, QStringLiteral("SQL"), QColor(0x8b, 0x1a, 0x8b), QColor(0x4d, 0x0e, 0x4d));
        };
    case ToolbarPicture::Help:
        return drawHelp;
    }
    return {};
}

} // namespace

QString ToolbarIconName(ToolbarPicture Picture)
{
    switch (Picture) {
    case ToolbarPicture::NewScript:
        return QStringLiteral("document-new");
    case ToolbarPicture::OpenScript:
        return QStringLiteral("document-open");
    case ToolbarPicture::SaveScript:
        return QStringLiteral("document-save");
    case ToolbarPicture::PrintScript:
        return QStringLiteral("document-print");
    case ToolbarPicture::ExecuteText:
        return QStringLiteral("media-playback-start");
    case ToolbarPicture::ExecuteScript:
        return QStringLiteral("media-seek-forward");
    case ToolbarPicture::Refresh:
        return QStringLiteral("view-refresh");
    case ToolbarPicture::Disconnect:
        return QStringLiteral("network-offline");
    case ToolbarPicture::Help:
        return QStringLiteral("help-contents");
    case ToolbarPicture::CommentOut:
    case ToolbarPicture::Parenthesise:
    case ToolbarPicture::SQLHelp:
        break;
    }
    return QString();
}

QIcon DrawnToolbarIcon(ToolbarPicture Picture)
{
    return drawnIcon(drawingOf(Picture));
}

QIcon ToolbarIcon(ToolbarPicture Picture)
{
    const QString name = ToolbarIconName(Picture);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return DrawnToolbarIcon(Picture);
}
