#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kvl::plugin {

// An edit style controller: the labels, editors and group boxes that refer to it take its
// skin name and font size, now and whenever they change.
class StyleController final : public QObject
{
    Q_OBJECT
public:
    explicit StyleController(QObject *parent = nullptr);

    void addControl(QWidget *control);
    QString skinName() const { return m_skinName; }
    void setSkinName(const QString &name);
    int fontSize() const { return m_fontSize; } // 0 while the controls keep their own
    void setFontSize(int pointSize);

private:
    void applyAll() const;

    QList<QPointer<QWidget>> m_controls;
    QString m_skinName;
    int m_fontSize = 0;
};

} // namespace kvl::plugin
