#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

namespace kvl {

// A status bar of text panels of fixed widths, addressed by their number from 0.
class PanelStatusBar final : public QStatusBar
{
    Q_OBJECT
public:
    explicit PanelStatusBar(const QList<int> &widths, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(PanelStatusBar)

    int panelCount() const { return static_cast<int>(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text); // an unknown panel is ignored
    QLabel *panel(int index) const;

private:
    QList<QLabel *> m_panels;
};

} // namespace kvl
