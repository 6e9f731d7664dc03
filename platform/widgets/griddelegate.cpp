/*
 * Builds, fills and reads the in-cell editor for each GridColumn kind, and paints a GridView's
 * group rows and check cells. createEditor picks the widget from the column's editor kind and tags
 * it with its column and a persistent index. setEditorData loads the cell's EditRole value into
 * the editor. setModelData turns the editor back into a value and passes it to the model only when
 * it differs from the stored one. Three pointer sets track editors: m_live holds those that exist,
 * m_committing those whose write is running, and m_released those the view gave up during a write,
 * which endCommit then deletes. Check-box cells get no editor; editorEvent toggles them.
 */
#include "griddelegate.h"

#include "dataset.h"
#include "datasource.h"
#include "editmask.h"
#include "gridmodel.h"
#include "gridview.h"
#include "guardedcall.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <functional>

namespace kvl {

namespace {

// These are the property names under which each editor carries its column and its cell.
// columnProperty and indexOf read them back, and eventFilter uses the column to decide what to do
// with wheel events.
const char *const kColumnProperty = "kvl_gridColumn";
const char *const kIndexProperty = "kvl_gridIndex";
const QDate kNullDate(1899, 12, 30); // the editor's stand-in for an empty date

// Rows of a drop-down list as high as the grid's own rows, so Chinese names are not clipped.
class PopupRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The row height is at least the font's line height plus GridRowPadding. A style that
        // gives shorter rows is overruled, and a taller one stands.
        size.setHeight(qMax(size.height(), option.fontMetrics.height() + GridRowPadding));
        return size;
    }
};

// A combo box that tells when its list closes (the columns' close-up hook), and whose list is
// as wide as its longest item even where the cell is narrow.
class PopupComboBox final : public QComboBox
{
public:
    explicit PopupComboBox(QWidget *parent) : QComboBox(parent)
    {
        setItemDelegate(new PopupRowDelegate(this));
    }
    std::function<void()> onCloseUp;
    void showPopup() override
    {
        // The width is fitted each time just before the list shows, after the items are in place.
        fitList();
        m_open = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // m_open makes onCloseUp fire once per opening: a hidePopup while no list is open reports
        // nothing. The flag is cleared before the hook runs, so a hidePopup reached from inside
        // the hook does not report again.
        if (m_open && onCloseUp) {
            m_open = false;
            onCloseUp();
        }
    }

private:
    void fitList()
    {
        QAbstractItemView *list = view();
        // The list is a window of its own and would not take the cell's font under a skin.
        list->setFont(font());
        // The width is the widest item plus the frame on both sides. When there are more items
        // than maxVisibleItems the list scrolls, so the scroll bar's width is added. For example,
        // 180 + 2 × 1 + 16 gives 198, capped at the screen's available width.
        int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
        if (count() > maxVisibleItems())
            width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        if (const QScreen *shown = screen())
            width = qMin(width, shown->availableGeometry().width());
        list->setMinimumWidth(width);
    }

    bool m_open = false;
};

GridColumn *columnProperty(const QObject *editor)
{
    // Returns null for an object without the property, that is, one not made by createEditor.
    return qobject_cast<GridColumn *>(editor->property(kColumnProperty).value<QObject *>());
}

} // namespace

GridDelegate::GridDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) {}

