/*
 * Builds one sunken label panel for each width given, named statusPanel0, statusPanel1 and so on.
 * Panels are read and written by index, and an index out of range gives null or empty text.
 */
#include "panelstatusbar.h"

#include <QLabel>

namespace kvl {

PanelStatusBar::PanelStatusBar(const QList<int> &widths, QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (int i = 0; i < widths.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(widths.at(i));
        // Only the last panel gets stretch 1 and takes the spare width. With widths {100, 200},
        // the first panel keeps stretch 0.
        addWidget(label, i + 1 == widths.size() ? 1 : 0);
        m_panels.append(label);
    }
}

QLabel *PanelStatusBar::panel(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index) : nullptr;
}

QString PanelStatusBar::panelText(int index) const
{
    QLabel *p = panel(index);
    return p ? p->text() : QString();
}

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    if (QLabel *p = panel(index))
        p->setText(text);
}

} // namespace kvl
