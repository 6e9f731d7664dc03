#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kvl::plugin {

// A form's skin controller: once switched to the skin "UserSkin" with skins on and native
// painting off, a refresh gives its form the style sheet of the loaded user skin.
class SkinController final : public QObject
{
    Q_OBJECT
public:
    explicit SkinController(QWidget *form);

    void setNativeStyle(bool on) { m_nativeStyle = on; }
    bool nativeStyle() const { return m_nativeStyle; }
    void setSkinName(const QString &name) { m_skinName = name; }
    QString skinName() const { return m_skinName; }
    void setUseSkins(bool on) { m_useSkins = on; }
    bool useSkins() const { return m_useSkins; }
    void refresh();

private:
    QPointer<QWidget> m_form;
    bool m_nativeStyle = true;
    bool m_useSkins = false;
    QString m_skinName;
};

// An edit style controller: the labels, editors and group boxes that refer to it take its
// skin name and font size, now and whenever they change.
class StyleController final : public QObject
{
    Q_OBJECT
public:
    explicit StyleController(QObject *parent = nullptr);

    void addControl(QWidget *control);
    QList<QWidget *> controls() const;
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