GridColumn *GridDelegate::columnOf(const QModelIndex &index) const
{
    // Model column 0 is the grouping indent, so columnAt returns null for it and for any column
    // past the list.
    return m_view->gridModel()->columnAt(index.column());
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    GridColumn *column = columnOf(index);
    if (!column)
        return nullptr;
    QWidget *editor = nullptr;
    switch (column->editor()) {
    case GridColumn::Editor::CheckBox:
        // Check-box cells are toggled by editorEvent, never edited.
        return nullptr;
    case GridColumn::Editor::Text:
    case GridColumn::Editor::Mask: {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        line->setAlignment(column->alignment());
        // The validator is set whenever a mask string exists, so a Text column with a mask is
        // checked too.
        if (!column->mask().isEmpty())
            line->setValidator(new EditMaskValidator(EditMask(column->mask()), line));
        // A value of 0 means no limit, so only positive lengths are applied.
        if (column->maxLength() > 0)
            line->setMaxLength(column->maxLength());
        editor = line;
        break;
    }
    case GridColumn::Editor::ComboList:
    case GridColumn::Editor::Choice:
    case GridColumn::Editor::LookupCombo: {
        auto *combo = new PopupComboBox(parent);
        combo->setFrame(false);
        if (column->editor() == GridColumn::Editor::ComboList) {
            // List items carry no data, which is why setModelData writes a ComboList's item text.
            combo->addItems(column->items());
            combo->setEditable(column->comboEditable());
        } else if (column->editor() == GridColumn::Editor::Choice) {
            // The caption is shown, and the stored value rides along as the item data.
            for (const GridColumn::Choice &c : column->choices())
                combo->addItem(c.caption, c.value);
        } else {
            // A missing source, dataset or field leaves the list empty, but the editor still
            // opens.
            DataSet *list = column->lookupSource() ? column->lookupSource()->dataSet() : nullptr;
            const int shown = list ? list->fieldIndex(column->lookupListField()) : -1;
            const int key = list ? list->fieldIndex(column->lookupKeyField()) : -1;
            if (shown >= 0 && key >= 0) {
                // There is one item per source record, in record order. Each item shows the list
                // field and carries the key field's value.
                const int n = list->recordCount();
                for (int r = 0; r < n; ++r)
                    combo->addItem(list->visibleValue(r, shown).toString(),
                                   list->visibleValue(r, key));
            }
            combo->setEditable(column->lookupAcceptsTyping());
        }
        // Typed text is never added as an item, so setModelData sees an unlisted entry as text
        // that matches no current item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (combo->lineEdit() && column->maxLength() > 0)
            combo->lineEdit()->setMaxLength(column->maxLength());
        // The QPointer lets the close-up hook do nothing once the column has been deleted while
        // the combo still lives.
        QPointer<GridColumn> col = column;
        combo->onCloseUp = [col] {
            if (col)
                runGuarded([&] { Q_EMIT col->closeUp(); });
        };
        // A choice from the list is the entered value: write it at once. The write may open a
        // box, during which the view can close the editor itself: it is then closed once.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            // commitData and closeEditor are non-const signals, but this lambda holds the delegate
            // as const.
            auto *self = const_cast<GridDelegate *>(this);
            Q_EMIT self->commitData(combo);
            if (isLive(combo))
                Q_EMIT self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        editor = combo;
        break;
    }
    case GridColumn::Editor::Date: {
        auto *date = new QDateEdit(parent);
        date->setFrame(false);
        date->setCalendarPopup(true);
        // The minimum date displays as the special text, a single space. A date at kNullDate
        // therefore shows as a blank field.
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setMinimumDate(kNullDate);
        date->setSpecialValueText(QStringLiteral(" "));
        editor = date;
        break;
    }
    }
    Q_UNUSED(option);
    // The persistent index lets indexOf find the cell after rows move, and report an invalid index
    // once the cell is gone.
    editor->setProperty(kColumnProperty, QVariant::fromValue<QObject *>(column));
    editor->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
    editor->setFont(m_view->font());
    // m_live gains the editor here and loses it only on destruction, so isLive is false for any
    // editor already destroyed. m_released is cleared as well, so a later editor at the same
    // address is not taken as released.
    m_live.insert(editor);
    connect(editor, &QObject::destroyed, this, [this, editor] {
        m_live.remove(editor);
        m_released.remove(editor);
    });
    return editor;
}

QModelIndex GridDelegate::indexOf(const QWidget *editor)
{
    // The stored persistent index converts to an invalid index once its row or model is removed.
    return editor->property(kIndexProperty).value<QPersistentModelIndex>();
}

void GridDelegate::beginCommit(QWidget *editor)
{
    m_committing.insert(editor);
}

