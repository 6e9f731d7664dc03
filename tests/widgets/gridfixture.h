#pragma once

#include "dataset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

namespace kvltest {

// One athlete row of the small list the widget tests work on.
struct Athlete
{
    qint64 id;
    QString level;
    QString unit;
    QString sex;
    QString number;
    QString name;
    QVariant twoEvents; // FN_YDY_SJ: 1, 0 or null
};

// Fields of the athlete list as the athlete form loads them (a subset of kvl_ydyb).
QList<kvl::FieldDef> athleteFields();

// A dataset holding the given athletes, cursor on the first.
std::unique_ptr<kvl::DataSet> athleteSet(const QList<Athlete> &athletes);

// Seven athletes over two levels, two units and both sexes, in no particular order.
QList<Athlete> sampleAthletes();

// A dataset of one text field (the event list of a lookup column).
std::unique_ptr<kvl::DataSet> nameList(const QString &field, const QStringList &names);

// Types a text into a widget key by key, Chinese characters included.
void typeText(QWidget *widget, const QString &text);

} // namespace kvltest
