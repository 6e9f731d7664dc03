#pragma once

#include "pluginhost.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvl {

class StyleController;
class PageControl;
class TabSheet;

// The navigation frame: a tree of business areas and a page that hosts one plug-in library at
// a time.
class Tkvlmgr_FM final : public QWidget
{
    Q_OBJECT
public:
    // Business areas by module number (1-5); the library base name of each, empty for others.
    static QString libraryOf(int module);
    static int moduleOf(const QString &caption); // 0 when the caption names no area

    explicit Tkvlmgr_FM(std::uint32_t app, QWidget *parent = nullptr);
    ~Tkvlmgr_FM() override;
    Q_DISABLE_COPY_MOVE(Tkvlmgr_FM)

    void FMEnter();
    void BuildTreeView();
    // False when the open plug-in's form stayed open: the frame stays as it was.
    bool Do_Show_fm(int module);
    bool FMEixt();

    const PluginHost &plugin() const { return m_plugin; }

private:
    void FM_TreeViewChange(QTreeWidgetItem *current);
    void fm_SheetResize();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &caption, int image);
    void selectArea(int module); // the tree shows the open area, choosing nothing

    QGroupBox *FM_GroupBox;
    QTreeWidget *FM_TreeView;
    QSplitter *FM_Splitter;
    PageControl *FM_PageControl;
    TabSheet *fm_Sheet;
    TabSheet *fm_hy_Sheet;
    TabSheet *TS_Sheet;
    QLabel *cxLabel1;
    StyleController *FM_StyleController;
    PluginHost m_plugin;
    std::uint32_t m_app;
    int m_module = 0; // the area whose plug-in is loaded, 0 for none
};

} // namespace kvl
