#pragma once

#include <QStackedWidget>
#include <QString>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QScrollArea;
class QTextBrowser;

namespace meetdocs {

class DesktopOpener;

// The document viewer: shows a local file as passive content only. Text and HTML in a text
// view that runs no scripts and loads nothing (not even local resources), pictures, PDF;
// any other kind gets a notice naming the file and, unless it is a program or script, a
// button that hands it to the desktop's own program when the user asks.
class DocumentViewer final : public QStackedWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        Blank,
        Text,
        Html,
        Picture,
        Pdf,
        Notice
    };

    explicit DocumentViewer(QWidget *parent = nullptr);
    ~DocumentViewer() override;
    Q_DISABLE_COPY_MOVE(DocumentViewer)

    // ansiCodePage decodes texts that are not UTF-8 and name no character set.
    void setAnsiCodePage(const QString &name) { m_ansiCodePage = name; }

    bool Busy() const { return false; } // every file is shown before Navigate returns
    void Stop() {}
    void Blank();                            // "about:blank"
    void Navigate(const QString &localFile); // shows the file

    Kind kind() const { return m_kind; }
    QString shownFile() const { return m_file; }
    QString shownText() const; // the text or HTML page's plain text, the notice's text
    bool offersOpen() const;   // the notice's open button is there

    // The kind a file is shown as, from its name and content.
    static Kind kindOf(const QString &localFile);
    // Programs and scripts: never handed to the desktop.
    static bool isRunnable(const QString &localFile);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString decodeText(const QByteArray &bytes, bool html) const;
    void showNotice(const QString &localFile);
    void fitPicture();

    QWidget *m_blank;
    QTextBrowser *m_text;
    QScrollArea *m_pictureArea;
    QLabel *m_picture;
    QPdfDocument *m_pdf;
    QPdfView *m_pdfView;
    QWidget *m_notice;
    QLabel *m_noticeText;
    QPushButton *m_open;
    DesktopOpener *m_opener;
    QImage *m_image = nullptr;
    Kind m_kind = Kind::Blank;
    QString m_file;
    QString m_ansiCodePage = QStringLiteral("GBK");
};

} // namespace meetdocs
