#pragma once

#include <QString>
#include <QWidget>

namespace kvl {

// One page of a page control. Reports its resizes, which a docked plug-in follows.
class TabSheet final : public QWidget
{
    Q_OBJECT
public:
    TabSheet(const QString &name, const QString &caption, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TabSheet)

    QString caption() const { return m_caption; }

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_caption;
};

} // namespace kvl
