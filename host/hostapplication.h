#pragma once

#include <QApplication>
#include <QTranslator>

#include <functional>

namespace kvl {

// The program's application object: an exception that escapes an event handler reaches the
// handler the main window installs (or the standard box before there is one), and the
// program goes on. Qt's own texts (the buttons of the standard boxes) are in Chinese, like the
// rest of the program.
class HostApplication final : public QApplication
{
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const QString &message)>;

    HostApplication(int &argc, char **argv);
    Q_DISABLE_COPY_MOVE(HostApplication)

    bool notify(QObject *receiver, QEvent *event) override;

    // Installs `handler` on the running HostApplication, if there is one.
    static void setExceptionHandler(ExceptionHandler handler);
    static QString messageOf(const std::exception_ptr &error);
    // Whether Qt's Chinese texts were found and installed.
    bool hasStandardTexts() const { return m_hasStandardTexts; }

private:
    void report(const QString &message) const;

    ExceptionHandler m_handler;
    QTranslator m_standardTexts;
    bool m_hasStandardTexts = false;
};

} // namespace kvl
