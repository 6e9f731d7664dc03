#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kvl {

// The shared style of a form's editors, labels and group boxes: the skin they follow and their
// font size. Controls added here take both now and whenever either changes, also those added
// after the style was set.
class StyleController final : public QObject
{
    Q_OBJECT
public:
    explicit StyleController(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(StyleController)

    QString skinName() const { return m_skinName; }
    void setSkinName(const QString &name);
    int fontSize() const { return m_fontSize; } // 0: the controls keep their own
    void setFontSize(int points);

    void addControl(QWidget *control);
    QList<QWidget *> controls() const;

private:
    void applyAll() const;

    QString m_skinName;
    int m_fontSize = 0;
    QList<QPointer<QWidget>> m_controls;
};

} // namespace kvl
