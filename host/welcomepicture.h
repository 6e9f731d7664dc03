#pragma once

#include <QString>
#include <QWidget>

namespace kvl {

// The stretched picture of the welcome pages, drawn to the page's size.
class WelcomePicture final : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePicture(const QString &title, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(WelcomePicture)

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

} // namespace kvl
