#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kvl {

// The edit style controller of a form: labels, editors and group boxes attached to it take its
// skin name and font size, now and whenever they change.
class EditStyle : public QObject
{
    Q_OBJECT
public:
    explicit EditStyle(const QString &name, QObject *parent = nullptr);

    void attach(QWidget *widget);
    void detach(QWidget *widget);
    QList<QWidget *> widgets() const;

    void setSkinName(const QString &skinName);
    QString skinName() const { return m_skinName; }
    void setFontSize(int pointSize);
    int fontSize() const { return m_fontSize; }

private:
    void applyTo(QWidget *widget) const;

    QList<QPointer<QWidget>> m_widgets;
    QString m_skinName;
    int m_fontSize = 0;
};

} // namespace kvl
