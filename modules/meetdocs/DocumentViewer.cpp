/*
 * Shows a local file on one of five stacked pages: blank, a passive text browser, a scrollable
 * picture label, a PDF view, or a notice with an open button. Navigate blanks the viewer,
 * classifies the file with kindOf and tries the matching page; a file that cannot be opened, read
 * or loaded falls through to showNotice. m_kind and m_file are the state that shownText,
 * offersOpen and the open button read, and m_image, owned here, is what fitPicture scales on every
 * resize. The open button reaches DesktopOpener only for files that isRunnable rejects, and the
 * opener's failed signal ends in a warning box.
 */
#include "DocumentViewer.h"

#include "DesktopOpener.h"
#include "dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace meetdocs {

namespace {

// A text view that loads nothing by itself: the page is set from the file's text, and
// pictures, style sheets and links of the page stay unloaded.
class PassiveBrowser final : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // Every resource request gets an empty answer, so images, style sheets and other files a page
    // refers to stay unloaded and setHtml shows only the page's own text and layout.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Text and HTML files larger than 16 MiB are not read at all; Navigate shows the notice for them
// instead.
constexpr qint64 MaxTextBytes = 16 * 1024 * 1024;

} // namespace

DocumentViewer::DocumentViewer(QWidget *parent) : QStackedWidget(parent)
{
    m_blank = new QWidget(this);
    m_text = new PassiveBrowser(this);
    m_text->setObjectName(QStringLiteral("textView"));
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    m_text->setReadOnly(true);
    m_pictureArea = new QScrollArea(this);
    m_picture = new QLabel(m_pictureArea);
    m_picture->setAlignment(Qt::AlignCenter);
    m_pictureArea->setWidget(m_picture);
    // The label takes the viewport's size, so a picture smaller than the viewport sits centred in
    // it.
    m_pictureArea->setWidgetResizable(true);
    m_pdf = new QPdfDocument(this);
    m_pdfView = new QPdfView(this);
    m_pdfView->setDocument(m_pdf);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_notice = new QWidget(this);
    auto *column = new QVBoxLayout(m_notice);
    m_noticeText = new QLabel(m_notice);
    m_noticeText->setObjectName(QStringLiteral("noticeText"));
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextFormat(Qt::PlainText);
    m_open = new QPushButton(QStringLiteral("用本机程序打开"), m_notice);
    m_open->setObjectName(QStringLiteral("openButton"));
    column->addStretch();
    m_noticeText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noticeText);
    column->addWidget(m_open, 0, Qt::AlignHCenter);
    column->addStretch();
    m_opener = new DesktopOpener(this);
    connect(m_open, &QPushButton::clicked, this, [this] {
        // Checked again on each click: m_file is empty after Blank, and a runnable file never
        // reaches the opener even if the button were shown.
        if (!m_file.isEmpty() && !isRunnable(m_file))
            m_opener->open(m_file);
    });
    // The opener queues failed, so this box opens from the event loop, after the child process's
    // own signal has returned.
    connect(m_opener, &DesktopOpener::failed, this, [](const QString &file) {
        kvl::Dialogs::instance().message(
            QStringLiteral("提示"),
            QStringLiteral("本机没有能打开“%1”的程序。请安装能打开这类文件的程序，或用“下载”"
                           "把文件存到本机后在别处打开。")
                .arg(QFileInfo(file).fileName()),
            kvl::Dialogs::Icon::Warning);
    });
    for (QWidget *w :
         {m_blank, static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_pictureArea),
          static_cast<QWidget *>(m_pdfView), m_notice})
        addWidget(w);
    // Starts on the blank page with m_kind Blank and no file.
    Blank();
}

DocumentViewer::~DocumentViewer()
{
    // m_image has no Qt parent, so it is freed here; the pages are deleted as children of the
    // viewer.
    delete m_image;
}

void DocumentViewer::Blank()
{
    // Every page is reset, so the content of an earlier file never shows behind a later one.
    m_pdf->close();
    m_text->clear();
    m_picture->clear();
    delete m_image;
    m_image = nullptr;
    m_file.clear();
    m_kind = Kind::Blank;
    setCurrentWidget(m_blank);
}

DocumentViewer::Kind DocumentViewer::kindOf(const QString &localFile)
{
    // The type comes from the file's name and content. The order of checks decides the kind: PDF
    // first, then HTML ahead of plain text, and pictures only where an installed image reader can
    // decode that type; anything else gets the notice.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(localFile);
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::Pdf;
    if (type.inherits(QStringLiteral("text/html")) ||
        type.inherits(QStringLiteral("application/xhtml+xml")))
        return Kind::Html;
    if (type.name().startsWith(QLatin1String("image/")) &&
        QImageReader::supportedMimeTypes().contains(type.name().toLatin1()))
        return Kind::Picture;
    if (type.inherits(QStringLiteral("text/plain")))
        return Kind::Text;
    return Kind::Notice;
}

