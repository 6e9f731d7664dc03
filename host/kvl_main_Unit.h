#pragma once

#include "U_template_main.h"
#include "pluginhost.h"

#include <memory>

namespace kvl {

class TabSheet;
class Tkvlmgr_FM;

// The application's main window: the template plus the category tabs with the registration
// and query bars, the welcome, meet management and documents pages, the registration gate,
// the documents plug-in and the password change of the signed-on unit.
class TKVL_MAIN final : public TF_template_main
{
    Q_OBJECT
public:
    explicit TKVL_MAIN(QWidget *parent = nullptr);
    ~TKVL_MAIN() override;
    Q_DISABLE_COPY_MOVE(TKVL_MAIN)

    Tkvlmgr_FM *navigationFrame() const { return m_kvlmgr_FM; }
    const PluginHost &documents() const { return m_documents; }

    // Shows an exception that escaped a handler: message 4 for "Key violation.", else its own.
    void KVL_EventsException(const QString &message);

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent *event) override;
    void Act_pwdExecute() override;

private:
    void buildBusiness();
    void RibbonTabChanged(RibbonTab *tab);
    void KVLXX_BButtonClick();
    void pcHeaderChange(TabSheet *page);
    void ShowModule(int module);
    bool closeDocuments();
    std::uint32_t appHandle();

    RibbonTab *RT_tjxm = nullptr;
    RibbonTab *RT_ql1_xm = nullptr;
    RibbonTab *RT_qpl_xm = nullptr;
    RibbonTab *RT_qt_xm = nullptr;
    RibbonGroup *MF_tj_xmbl_Bars = nullptr;
    RibbonGroup *MF_tj_bscj_Bars = nullptr;
    QAction *KVLXX_Action = nullptr;
    QAction *TTXM_AC = nullptr;
    QAction *ATHREG_AC = nullptr;
    QAction *RESULTQ_AC = nullptr;
    QAction *TTZFCX_AC = nullptr;
    QAction *HWRY_AC = nullptr;
    TabSheet *MFM_Sheet = nullptr;
    TabSheet *MKVLMGR_Sheet = nullptr;
    TabSheet *kvldt_Sheet = nullptr;

    Tkvlmgr_FM *m_kvlmgr_FM = nullptr;
    PluginHost m_documents;
};

} // namespace kvl