bool GridDelegate::endCommit(QWidget *editor)
{
    m_committing.remove(editor);
    // True means the view kept the editor through the write. Otherwise destroyEditor only marked
    // it released, and it is deleted here, with deleteLater because the write may still be running
    // inside the editor's own calls.
    if (!m_released.remove(editor))
        return true;
    editor->deleteLater();
    return false;
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Destroying an editor while its write is still under way would delete it beneath the running
    // code, so it is only marked here and left to endCommit.
    if (m_committing.contains(editor)) {
        m_released.insert(editor); // still on the commit's stack
        return;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    GridColumn *column = columnOf(index);
    const QVariant value = index.data(Qt::EditRole);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // The text goes through displayText, so dates read as yyyy-MM-dd and doubles show up to 15
        // significant digits.
        line->setText(GridModel::displayText(value));
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        int i = -1;
        // Choice columns match by caption, lookup columns by the key in item data, and list
        // columns by text. When nothing is found the index is -1, which leaves no current item.
        if (column && column->editor() == GridColumn::Editor::Choice)
            i = combo->findText(column->captionOf(value));
        else if (column && column->editor() == GridColumn::Editor::LookupCombo)
            i = combo->findData(value);
        else
            i = combo->findText(value.toString());
        combo->setCurrentIndex(i);
        // An editable combo shows the matched item's text, or else the value's own text, so an
        // unlisted value entered earlier still appears.
        if (combo->isEditable())
            combo->setEditText(i >= 0 ? combo->itemText(i) : GridModel::displayText(value));
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        const QDate d = value.toDate();
        // A null or invalid date loads as kNullDate, which displays blank.
        date->setDate(d.isValid() ? d : kNullDate);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    GridColumn *column = columnOf(index);
    if (!column)
        return;
    QVariant entered;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (!line->hasAcceptableInput())
            return; // an unfinished masked text never reaches the row
        entered = line->text();
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int i = combo->currentIndex();
        // Text counts as typed when the combo is editable and either no item is current or the
        // edit text differs from that item's text (item "North" current, "North East" typed).
        // Typed text is written as it stands, even in a Choice or lookup column.
        const bool typed =
            combo->isEditable() && (i < 0 || combo->currentText() != combo->itemText(i));
        if (typed)
            entered = combo->currentText();
        else if (i < 0)
            return;
        else if (column->editor() == GridColumn::Editor::ComboList)
            entered = combo->itemText(i);
        else
            entered = combo->itemData(i);
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        // The minimum date is written as a null variant.
        entered = date->date() == kNullDate ? QVariant() : QVariant(date->date());
    }
    // Nothing changed: no hook, no write.
    const QVariant stored = index.data(Qt::EditRole);
    // Values are compared by displayed text and nullness, so a stored integer 5 against an entered
    // text "5" counts as unchanged. The model's setData, and with it the hook, is then skipped.
    if (GridModel::displayText(stored) == GridModel::displayText(entered) &&
        stored.isNull() == entered.isNull())
        return;
    model->setData(index, entered, Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    // The editor stops one pixel short of the cell's right and bottom edges.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

QRect GridDelegate::expanderRect(const QRect &rowRect, int level)
{
    const int size = 11;
    // The button is an 11-pixel box centred in its level's indent slot and in the row's height.
    // With kIndent 18, level 1 and a row starting at x 0, its left edge is 18 + (18 − 11) / 2 =
    // 21.
    return QRect(rowRect.left() + level * kIndent + (kIndent - size) / 2,
                 rowRect.top() + (rowRect.height() - size) / 2, size, size);
}

void GridDelegate::paintGroupRow(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const int level = index.data(GridModel::GroupLevelRole).toInt();
    const bool expanded = index.data(GridModel::GroupExpandedRole).toBool();
    const QRect r = option.rect;
    const QPalette &pal = option.palette;
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(r, pal.color(QPalette::Window));
    // The whole row gets the window colour. The text area starts after the outer levels' indents,
    // and only that area is highlighted when selected.
    QRect textArea = r.adjusted(level * kIndent, 0, 0, 0);
    if (selected)
        painter->fillRect(textArea, pal.color(QPalette::Highlight));
    // Expand button: a small box with a minus or a plus, as desktop grids draw it.
    const QRect box = expanderRect(r, level);
    painter->setPen(pal.color(QPalette::Mid));
    painter->setBrush(pal.color(QPalette::Base));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->setPen(pal.color(QPalette::Text));
    const QPoint c = box.center();
    painter->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    // The horizontal bar is always drawn; the vertical one, which makes a plus, only when the
    // group is collapsed.
    if (!expanded)
        painter->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
    painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    // The text starts 2 pixels past the expander's slot and stops 4 pixels short of the right
    // edge.
    painter->drawText(textArea.adjusted(kIndent + 2, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(textArea.bottomLeft(), r.bottomRight());
    painter->restore();
}

void GridDelegate::paintCheck(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // The style draws the cell's background and selection with no text and no check indicator of
    // its own. A check box of the style's indicator size is then drawn centred on top.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QStyleOptionButton check;
    // The box is always drawn enabled, even in a read-only cell.
    check.state = QStyle::State_Enabled;
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                         : QStyle::State_Off;
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w));
    check.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, option.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, w);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // Group rows answer GroupLevelRole with a level of 0 or more; data rows answer -1.
    if (index.data(GridModel::GroupLevelRole).toInt() >= 0) {
        paintGroupRow(painter, option, index);
        return;
    }
    // Column 0 of a data row is only an indent: it is filled plain and no selection is drawn
    // there.
    if (index.column() == 0) { // indent in front of grouped rows
        painter->fillRect(option.rect, option.palette.color(QPalette::Window));
        return;
    }
    GridColumn *column = columnOf(index);
    if (column && column->editor() == GridColumn::Editor::CheckBox) {
        paintCheck(painter, option, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    GridColumn *column = columnOf(index);
    // A check column that is read-only gets no ItemIsUserCheckable flag from the model, so it goes
    // to the base class and is not toggled here.
    if (!column || column->editor() != GridColumn::Editor::CheckBox ||
        !(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the cell toggles, so a press that is dragged out and
        // released elsewhere changes nothing.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double click is two toggles, not an editor
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    }
    // Events that do not toggle are left to the view.
    if (!toggle)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The value is written as CheckStateRole; the model maps it to the column's checked or
    // unchecked stored value.
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The view sends its editors' events through this filter. For a column that ignores the wheel,
    // wheel events are eaten, so scrolling over an open combo or date editor leaves its value
    // alone.
    if (event->type() == QEvent::Wheel) {
        GridColumn *column = columnProperty(object);
        if (column && column->wheelIgnored())
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace kvl
