#pragma once

#include "FormTypes.h"

#include <QString>

class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace kvl::plugin {

// The pieces every module's form makes in its constructor, each owned by the given parent and
// named as the form declares it (tests and the skin find them by that name).

kvl::DataSet *namedDataSet(QObject *owner, const char *name);
// Shows `ds` when one is given.
kvl::DataSource *namedDataSource(QObject *owner, const char *name, kvl::DataSet *ds = nullptr);
QPushButton *namedButton(QWidget *parent, const char *name, const QString &caption);
QLabel *namedLabel(QWidget *parent, const char *name, const QString &caption);
// A column of `field` in `view`, `width` wide.
kvl::GridColumn *namedColumn(kvl::GridView *view, const char *name, const QString &caption,
                             const char *field, int width);
// Edits through the mask `mask`.
void maskColumn(kvl::GridColumn *c, const QString &mask);
// A column of a typed result ("12.5", "1:02.35"): digits with "." or ":" between them.
kvl::GridColumn *resultColumn(kvl::GridView *view, const char *name, const QString &caption,
                              const char *field, int width);

// The form's "FM_Style" and its "SkinController" on the form itself, both owned by the form.
void makeFormStyle(QWidget *form, kvl::StyleController *&style, kvl::SkinController *&skin);

} // namespace kvl::plugin
