// The wrapping bar layout: one row while it fits, further rows when it does not, a label with
// what follows it, hidden widgets taking no room.

#include "flowlayout.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include <memory>

namespace {

// A widget of a fixed size hint.
class Block final : public QWidget
{
public:
    // The size hint is fixed when the widget is made, so the expected positions below do not
    // depend on the style or the font.
    Block(QSize size, QWidget *parent) : QWidget(parent), m_size(size) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

class FlowLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void rowsAsTheyFit_data();
    void rowsAsTheyFit();
    void hiddenTakeNoRoom();
    void minimumIsTheWidestUnit();
    void styleSpacingWhenNoneIsSet();

private:
    // Every widget's row: its top edge, as the layout placed it at `width`.
    QList<int> tops(int width);

    // Owns the layout and every test widget through Qt parenting; each init replaces it, which
    // deletes the previous bar together with its children.
    std::unique_ptr<QWidget> m_bar;
    kvl::FlowLayout *m_flow = nullptr;
    QLabel *m_label = nullptr;
    QList<QWidget *> m_widgets;
};

// Qt Test runs this before every test function. Each test therefore starts with a block, the
// label, a taller block and a block, in that order, with spacing 10 and no margins.
void FlowLayoutTest::init()
{
    m_bar = std::make_unique<QWidget>();
    m_flow = new kvl::FlowLayout(m_bar.get());
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_flow->setSpacing(10);
    m_widgets = {new Block({100, 20}, m_bar.get()), new QLabel(QStringLiteral("单位"), m_bar.get()),
                 new Block({100, 40}, m_bar.get()), new Block({100, 20}, m_bar.get())};
    // Index 1 is the QLabel built just above, so the static_cast holds.
    m_label = static_cast<QLabel *>(m_widgets[1]);
    // A fixed 30x20 keeps the label's width independent of the font.
    m_label->setFixedSize(30, 20);
    for (QWidget *w : m_widgets)
        m_flow->addWidget(w);
}

QList<int> FlowLayoutTest::tops(int width)
{
    // Giving the layout exactly the height it asks for at this width lays the rows out. Hidden
    // widgets are reported as -1, since their y is not placed.
    m_flow->setGeometry(QRect(0, 0, width, m_flow->heightForWidth(width)));
    QList<int> list;
    for (QWidget *w : m_widgets)
        list << (w->isHidden() ? -1 : w->y());
    return list;
}

void FlowLayoutTest::rowsAsTheyFit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("tops");
    QTest::addColumn<int>("height");
    // 100 + 10 + (30 + 10 + 100) + 10 + 100 = 360 in one row; rows centre their widgets.
    QTest::newRow("one row") << 360 << QList<int>{10, 10, 0, 10} << 40;
    // One pixel short of 360: the first three fit in 250, and the last moves to a second row at 40
    // + 10 = 50, so the height is 50 + 20 = 70.
    QTest::newRow("the last wraps") << 359 << QList<int>{10, 10, 0, 50} << 70;
    // The label goes down with its box.
    QTest::newRow("label and box wrap together") << 200 << QList<int>{0, 40, 30, 80} << 100;
    // At 200 and at 50, the label and its box stay one 140-wide unit. The rows are then at 0, at
    // 30 (label centred at 40, box at 30) and at 30 + 40 + 10 = 80, giving a height of 80 + 20 =
    // 100.
    QTest::newRow("narrower than anything") << 50 << QList<int>{0, 40, 30, 80} << 100;
}

void FlowLayoutTest::rowsAsTheyFit()
{
    QFETCH(int, width);
    QFETCH(QList<int>, tops);
    QFETCH(int, height);
    QCOMPARE(m_flow->heightForWidth(width), height);
    QCOMPARE(this->tops(width), tops);
    // The size hint is the single-row size, whatever width was tested.
    QCOMPARE(m_flow->sizeHint(), QSize(360, 40));
}

void FlowLayoutTest::hiddenTakeNoRoom()
{
    m_bar->show();
    m_widgets[0]->hide();
    // Without the first block the row is 30 + 10 + 100 + 10 + 100 = 250, with no gap left for the
    // hidden widget, so the label starts at x 0.
    QCOMPARE(m_flow->sizeHint(), QSize(250, 40));
    QCOMPARE(tops(250), (QList<int>{-1, 10, 0, 10}));
    QCOMPARE(m_widgets[1]->x(), 0);
    m_widgets[1]->hide();
    m_widgets[2]->hide();
    // Only the last block remains: 100x20.
    QCOMPARE(m_flow->sizeHint(), QSize(100, 20));
    QCOMPARE(m_flow->heightForWidth(100), 20);
}

void FlowLayoutTest::minimumIsTheWidestUnit()
{
    // The widest unit is the label with its box, 30 + 10 + 100 = 140, and the tallest widget is
    // 40.
    QCOMPARE(m_flow->minimumSize(), QSize(140, 40));
    QVERIFY(m_flow->hasHeightForWidth());
}

void FlowLayoutTest::styleSpacingWhenNoneIsSet()
{
    QWidget bar;
    auto *flow = new kvl::FlowLayout(&bar);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *a = new Block({100, 20}, &bar);
    auto *b = new Block({100, 20}, &bar);
    flow->addWidget(a);
    flow->addWidget(b);
    // With no spacing set, the gap comes from the style's horizontal layout spacing. A negative
    // metric would leave the expected sizes meaningless, so it is checked first.
    const int gap = bar.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &bar);
    QVERIFY(gap >= 0);
    QCOMPARE(flow->sizeHint(), QSize(200 + gap, 20));
    flow->setGeometry(QRect(0, 0, 200 + gap, 20));
    QCOMPARE(b->x(), 100 + gap);
}

QTEST_MAIN(FlowLayoutTest)
#include "tst_flowlayout.moc"