bool DocumentViewer::isRunnable(const QString &localFile)
{
    static const char *const runnable[] = {"application/x-executable",
                                           "application/x-sharedlib",
                                           "application/x-shellscript",
                                           "application/x-msdownload",
                                           "application/x-ms-dos-executable",
                                           "application/x-msi",
                                           "application/x-desktop",
                                           "application/x-ms-shortcut",
                                           "application/x-bat",
                                           "application/x-java-archive",
                                           "application/vnd.microsoft.portable-executable"};
    // inherits matches the listed types and every type derived from them.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(localFile);
    for (const char *name : runnable) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    // The suffix list catches runnable files whose content the MIME database does not recognise,
    // and any file with an execute permission counts as well.
    const QString suffix = QFileInfo(localFile).suffix().toLower();
    static const QStringList risky = {
        QStringLiteral("exe"), QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("scr"),     QStringLiteral("msi"),
        QStringLiteral("vbs"), QStringLiteral("js"),      QStringLiteral("jse"),
        QStringLiteral("wsf"), QStringLiteral("ps1"),     QStringLiteral("lnk"),
        QStringLiteral("sh"),  QStringLiteral("desktop"), QStringLiteral("jar")};
    // The suffix is lower-cased first, so "Setup.EXE" matches "exe".
    return risky.contains(suffix) || QFileInfo(localFile).isExecutable();
}

QString DocumentViewer::decodeText(const QByteArray &bytes, bool html) const
{
    // A byte-order mark names the encoding (UTF-16 from Windows' Notepad, say); the decoder
    // drops the mark itself.
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    if (html) {
        static const QRegularExpression charset(
            QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
            QRegularExpression::CaseInsensitiveOption);
        // Only the first 2048 bytes are searched, read as Latin-1 so that every byte maps to a
        // character; for charset="gb2312" the capture is gb2312. A name Qt does not know gives an
        // invalid decoder, and decoding goes on to UTF-8.
        const QRegularExpressionMatch m = charset.match(QString::fromLatin1(bytes.left(2048)));
        if (m.hasMatch()) {
            QStringDecoder named(m.captured(1).toLatin1().constData());
            if (named.isValid())
                return named.decode(bytes);
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // hasError is set by any invalid UTF-8 sequence, so a GBK file lands on the code-page decoder.
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi(m_ansiCodePage.toLatin1().constData());
    // When Qt does not know the code page's name, the UTF-8 text, with replacement characters
    // where bytes were invalid, is shown.
    return ansi.isValid() ? QString(ansi.decode(bytes)) : text;
}

void DocumentViewer::Navigate(const QString &localFile)
{
    // Blank clears m_file, so the new name is set only after it.
    Blank();
    m_file = localFile;
    const Kind kind = kindOf(localFile);
    if (kind == Kind::Text || kind == Kind::Html) {
        QFile file(localFile);
        // A file that fails to open or is too large leaves this branch without returning and ends
        // at the notice.
        if (file.open(QIODevice::ReadOnly) && file.size() <= MaxTextBytes) {
            const QString text = decodeText(file.readAll(), kind == Kind::Html);
            if (kind == Kind::Html)
                m_text->setHtml(text);
            else
                m_text->setPlainText(text);
            m_kind = kind;
            setCurrentWidget(m_text);
            return;
        }
    } else if (kind == Kind::Picture) {
        QImageReader reader(localFile);
        // Applies the orientation the image file records, so a rotated photo shows upright.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (!image.isNull()) {
            m_image = new QImage(std::move(image));
            m_kind = kind;
            setCurrentWidget(m_pictureArea);
            fitPicture();
            return;
        }
    } else if (kind == Kind::Pdf) {
        if (m_pdf->load(localFile) == QPdfDocument::Error::None) {
            m_kind = kind;
            setCurrentWidget(m_pdfView);
            return;
        }
        // A failed load is closed so the document holds no partial state.
        m_pdf->close();
    }
    showNotice(localFile);
}

void DocumentViewer::showNotice(const QString &localFile)
{
    const QString name = QFileInfo(localFile).fileName();
    const bool runnable = isRunnable(localFile);
    m_noticeText->setText(
        runnable ? QStringLiteral("“%1”是程序或脚本，不在此显示，也不会打开。").arg(name)
                 : QStringLiteral("“%1”不能在此显示。").arg(name));
    // For a program or script the notice says it will not be opened, and the button is hidden.
    m_open->setVisible(!runnable);
    m_kind = Kind::Notice;
    setCurrentWidget(m_notice);
}

QString DocumentViewer::shownText() const
{
    if (m_kind == Kind::Text || m_kind == Kind::Html)
        return m_text->toPlainText();
    if (m_kind == Kind::Notice)
        return m_noticeText->text();
    return {};
}

bool DocumentViewer::offersOpen() const
{
    // isHidden reflects only setVisible, so the answer holds while the viewer itself is not on
    // screen, where isVisible would be false.
    return m_kind == Kind::Notice && !m_open->isHidden();
}

void DocumentViewer::fitPicture()
{
    if (!m_image)
        return;
    const QSize room = m_pictureArea->viewport()->size();
    QPixmap pixmap = QPixmap::fromImage(*m_image);
    // Pictures are only scaled down, never up: a 4000×3000 image in an 800×500 viewport becomes
    // about 667×500.
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_picture->setPixmap(pixmap);
}

void DocumentViewer::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    // Each resize scales again from the full-size m_image, not from the shown pixmap, so repeated
    // resizes lose no sharpness.
    fitPicture();
}

} // namespace meetdocs
