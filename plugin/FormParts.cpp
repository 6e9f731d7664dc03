/*
 * Builds the named pieces of a module's form: datasets, data sources, buttons, labels, grid
 * columns and the style and skin controllers. Each is created with the given owner or parent as
 * its Qt parent, so it goes with that object, and takes its object name from a Latin-1 C string.
 */
#include "FormParts.h"

#include "dataset.h"
#include "datasource.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "skincontroller.h"
#include "stylecontroller.h"

#include <QLabel>
#include <QPushButton>

namespace kvl::plugin {

kvl::DataSet *namedDataSet(QObject *owner, const char *name)
{
    auto *ds = new kvl::DataSet(owner);
    ds->setObjectName(QLatin1String(name));
    return ds;
}

kvl::DataSource *namedDataSource(QObject *owner, const char *name, kvl::DataSet *ds)
{
    auto *s = new kvl::DataSource(QLatin1String(name), owner);
    // Without a dataset the source is left unbound.
    if (ds)
        s->setDataSet(ds);
    return s;
}

QPushButton *namedButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel *namedLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

kvl::GridColumn *namedColumn(kvl::GridView *view, const char *name, const QString &caption,
                             const char *field, int width)
{
    // The column comes from the view's own addColumn; only its width is set here.
    kvl::GridColumn *c = view->addColumn(QLatin1String(name), caption, QLatin1String(field));
    c->setWidth(width);
    return c;
}

void maskColumn(kvl::GridColumn *c, const QString &mask)
{
    c->setEditor(kvl::GridColumn::Editor::Mask);
    c->setMask(mask);
}

kvl::GridColumn *resultColumn(kvl::GridView *view, const char *name, const QString &caption,
                              const char *field, int width)
{
    kvl::GridColumn *c = namedColumn(view, name, caption, field, width);
    // Digit runs with an optional "." and ":" between them, so both "12.5" and "1:02.35" fit the
    // mask.
    maskColumn(c, QStringLiteral("\\d+[.]?[:]?\\d+?[.]?[:]?\\d+?"));
    return c;
}

void makeFormStyle(QWidget *form, kvl::StyleController *&style, kvl::SkinController *&skin)
{
    style = new kvl::StyleController(form);
    style->setObjectName(QStringLiteral("FM_Style"));
    // Both controllers are parented to the form, and they reach the caller's members through the
    // reference parameters.
    skin = new kvl::SkinController(form, form);
    skin->setObjectName(QStringLiteral("SkinController"));
}

} // namespace kvl::plugin
