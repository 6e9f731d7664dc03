/*
 * Implements the Dialogs seam behind one file-scope pointer: instance() gives the installed seam,
 * or else a QtDialogs built on first use. QtDialogs opens modal Qt message boxes as plain text,
 * plus input and file dialogs, parented to the active window, and maps Escape and the close box to
 * a fixed answer. ScriptedDialogs installs itself on construction, appends a Shown record for
 * every prompt and takes answers from the front of its public queues. When a queue is empty it
 * falls back to the default button, nullopt or the empty string.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace kvl {

namespace {

Dialogs *installedDialogs = nullptr;

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The answer that Escape and the close box give: Cancel when offered, else No, else NoButton, in
// which case ask sets no escape button.
QMessageBox::StandardButton escapeButton(QMessageBox::StandardButtons buttons)
{
    if (buttons & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    return QMessageBox::NoButton;
}

} // namespace

Dialogs &Dialogs::instance()
{
    // Built on the first call to instance(), whether or not a seam is installed, and lives until
    // the program exits.
    static QtDialogs qtDialogs;
    return installedDialogs ? *installedDialogs : qtDialogs;
}

void Dialogs::install(Dialogs *dialogs)
{
    installedDialogs = dialogs;
}

void QtDialogs::message(const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // Texts carry typed names and server messages: shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QMessageBox::StandardButton QtDialogs::ask(const QString &caption, const QString &text, Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(toQt(icon), caption, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    const auto esc = escapeButton(buttons);
    if (esc != QMessageBox::NoButton)
        box.setEscapeButton(esc);
    // A result that is not one of the requested buttons is also mapped to the escape answer, which
    // may itself be NoButton.
    const int result = box.exec();
    // The close box of a box without an escape button reports no button.
    if (result == QMessageBox::NoButton || !(buttons & QMessageBox::StandardButton(result)))
        return esc;
    return QMessageBox::StandardButton(result);
}

QMessageBox::StandardButton QtDialogs::askLabelled(const QString &caption, const QString &text,
                                                   Icon icon, const LabelledButtons &buttons,
                                                   QMessageBox::StandardButton defaultButton,
                                                   QMessageBox::StandardButton escapeButton)
{
    // Starts with no standard buttons, so only the labelled buttons added below are shown.
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Buttons of one role keep the order they were added in, whatever the platform's layout.
    QList<std::pair<QAbstractButton *, QMessageBox::StandardButton>> added;
    for (const auto &[standard, label] : buttons) {
        QPushButton *b = box.addButton(label, QMessageBox::ActionRole);
        added.append({b, standard});
        // When one standard button is listed twice, the later entry becomes the default or escape
        // button.
        if (standard == defaultButton)
            box.setDefaultButton(b);
        if (standard == escapeButton)
            box.setEscapeButton(b);
    }
    if (!box.escapeButton()) {
        // An escape answer that is none of the buttons: Escape and the close box give it.
        QPushButton *escape = box.addButton(QMessageBox::Cancel);
        // Hidden but still the escape button, so after Escape or the close box clickedButton() is
        // this button, which matches none of the added ones.
        escape->hide();
        box.setEscapeButton(escape);
    }
    box.exec();
    // Matches the clicked button by identity to find the standard button it stands for.
    for (const auto &[b, standard] : added) {
        if (box.clickedButton() == b)
            return standard;
    }
    // Reached after Escape, the close box or the hidden Cancel; escapeButton is returned even when
    // no shown button carries it.
    return escapeButton;
}

std::optional<QString> QtDialogs::inputText(const QString &caption, const QString &label,
                                            const QString &text, bool password)
{
    bool ok = false;
    const QString value =
        QInputDialog::getText(QApplication::activeWindow(), caption, label,
                              password ? QLineEdit::Password : QLineEdit::Normal, text, &ok);
    // ok is false when the dialog was rejected, so a cancel is told apart from an empty entry.
    if (!ok)
        return std::nullopt;
    return value;
}

QString QtDialogs::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtDialogs::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtDialogs::existingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

ScriptedDialogs::ScriptedDialogs()
{
    // A newer ScriptedDialogs replaces an older one that is already installed.
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Uninstalls only while it is still the installed seam, so destroying an older one leaves a
    // newer one in place.
    if (installedDialogs == this)
        Dialogs::install(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const auto &s : shown)
        result << s.text;
    return result;
}

void ScriptedDialogs::message(const QString &caption, const QString &text, Icon icon)
{
    // Recorded with Ok as both its buttons and its default; no answer is taken from the queue.
    shown.append(
        {QStringLiteral("message"), caption, text, icon, QMessageBox::Ok, QMessageBox::Ok});
}

QMessageBox::StandardButton ScriptedDialogs::ask(const QString &caption, const QString &text,
                                                 Icon icon, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    shown.append({QStringLiteral("ask"), caption, text, icon, buttons, defaultButton});
    // ask and askLabelled share one answer queue, taken in order; the answer returned is not
    // checked against the buttons offered.
    if (answers.isEmpty())
        return defaultButton;
    return answers.takeFirst();
}

QMessageBox::StandardButton ScriptedDialogs::askLabelled(const QString &caption,
                                                         const QString &text, Icon icon,
                                                         const LabelledButtons &buttons,
                                                         QMessageBox::StandardButton defaultButton,
                                                         QMessageBox::StandardButton escapeButton)
{
    Shown s = prompt(QStringLiteral("ask"), caption, text);
    s.icon = icon;
    s.defaultButton = defaultButton;
    s.escapeButton = escapeButton;
    // The standard buttons are ORed into one flag set, and the labels keep the given order.
    for (const auto &[standard, label] : buttons) {
        s.buttons |= standard;
        s.labels << label;
    }
    shown.append(s);
    if (answers.isEmpty())
        return defaultButton;
    return answers.takeFirst();
}

std::optional<QString> ScriptedDialogs::inputText(const QString &caption, const QString &label,
                                                  const QString &, bool password)
{
    // The record's text is the prompt's label. password is set afterwards because prompt fills
    // only kind, caption and text.
    shown.append(prompt(QStringLiteral("input"), caption, label));
    shown.last().password = password;
    // Entries in inputs may themselves be nullopt, which scripts a cancel ahead of later answers.
    if (inputs.isEmpty())
        return std::nullopt;
    return inputs.takeFirst();
}

ScriptedDialogs::Shown ScriptedDialogs::prompt(const QString &kind, const QString &caption,
                                               const QString &text)
{
    Shown s;
    s.kind = kind;
    s.caption = caption;
    s.text = text;
    return s;
}

QString ScriptedDialogs::nextFile()
{
    // One queue of names serves open, save and folder prompts alike, and gives the empty text once
    // it runs out.
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString &caption, const QString &dir, const QString &)
{
    // The starting folder is recorded as the text.
    shown.append(prompt(QStringLiteral("open"), caption, dir));
    return nextFile();
}

QString ScriptedDialogs::saveFileName(const QString &caption, const QString &dir, const QString &)
{
    shown.append(prompt(QStringLiteral("save"), caption, dir));
    return nextFile();
}

QString ScriptedDialogs::existingDirectory(const QString &caption, const QString &dir)
{
    shown.append(prompt(QStringLiteral("dir"), caption, dir));
    return nextFile();
}

} // namespace kvl
