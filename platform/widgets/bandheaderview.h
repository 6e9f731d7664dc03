#pragma once

#include <QHeaderView>
#include <QList>
#include <QString>

namespace kvl {

class GridView;

// The header of a grid view: column headers, and above them (when the view has bands) one row
// per band level, each band spanning its columns or its sub-bands. Either part can be hidden.
class BandHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit BandHeaderView(GridView *view);

    int addBand(const QString &caption, int parent);
    int bandCount() const { return int(m_bands.size()); }
    QString bandCaption(int band) const;
    int bandParent(int band) const;
    int bandLevel(int band) const;
    int bandLevels() const; // rows of bands, 0 without bands

    void setBandsVisible(bool visible);
    bool bandsVisible() const { return m_bandsVisible; }
    void setColumnHeadersVisible(bool visible);
    bool columnHeadersVisible() const { return m_columnsVisible; }

    // The band's extent in viewport coordinates: x from its leftmost to its rightmost visible
    // column, y from its level down (to the column headers when it has no sub-bands).
    QRect bandRect(int band) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Band
    {
        QString caption;
        int parent;
    };
    int rowHeight() const;
    bool hasSubBands(int band) const;
    bool inBand(int columnBand, int band) const;

    GridView *m_view;
    QList<Band> m_bands;
    bool m_bandsVisible = true;
    bool m_columnsVisible = true;
};

} // namespace kvl
