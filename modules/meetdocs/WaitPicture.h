#pragma once

#include <QTimer>
#include <QWidget>

namespace meetdocs {

// The waiting picture shown over the tree while it is built: a turning ring, 36 by 36.
class WaitPicture final : public QWidget
{
    Q_OBJECT
public:
    explicit WaitPicture(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(WaitPicture)

    // Starts the animation; speed is the time between frames in milliseconds.
    void start(int speed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};

} // namespace meetdocs
