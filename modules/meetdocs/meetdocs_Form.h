#pragma once

#include "PluginForm.h"

#include <QIcon>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTreeWidgetItem>

#include <memory>

class QCheckBox;
class QPushButton;
class QSplitter;
class QTreeWidget;

namespace kvl {
class SkinController;
class StyleController;
} // namespace kvl

namespace meetdocs {
class DocumentViewer;
class FtpClient;
class WaitPicture;
enum class FtpAction;
} // namespace meetdocs

// The record of one tree node: its kind (0 the root, 1 a directory, 2 a file) and the server
// directory that holds it.
struct TNodeValue
{
    int N1 = 0;
    QString N2;
};

// A tree node owns its record.
class TNodeItem final : public QTreeWidgetItem
{
public:
    TNodeItem(const QString &text, TNodeValue value) : m_value(std::move(value))
    {
        setText(0, text);
    }
    const TNodeValue &value() const { return m_value; }

private:
    TNodeValue m_value;
};

// The item at `index`, or the empty text past the end.
QString ListItemOrEmpty(int index, const QStringList &list);
// Removes a folder and everything in it; false on any failure, for a path of more than 254
// characters and for anything but an absolute path below the file system's root.
bool DeleteDirectory(const QString &path);

// The meet documents form: the organisation's FTP server as a tree under "运动会文档", a viewer
// for the selected file, new folder, upload and download. Handlers are public so the tests
// drive exactly what the buttons run.
class Tmeetdocs_FM final : public kvl::plugin::PluginForm
{
    Q_OBJECT
public:
    explicit Tmeetdocs_FM(QWidget *page);
    ~Tmeetdocs_FM() override;
    Q_DISABLE_COPY_MOVE(Tmeetdocs_FM)

    // The depth-first walk lists folders down to this depth and stops at this many entries.
    static constexpr int MaxDepth = 32;
    static constexpr int MaxEntries = 20000;

    void XJML_ButtonClick();
    void SCWJ_ButtonClick();
    void XZWJ_ButtonClick();
    void SC_ButtonClick();
    void Directory_TreeViewChange(QTreeWidgetItem *node);
    void Directory_TreeViewExpanding(QTreeWidgetItem *node);
    void Directory_TreeViewCollapsing(QTreeWidgetItem *node);

    bool ConnectFtp();
    bool ChangeFtpDir(const QString &path);
    bool RefreshTree();
    bool LoadFtpDir(const QString &path, QTreeWidgetItem *parent, int depth = 0);
    bool ResolveSelection(int kind);
    bool HideBrowser();

    static const TNodeValue &nodeValue(const QTreeWidgetItem *node);
    // An FTP command of a handler runs: nothing else starts.
    bool busy() const { return m_busy; }
    // The form is shown and its first tree build has not begun yet.
    bool treePending() const { return m_treePending; }
    // The last tree build stopped at a limit.
    bool treeIncomplete() const { return m_incomplete; }
    meetdocs::FtpClient &ftp() { return *IdFTP1; }

    QString S_FTPIP, S_FTPUSER, S_FTPPSW, S_SQL;
    QStringList SQLStrs;
    int I_FileType = 0;
    bool FTPCS_OK = false;
    bool FTPConnected = false;
    int ftpPort = 21;

    QPushButton *XJML_Button, *SCWJ_Button, *XZWJ_Button, *SC_Button;
    QCheckBox *cpmc_CB;
    QTreeWidget *Directory_TreeView;
    QSplitter *Main_cxSplitter;
    meetdocs::DocumentViewer *NR_Browser;
    meetdocs::WaitPicture *TreeImage;
    QList<QIcon> BP_SmallImages;
    kvl::StyleController *FM_Style;
    kvl::SkinController *SkinController;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readParameters();
    QSet<QString> expandedFolders() const;
    void expandFolders(QTreeWidgetItem *node, const QSet<QString> &keys);
    void layOutSplitter();
    void setTreeWidth(int width);
    void placeWaitPicture();
    void showWaitPicture();
    void message(const QString &text);
    // Raises the operator's message for the failed action on the server path `target`.
    [[noreturn]] void fail(meetdocs::FtpAction action, const QString &target);
    QString failureText(meetdocs::FtpAction action, const QString &target) const;
    // True, with the refusal shown, when `name` cannot go out on this connection as it is.
    bool refuseUnsendable(meetdocs::FtpAction action, const QString &name);
    // Runs a handler unless one runs already; its exception goes to the error box.
    void handle(const std::function<void()> &handler);

    std::unique_ptr<meetdocs::FtpClient> IdFTP1;
    int m_treeWidth = 241;
    int m_entries = 0;
    bool m_incomplete = false;
    bool m_busy = false;
    bool m_treePending = false;
};
