#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kvl {

// The one seam through which the system shows message boxes and prompts. The real one uses
// Qt's dialogs owned by the active window; tests install scripted answers.
class Dialogs
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Critical,
        Question
    };

    virtual ~Dialogs() = default;

    // A box with one button; returns when the user closes it.
    virtual void message(const QString &caption, const QString &text, Icon icon) = 0;
    // A box with the given buttons; Escape and the close box give the escape button
    // (Cancel, or No when there is no Cancel).
    virtual QMessageBox::StandardButton ask(const QString &caption, const QString &text, Icon icon,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;
    // A box whose buttons carry texts of their own, shown in the order given; Escape and the
    // close box give escapeButton, also when it is none of the buttons shown. Returns the
    // standard button that stands for the choice.
    using LabelledButtons = QList<std::pair<QMessageBox::StandardButton, QString>>;
    virtual QMessageBox::StandardButton askLabelled(const QString &caption, const QString &text,
                                                    Icon icon, const LabelledButtons &buttons,
                                                    QMessageBox::StandardButton defaultButton,
                                                    QMessageBox::StandardButton escapeButton) = 0;
    // A one-line text prompt; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString &caption, const QString &label,
                                             const QString &text, bool password) = 0;
    // File and folder prompts; the empty text when cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;

    // The installed seam; the Qt one unless a test installed another. install(nullptr)
    // returns to the Qt one. The caller keeps ownership of what it installs.
    static Dialogs &instance();
    static void install(Dialogs *dialogs);
};

// The real seam: Qt's dialogs, parented to the active window.
class QtDialogs final : public Dialogs
{
public:
    void message(const QString &caption, const QString &text, Icon icon) override;
    QMessageBox::StandardButton ask(const QString &caption, const QString &text, Icon icon,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton askLabelled(const QString &caption, const QString &text, Icon icon,
                                            const LabelledButtons &buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            QMessageBox::StandardButton escapeButton) override;
    std::optional<QString> inputText(const QString &caption, const QString &label,
                                     const QString &text, bool password) override;
    QString openFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
};

// Records every prompt and answers from queues that a test fills; an empty queue gives the
// default answer (the default button, a cancelled prompt, the empty text).
class ScriptedDialogs final : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "message", "ask", "input", "open", "save", "dir"
        QString caption;
        QString text;
        Icon icon = Icon::None;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        bool password = false;
        QStringList labels{}; // askLabelled: the button texts in the order shown
        QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // restores the Qt seam
    Q_DISABLE_COPY_MOVE(ScriptedDialogs)

    QList<QMessageBox::StandardButton> answers;
    QList<std::optional<QString>> inputs;
    QStringList files;
    QList<Shown> shown;

    QStringList texts() const; // the texts shown, in order
    void clear() { shown.clear(); }

    void message(const QString &caption, const QString &text, Icon icon) override;
    QMessageBox::StandardButton ask(const QString &caption, const QString &text, Icon icon,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton askLabelled(const QString &caption, const QString &text, Icon icon,
                                            const LabelledButtons &buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            QMessageBox::StandardButton escapeButton) override;
    std::optional<QString> inputText(const QString &caption, const QString &label,
                                     const QString &text, bool password) override;
    QString openFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;

private:
    static Shown prompt(const QString &kind, const QString &caption, const QString &text);
    QString nextFile();
};

} // namespace kvl
