// The About window: the about picture with an empty name line; a click anywhere closes it.
#pragma once

#include <QDialog>
#include <QLabel>

namespace Gui {

class DialogAbout : public QDialog {
    Q_OBJECT
public:
    explicit DialogAbout(QWidget* parent = nullptr);
    QLabel* UserName;

    // The application's icon and about picture, drawn rather than shipped as images.
    static QPixmap AboutPicture();
    static QIcon AppIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Gui
