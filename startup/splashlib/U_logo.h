#pragma once

#include <QLabel>
#include <QWidget>

namespace kvl::splash {

// The splash window: borderless, 500 x 363, the picture over the whole client area and the
// corners rounded when it is shown.
class TF_logo final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 500;
    static constexpr int ClientHeight = 363;
    static constexpr int CornerEllipse = 30;

    explicit TF_logo(QWidget *owner = nullptr);
    Q_DISABLE_COPY_MOVE(TF_logo)

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    QLabel *m_image1;
};

} // namespace kvl::splash
