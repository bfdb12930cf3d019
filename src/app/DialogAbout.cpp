/*
 * Draws the application's icon and About picture in code and shows the picture in a fixed-size
 * modal dialog. DrawMark scales a stave and note head to any box; AppIcon puts that mark on
 * rounded squares at four sizes unless the icon theme supplies an icon, and AboutPicture puts it
 * on a gradient beside the name and version. The dialog paints the picture afresh on each paint
 * event, lays the UserName label over it, and closes on any mouse press.
 */
#include "app/DialogAbout.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Gui {

namespace {

// A stave with a note head: the mark of the icon and the picture.
void DrawMark(QPainter& painter, const QRectF& box) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything scales from an eighth of the box height: the five lines sit at steps 2 to 6, so a
    // box 80 high gets lines at 20, 30, 40, 50 and 60 below its top, and the head sits on the line
    // at 50.
    const double step = box.height() / 8;
    // At least one pixel wide: in the 16-pixel icon the box is 12.8 high, step / 6 is about 0.27,
    // so 1.0 is used.
    painter.setPen(QPen(QColor(255, 255, 255, 200), std::max(1.0, step / 6)));
    for (int i = 2; i <= 6; ++i)
        painter.drawLine(QPointF(box.left(), box.top() + i * step),
                         QPointF(box.right(), box.top() + i * step));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 214, 102));
    const QPointF head(box.left() + box.width() * 0.42, box.top() + 5 * step);
    // Saved and restored so the rotation tilts only the head, not the stem drawn after it.
    painter.save();
    painter.translate(head);
    painter.rotate(-20);
    painter.drawEllipse(QPointF(0, 0), step * 1.25, step * 0.9);
    painter.restore();
    painter.setPen(QPen(QColor(255, 214, 102), std::max(1.5, step / 3.5)));
    painter.drawLine(QPointF(head.x() + step * 1.1, head.y() - step * 0.3),
                     QPointF(head.x() + step * 1.1, box.top() + 0.6 * step));
}

}  // namespace

QIcon DialogAbout::AppIcon() {
    QIcon icon = QIcon::fromTheme(QStringLiteral("kadenzo"));
    if (!icon.isNull()) return icon;
    // Several sizes let Qt pick the nearest pixmap rather than scale a single one.
    for (int size : {16, 32, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(38, 70, 120));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        DrawMark(painter, QRectF(size * 0.15, size * 0.1, size * 0.7, size * 0.8));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap DialogAbout::AboutPicture() {
    QPixmap picture(320, 150);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 320, 150);
    sky.setColorAt(0, QColor(38, 70, 120));
    sky.setColorAt(1, QColor(20, 30, 60));
    painter.fillRect(picture.rect(), sky);
    DrawMark(painter, QRectF(24, 25, 90, 100));
    painter.setPen(Qt::white);
    QFont title;
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(130, 30, 180, 44), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Kadenzo"));
    QFont line;
    line.setPixelSize(12);
    painter.setFont(line);
    painter.drawText(QRectF(132, 76, 180, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("SMF ⇄ SLG  ") + QStringLiteral(KADENZO_VERSION));
    return picture;
}

DialogAbout::DialogAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DialogAbout"));
    setWindowTitle(tr("Kadenzoについて"));
    setModal(true);
    setFixedSize(320, 150);
    setAccessibleName(windowTitle());
    setAccessibleDescription(
        tr("Kadenzo %1。クリックするかEscで閉じます").arg(QStringLiteral(KADENZO_VERSION)));
    // The name line crosses the lower part of the picture, white on the dark gradient; its text is
    // left empty here.
    UserName = new QLabel(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setAlignment(Qt::AlignCenter);
    UserName->setGeometry(0, 110, 320, 20);
    UserName->setStyleSheet(QStringLiteral("color: white"));
}

void DialogAbout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, AboutPicture());
}

void DialogAbout::mousePressEvent(QMouseEvent*) {
    accept();
}

}  // namespace Gui
