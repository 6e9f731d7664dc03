#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace kvl {

class RibbonGroup;

// The contents of one ribbon tab: its bars from left to right.
class RibbonTab final : public QWidget
{
    Q_OBJECT
public:
    RibbonTab(const QString &name, const QString &caption, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RibbonTab)

    QString caption() const { return m_caption; }

    RibbonGroup *addGroup(const QString &name, const QString &caption);
    // Takes the bar off this tab (it is hidden and stays owned by the tab).
    void removeGroup(RibbonGroup *group);
    QList<RibbonGroup *> groups() const;
    RibbonGroup *group(const QString &name) const;

private:
    QString m_caption;
    QHBoxLayout *m_layout;
};

} // namespace kvl
