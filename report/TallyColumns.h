#pragma once

#include "ReportCatalog.h"

#include "CommonInterface.h"
#include "UniIterface.h"

namespace kvl::report {

// The columns of tally tables 1 and 2 that the settings decide, as the tally form shows them:
// table 1 a score column per tally group (captioned with the group's name, at most ten) and
// both tables the place columns "第一名" on, as many as setting 102011 says (0 to 10; a value
// that is no whole number gives none). Other layouts stay as they are. False when the groups
// could not be read: the report has then failed, as one whose data could not be read.
bool addTallyColumns(ReportLayout &layout, kvl::ComIF &comIF, kvl::UniDataIF &uniDataIF);

} // namespace kvl::report
