#pragma once

#include <QDialog>

class QLabel;

namespace kvl {

// The about box: a borderless picture shown inside an ellipse; a click on it closes it.
class TF_about final : public QDialog
{
    Q_OBJECT
public:
    explicit TF_about(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TF_about)

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void Image1Click();

    QLabel *Image1;
    QLabel *L_sysname;
};

} // namespace kvl
