#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kvl {

// Gives one window the look of a loaded skin: with skins in use, native painting off and the
// skin name "UserSkin", refresh() puts the user skin's style sheet on the window, and refreshes
// the controllers of forms docked inside it.
class SkinController final : public QObject
{
    Q_OBJECT
public:
    explicit SkinController(QWidget *window, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SkinController)

    QString skinName() const { return m_skinName; }
    void setSkinName(const QString &name) { m_skinName = name; }
    bool nativeStyle() const { return m_nativeStyle; }
    void setNativeStyle(bool on) { m_nativeStyle = on; }
    bool useSkins() const { return m_useSkins; }
    void setUseSkins(bool on) { m_useSkins = on; }

    void refresh();
    // The style sheet refresh() last put on the window; empty while it has its own look.
    QString appliedStyleSheet() const { return m_applied; }

private:
    QPointer<QWidget> m_window;
    QString m_skinName;
    QString m_applied;
    bool m_nativeStyle = true;
    bool m_useSkins = false;
};

} // namespace kvl
