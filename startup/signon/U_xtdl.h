#pragma once

#include "dataset.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {
class SkinController;
class StyleController;
} // namespace kvl

namespace kvl::signon {

// The sign-on dialog: the units of the current meet, the chosen unit's password checked by the
// server, and on success the signed-on unit written into the common services. Three wrong
// passwords for one unit close it.
class TF_xtdl final : public QDialog
{
    Q_OBJECT
public:
    explicit TF_xtdl(QWidget *owner = nullptr);
    ~TF_xtdl() override;
    Q_DISABLE_COPY_MOVE(TF_xtdl)

    int attempts() const { return x; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildComponents();
    void setTabOrder();
    void FormShow();
    bool FormKeyPress(int key);
    void QD_ButtonClick();
    void TC_ButtonClick();
    void dw_ComboBoxPropertiesEditValueChanged();

    void loadSkin();
    void fillUnitList();
    // 1 match, 0 no match, -1 the check could not be made.
    int passwordMatches(const QString &password);
    void signOn(const QString &unit);

    QLabel *cxlbl1 = nullptr;
    QLabel *cxlbl2 = nullptr;
    QLabel *cxlbl3 = nullptr;
    QLabel *cxlbl6 = nullptr;
    QComboBox *dw_ComboBox = nullptr;
    QLineEdit *upwd_Edit = nullptr;
    QComboBox *bslx_ComboBox = nullptr;
    QPushButton *QD_Button = nullptr;
    QPushButton *TC_Button = nullptr;
    QLabel *Image2 = nullptr;
    kvl::SkinController *SkinController = nullptr;
    kvl::StyleController *main_StyleController = nullptr;
    kvl::DataSet ClientDataSet1;

    int x = 1; // attempts for the chosen unit
};

} // namespace kvl::signon
